#include "game/screens/ClockHold.h"

#include "game/hud/HUD_Play.h"
#include "game/screens/PopupMgr.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane {

namespace {
// Quietly: a screen may open or close before the managers exist or after they are gone.
HUD_Play* Play_Screen(const Engine::World& world) {
  auto* popups = world.FindComponent<PopupMgr>(true);
  Engine::GameObject* hud = popups ? popups->_Hud_Play.Get() : nullptr;
  return hud ? hud->GetComponent<HUD_Play>() : nullptr;
}
}  // namespace

void ClockHold::Hold(const Engine::World& world) {
  auto* game = world.FindComponent<GameMgr>(true);
  if (held_ || !game || !game->isPlay) return;
  const HUD_Play* hud = Play_Screen(world);
  held_ = game->isCountTime || (hud && hud->Is_Freeze_Holding_Clock());
  game->isCountTime = false;
}

void ClockHold::Release(const Engine::World& world) {
  if (!held_) return;
  held_ = false;
  auto* game = world.FindComponent<GameMgr>(true);
  if (!game || !game->isPlay) return;
  // A freeze still running restarts the clock at its own end.
  if (const HUD_Play* hud = Play_Screen(world); hud && hud->Is_Freeze_Holding_Clock()) return;
  game->isCountTime = true;
}

}  // namespace Ostrel::Trivane
