// Fills the start panel's row of levels from the saved progress.
#include "game/hud/LevelTrail.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane {

namespace {
const Engine::Color Won_Face{1.0f, 0.95f, 0.84f, 1};
const Engine::Color Next_Face{0.24f, 0.78f, 0.47f, 1};
const Engine::Color Later_Face{0.07f, 0.06f, 0.2f, 0.55f};
const Engine::Color Star_Won{0.96f, 0.72f, 0.18f, 1};
const Engine::Color Star_Empty{0.86f, 0.8f, 0.7f, 1};
const Engine::Color Number_Dark{0.2f, 0.14f, 0.36f, 1};
const Engine::Color Number_Light{1, 1, 1, 1};

constexpr float Number_Raise = 26;

template <typename T>
T* Part(Engine::GameObject& cell, const char* name) {
  Engine::GameObject* o = cell.Find(name);
  return o ? o->GetComponent<T>() : nullptr;
}
}  // namespace

int LevelTrail::Return_First_Level(int next) {
  next = std::max(next, 0);
  // The last cells never run past the highest level there is.
  return std::min(std::max(next - Cells_Behind, 0), INT_MAX - (Cells - 1));
}

void LevelTrail::Refresh() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (!game || !game->_gameDataMgr) return;
  const GameDataMgr& data = *game->_gameDataMgr;
  const int next = data.m_Number_Level_Now;
  const int first = Return_First_Level(next);
  for (int i = 0; i < Cells; ++i) {
    Engine::GameObject* cell = Owner().Find("Cell_" + std::to_string(i + 1));
    if (!cell) continue;
    const int level = first + i;
    const bool won = level < next;
    const int stars = won ? data.Return_Stars(level) : 0;
    if (auto* face = Part<Engine::Image>(*cell, "Face"))
      face->color = won ? Won_Face : level == next ? Next_Face : Later_Face;
    if (Engine::GameObject* numberObject = cell->Find("Number")) {
      // Above the stars where there are stars, else in the middle of the cell.
      if (auto* rect = numberObject->GetComponent<Engine::RectTransform>())
        rect->SetAnchoredPosition({0, won ? Number_Raise : 0});
      if (auto* number = numberObject->GetComponent<Engine::Text>()) {
        number->SetText(std::to_string(int64_t(level) + 1));
        number->color = won ? Number_Dark : Number_Light;
      }
    }
    for (int s = 0; s < 3; ++s)
      if (Engine::GameObject* star = cell->Find("Star_" + std::to_string(s + 1))) {
        // Levels still to play show no slots: the row reads as "done so far" and "still to come".
        star->SetActive(won);
        if (auto* text = star->GetComponent<Engine::Text>()) text->color = s < stars ? Star_Won : Star_Empty;
      }
  }
}

}  // namespace Ostrel::Trivane
