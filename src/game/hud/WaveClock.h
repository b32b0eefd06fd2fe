// The play screen's wave clock and the time freeze: the countdown with its bar and digits, the time-out, the
// level's clock account, and the freeze with its ring and what may restart the clock after it.
#pragma once

#include "engine/ui/Graphic.h"

namespace Ostrel::Trivane {

class GameMgr;
class HUD_Play;

class WaveClock {
 public:
  explicit WaveClock(HUD_Play& hud) : hud_(hud) {}
  WaveClock(const WaveClock&) = delete;
  WaveClock& operator=(const WaveClock&) = delete;

  // The clock bar's colour by the time left: the normal one, amber from 15 s, red from 10 s.
  Engine::Color m_Color_Time = Engine::Color::Hex(0x34C27A);
  Engine::Color m_Color_Time_Low = Engine::Color::Hex(0xF5A524);
  Engine::Color m_Color_Time_Critical = Engine::Color::Hex(0xE5484D);
  static constexpr float Time_Low = 15.0f, Time_Critical = 10.0f, Time_Pulse = 5.0f;

  // A fresh wave clock: a full minute, the time-out offer available again, the freeze over.
  void Init();
  // One frame of the clock: counts down while the game counts time, times out, and makes the booster offers.
  void Update(GameMgr& game);
  // Colours the bar and, in the last five seconds, beats the digits once a second.
  void Show_Clock();
  void Revive_Level();

  // A new level: its clock account starts afresh.
  void Start_Level();
  float Return_Time_Left_Share() const;
  bool Return_Clock_Ran_Out() const { return levelRanOut_; }

  void Hint_Time();
  void Continue_Time();
  bool Is_Freeze_Holding_Clock() const { return freezeHoldsClock_; }

 private:
  // Something other than the freeze keeps the clock stopped now: a popup over the play screen, the start
  // panel, the end of the wave or of the level.
  bool Return_Clock_Held_Elsewhere() const;
  void Show_Freeze_Ring();

  HUD_Play& hud_;
  bool freezeHoldsClock_ = false;
  double freezeStart_ = 0;  // engine time the freeze began
  float levelClockUsed_ = 0;
  bool levelRanOut_ = false;
};

}  // namespace Ostrel::Trivane
