// Screen creation by key and the Init-then-activate order of every opening.
#include "game/screens/PopupMgr.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/screens/IPopUp.h"

namespace Ostrel::Trivane {

void PopupMgr::Func_Open_Popup(Engine::ObjectRef& slot, const std::string& key,
                               std::function<void()> callback) {
  Engine::GameObject* screen = slot.Get();
  if (!screen) {
    auto prefab = GetRuntime().Content().Load<Engine::Prefab>(key);
    if (!prefab) {
      // A missing screen asset is a build fault; say so and keep the game running.
      Engine::Log::Error("no screen asset \"" + key + "\"");
      return;
    }
    Engine::GameObject& made = prefab->build(GetWorld(), m_Canvas_Contain.Get());
    made.SetName(key);
    slot = Engine::ObjectRef(&made);
    screen = &made;
    bool known = false;
    for (auto& s : screens_)
      if (s.first == key) {
        s.second = slot;
        known = true;
      }
    if (!known) screens_.emplace_back(key, slot);
  }
  for (auto& c : screen->Components())
    if (auto* popup = dynamic_cast<IPopUp*>(c.get())) {
      popup->Init();
      break;
    }
  screen->SetActive(true);
  if (callback) callback();
}

}  // namespace Ostrel::Trivane
