/*
 * Runs the countdown of a wave, the freeze that can halt it, and the account of time used over a
 * whole level. The remaining time sits in HUD_Play, and GameMgr's isCountTime is the switch shared
 * with the rest of the game: Update counts only while it is on. Hint_Time turns it off and marks
 * the freeze as holder; Continue_Time turns it on again only if nothing else holds the clock. Init
 * resets the clock for a wave but leaves the level's account alone, which Start_Level clears.
 */
#include "game/hud/WaveClock.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "game/Messages.h"
#include "game/hud/HUD_Play.h"
#include "game/playfield/TrayController.h"
#include "game/screens/PopupMgr.h"
#include "game/state/GameConfigMgr.h"
#include "game/state/GameMgr.h"
#include "game/state/SoundMgr.h"

namespace Ostrel::Trivane {

using Engine::GameObject;
using Engine::ObjectRef;

void WaveClock::Init() {
  HUD_Play& h = hud_;
  if (h.m_Image_Freeze_Time) h.m_Image_Freeze_Time->SetEnabled(false);
  // A new wave has its own clock: a freeze of the last one no longer decides over it.
  freezeHoldsClock_ = false;
  // The Continue_Time message of an earlier freeze may still be pending and would otherwise arrive
  // in this wave.
  h.CancelInvoke(Msg::Continue_Time);
  h.isShowTimeOut = true;
  h.m_Time_Turn = GameConfigMgr::_DefaultTimeOnTurn;
  if (h.m_Text_Time) h.m_Text_Time->SetText(HUD_Play::Time_Convert(GameConfigMgr::_DefaultTimeOnTurn));
  if (h.m_Image_Time) h.m_Image_Time->fillAmount = 1;
  Show_Clock();
  h.m_TimeNext_ShowHint = float(h.GetRuntime().Clock().time) + 10.0f;
}

void WaveClock::Update(GameMgr& game) {
  HUD_Play& h = hud_;
  if (freezeHoldsClock_ && game.isCountTime) {
    // Something else restarted the clock (the pause popup's play button): the freeze is over.
    freezeHoldsClock_ = false;
    h.CancelInvoke(Msg::Continue_Time);
    if (h.m_Image_Freeze_Time) h.m_Image_Freeze_Time->SetEnabled(false);
  }
  // The ring is drawn before the early return below, because during a freeze isCountTime is off
  // and the ring would stop draining.
  Show_Freeze_Ring();
  if (!game.isCountTime) return;
  const float dt = h.GetRuntime().Clock().deltaTime;
  const float before = h.m_Time_Turn;
  h.m_Time_Turn = std::max(0.0f, h.m_Time_Turn - dt);
  // Adds what really left the clock rather than dt: with 0.01 s left and a frame of 0.03 s, only
  // 0.01 s is charged.
  levelClockUsed_ += before - h.m_Time_Turn;
  // Stays set through Init and Revive_Level until Start_Level, so a revived level still counts as
  // having run out.
  if (h.m_Time_Turn <= 0) levelRanOut_ = true;
  // The last five seconds tick once each as the clock passes them.
  if (h.m_Time_Turn > 0 && h.m_Time_Turn <= 5.0f && std::ceil(h.m_Time_Turn) < std::ceil(before))
    if (SoundMgr* sound = SoundMgr::Instance(h.GetWorld())) sound->Play(sound->m_ClipEffect_Tick);
  if (h.m_Text_Time) h.m_Text_Time->SetText(HUD_Play::Time_Convert(h.m_Time_Turn));
  if (h.m_Image_Time) h.m_Image_Time->fillAmount = h.m_Time_Turn / GameConfigMgr::_DefaultTimeOnTurn;
  Show_Clock();
  if (h.m_Time_Turn <= 0) {
    // Switched off before the popup opens, so the time-out is handled once and not again on the
    // next frame.
    game.isCountTime = false;
    if (SoundMgr* sound = SoundMgr::Instance(h.GetWorld()))
      sound->Play(h.isShowTimeOut ? sound->m_ClipEffect_Lose : sound->m_ClipEffect_Fail);
    // The first run-out of a wave opens the time-out popup, a later one the end popup, since only
    // Init sets isShowTimeOut again.
    if (h.isShowTimeOut) {
      h.isShowTimeOut = false;
      h.Open_Popup(&PopupMgr::_Popup_TimeOut, PopupMgr::Key_Pop_Up_TimeOut);
    } else {
      h.Open_Popup(&PopupMgr::_Popup_End, PopupMgr::Key_Pop_Up_End);
    }
    return;
  }
  const double now = h.GetRuntime().Clock().time;
  // While the countdown is stopped or the tutorial is on, the due time is not moved. An offer that
  // fell due meanwhile comes on the first frame that passes both tests.
  if (now > double(h.m_TimeNext_ShowHint) && !HUD_Play::Tutorial_On(&game)) {
    h.m_TimeNext_ShowHint = float(now) + 15.0f;
    h.Hint_Open_Random();
  }
}

void WaveClock::Show_Clock() {
  HUD_Play& h = hud_;
  // The critical limit is tested first, because 8 s left is also below Time_Low.
  if (h.m_Image_Time)
    h.m_Image_Time->color = h.m_Time_Turn <= Time_Critical ? m_Color_Time_Critical
                            : h.m_Time_Turn <= Time_Low    ? m_Color_Time_Low
                                                           : m_Color_Time;
  if (!h.m_Text_Time) return;
  float scale = 1.0f;
  if (h.m_Time_Turn > 0 && h.m_Time_Turn <= Time_Pulse && !h.GetRuntime().Clock().reducedMotion) {
    // A beat at each whole second that fades over the next 0.4 s.
    float sinceBeat = std::ceil(h.m_Time_Turn) - h.m_Time_Turn;
    // At 4.9 s left the beat is 0.1 s old, so beat is 0.75 and the scale about 1.14; from 4.6 s
    // down to the next whole second it is 1.
    float beat = std::max(0.0f, 1.0f - sinceBeat / 0.4f);
    scale = 1.0f + 0.25f * beat * beat;
  }
  h.m_Text_Time->Owner().SetLocalScale({scale, scale, 1});
}

// Leaves isShowTimeOut as it is, so running out after a revive at time-out leads to the end popup.
void WaveClock::Revive_Level() {
  hud_.m_Time_Turn = 30.0f;
  if (GameMgr* game = GameMgr::Instance(hud_.GetWorld())) game->isCountTime = true;
}

void WaveClock::Start_Level() {
  levelClockUsed_ = 0;
  levelRanOut_ = false;
}

float WaveClock::Return_Time_Left_Share() const {
  const float budget = float(hud_.Return_Row_Now().total) * GameConfigMgr::_DefaultTimeOnTurn;
  // With a total of 3 and 60 s a turn the budget is 180 s, and 45 s used gives 0.75. Revives can
  // push the used time past the budget, hence the clamp to 0.
  return std::clamp(1.0f - levelClockUsed_ / budget, 0.0f, 1.0f);
}

void WaveClock::Hint_Time() {
  HUD_Play& h = hud_;
  GameMgr* game = GameMgr::Instance(h.GetWorld());
  // A stopped clock cannot be frozen, which also keeps a second freeze from starting over a
  // running one.
  if (!game || !game->isCountTime) return;
  if (h.m_Image_Freeze_Time) h.m_Image_Freeze_Time->SetEnabled(true);
  HUD_Play::Show_Button(h.m_Btn_Hint_Time, false);
  game->isCountTime = false;
  freezeHoldsClock_ = true;
  freezeStart_ = h.GetRuntime().Clock().time;
  Show_Freeze_Ring();
  if (SoundMgr* sound = SoundMgr::Instance(h.GetWorld())) sound->Play(sound->m_ClipEffect_Freeze);
  h.Invoke(Msg::Continue_Time, GameConfigMgr::_Timefreeze);
}

bool WaveClock::Return_Clock_Held_Elsewhere() const {
  GameMgr* game = GameMgr::Instance(hud_.GetWorld());
  // A missing GameMgr counts as held, so the freeze's end never restarts a clock on doubt.
  if (!game || !game->isPlay) return true;
  GameObject* main = hud_.m_hud_Main.Get();
  if (main && !main->ActiveInHierarchy()) return true;
  if (TrayController* row = HUD_Play::Tray_Row(game); row && row->Return_Is_Wave_Exit()) return true;
  if (PopupMgr* popups = PopupMgr::Instance(hud_.GetWorld()))
    for (const ObjectRef* slot : {&popups->_Popup_Pause, &popups->_Popup_TimeOut, &popups->_Popup_End,
                                  &popups->_Popup_Complete, &popups->_Popup_Rate, &popups->_Hud_Store})
      if (GameObject* popup = slot->Get(); popup && popup->ActiveInHierarchy()) return true;
  return false;
}

void WaveClock::Show_Freeze_Ring() {
  // The badge is switched only when its state differs from the flag, as Update calls this every
  // frame.
  if (GameObject* badge = hud_.m_Freeze_Ring.Get(); badge && badge->ActiveSelf() != freezeHoldsClock_)
    badge->SetActive(freezeHoldsClock_);
  Engine::Image* ring = hud_.m_Image_Freeze_Ring.Get();
  if (!ring || !freezeHoldsClock_) return;
  const double gone = (hud_.GetRuntime().Clock().time - freezeStart_) / double(GameConfigMgr::_Timefreeze);
  ring->fillAmount = float(std::clamp(1.0 - gone, 0.0, 1.0));
}

void WaveClock::Continue_Time() {
  if (hud_.m_Image_Freeze_Time) hud_.m_Image_Freeze_Time->SetEnabled(false);
  // The freeze's end restarts only a clock that the freeze itself stopped and nothing else holds.
  const bool resume = freezeHoldsClock_ && !Return_Clock_Held_Elsewhere();
  // Cleared even when the clock stays stopped, and only after resume has read it. Whatever else
  // holds the clock then has to restart it.
  freezeHoldsClock_ = false;
  Show_Freeze_Ring();
  if (resume)
    if (GameMgr* game = GameMgr::Instance(hud_.GetWorld())) game->isCountTime = true;
}

}  // namespace Ostrel::Trivane
