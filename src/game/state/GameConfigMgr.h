// The game's fixed tuning constants.
#pragma once

namespace Ostrel::Trivane {

class GameConfigMgr {
 public:
  static constexpr float _ScaleSpawnDefault = 2.34f;  // uniform scale of every spawned item
  static constexpr float _DefaultTimeOnTurn = 60.0f;  // seconds on the clock at the start of every wave
  static constexpr float _Timefreeze = 10.0f;         // seconds the time-freeze booster stops the clock
};

}  // namespace Ostrel::Trivane
