// The rate prompt's two answers.
#include "game/screens/Popup_Rate.h"

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/services/AppSettings.h"
#include "engine/services/UrlOpener.h"
#include "game/screens/PopupMgr.h"
#include "game/screens/ScreenClose.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane {

namespace {
// Handles both answers of the rate prompt, which first close it and then open the level-complete
// popup through this helper. Rating also raises the settings model's event, whose handler saves
// that the player has rated, and then opens the store page. Opening the page comes last, so a
// platform without that service still moves the player on.
void Open_Complete(const Engine::World& world) {
  if (PopupMgr* popups = PopupMgr::Instance(world))
    popups->Func_Open_Popup(popups->_Popup_Complete, PopupMgr::Key_Pop_Up_Complete, nullptr);
}
}  // namespace

void Popup_Rate::Awake() {
  if (m_Btn_Rate) m_Btn_Rate->AddListener(this, &Popup_Rate::Click_Rate);
  if (m_Btn_Later) m_Btn_Later->AddListener(this, &Popup_Rate::Click_Later);
}

void Popup_Rate::Click_Rate() {
  Fire_Off(Owner());
  Open_Complete(GetWorld());
  // The event is raised before the services are looked up, so the rated flag is saved even when
  // the early return below is taken.
  if (GameMgr* game = GameMgr::Instance(GetWorld()))
    if (game->_gameSettingMgr) game->_gameSettingMgr->Event_Rate_Complete.Invoke();
  auto& rt = GetRuntime();
  const auto* settings = rt.Service<Engine::AppSettings>();
  auto* opener = rt.Service<Engine::IUrlOpener>();
  // Both are needed: the settings hold the address and the opener shows it.
  if (!settings || !opener) {
    Engine::Log::Warning("no store page to open");
    return;
  }
  opener->OpenUrl(settings->storePageUrl);
}

void Popup_Rate::Click_Later() {
  Fire_Off(Owner());
  Open_Complete(GetWorld());
}

const Engine::NodeFields& Popup_Rate::Fields() {
  static const Engine::NodeFields fields = [] {
    Engine::NodeFields f;
    f.Node("m_Btn_Rate", &Popup_Rate::m_Btn_Rate);
    f.Node("m_Btn_Later", &Popup_Rate::m_Btn_Later);
    return f;
  }();
  return fields;
}

}  // namespace Ostrel::Trivane
