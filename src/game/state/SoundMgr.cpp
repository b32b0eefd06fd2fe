// The music that fits the moment: the menus' loop wherever no level is seen, the play loop in a level, and
// the tense one while the wave clock runs through its last seconds.
#include "game/state/SoundMgr.h"

#include "game/hud/HUD_Play.h"
#include "game/screens/PopupMgr.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane {

namespace {
bool Shown(const Engine::ObjectRef& screen) { return screen && screen->ActiveInHierarchy(); }
}  // namespace

const char* SoundMgr::Music_For_Moment() const {
  const Engine::World& world = GetWorld();
  const PopupMgr* popups = PopupMgr::Instance(world);
  const GameMgr* game = GameMgr::Instance(world);
  if (!popups || !game) return Music_Menu;
  const HUD_Play* hud = popups->_Hud_Play ? popups->_Hud_Play->GetComponent<HUD_Play>() : nullptr;
  // The store and the level's result cover the level: they are menus.
  const bool inLevel = hud && Shown(hud->m_hud_Main) && !Shown(popups->_Hud_Store) &&
                       !Shown(popups->_Popup_Complete) && !Shown(popups->_Popup_End);
  if (!inLevel) return Music_Menu;
  // A freeze holds the clock for a few seconds only: the tension stays rather than crossfading twice.
  const bool running = game->isCountTime || hud->Is_Freeze_Holding_Clock();
  return running && hud->m_Time_Turn <= Tense_Seconds ? Music_Tense : Music_Play;
}

void SoundMgr::Update() {
  if (m_AudioMain) m_AudioMain->SelectMusic(Music_For_Moment());
}

}  // namespace Ostrel::Trivane
