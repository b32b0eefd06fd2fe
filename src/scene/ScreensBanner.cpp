// The save-failure banner: its own canvas above every screen, touch-transparent, a strip along the bottom
// margin that the playfield keeps free.
#include "game/hud/SaveBanner.h"
#include "scene/Screens.h"
#include "scene/ScreensStyle.h"

namespace Ostrel::Trivane::Scene {

using Engine::GameObject;
using Engine::Place;
namespace UiBuild = Engine::UiBuild;

void BuildSaveBanner(Engine::World& w) {
  // Above every popup's canvas; it never takes a touch, so whatever it covers still works.
  GameObject& canvas = UiBuild::Canvas(w, "Canvas_SaveBanner", {1080, 1920}, 0.5f, 1000);
  if (auto* group = canvas.GetComponent<Engine::CanvasGroup>()) {
    group->interactable = false;
    group->blocksRaycasts = false;
  }
  Engine::PanelStyle strip;
  strip.color = Look::Coral;
  strip.cornerRadius = 24;
  strip.shadow = Look::Shadow;
  strip.raycastTarget = false;
  GameObject& banner = UiBuild::Panel(w, &canvas, "m_Banner", Place::BottomBand(84, 12, 24), strip);
  GameObject& text = UiBuild::Text(w, &banner, "m_Text_Reason", Place::Fill(24, 8, 24, 8),
                                   SaveBanner::Message("?"), Look::Title(38));
  banner.SetActive(false);

  auto& watcher = canvas.AddComponent<SaveBanner>();
  watcher.m_Banner = Engine::ObjectRef(&banner);
  watcher.m_Text_Reason = text.GetComponent<Engine::Text>();
}

}  // namespace Ostrel::Trivane::Scene
