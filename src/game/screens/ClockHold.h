// What a screen that covers the playfield does to the wave clock: stops it while it is open, as the pause
// popup does, and restarts it when it closes if the clock was running (or frozen) when it opened.
#pragma once

#include "engine/core/World.h"

namespace Ostrel::Trivane {

class ClockHold {
 public:
  void Hold(const Engine::World& world);
  void Release(const Engine::World& world);
  bool Is_Holding() const { return held_; }

 private:
  bool held_ = false;
};

}  // namespace Ostrel::Trivane
