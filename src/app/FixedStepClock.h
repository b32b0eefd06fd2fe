// Turns wall-clock time into whole game steps of a fixed length, so a window plays the same frames a replay
// steps.
#pragma once

#include <cmath>

namespace Ostrel::Trivane::App {

class FixedStepClock {
 public:
  // `step` seconds of game time per frame; at most `maxSteps` frames for one displayed frame.
  FixedStepClock(double step, int maxSteps) : step_(step), maxSteps_(maxSteps) {}

  // Adds the wall time that passed and returns how many steps are due now. After a stall the backlog past
  // the cap is dropped: the game plays on slower rather than running a burst of frames.
  int Advance(double elapsedSeconds) {
    if (elapsedSeconds > 0 && std::isfinite(elapsedSeconds)) carry_ += elapsedSeconds;
    int steps = 0;
    while (carry_ >= step_ && steps < maxSteps_) {
      carry_ -= step_;
      ++steps;
    }
    if (carry_ >= step_) carry_ = std::fmod(carry_, step_);
    return steps;
  }

  // Wall time until the next step is due.
  double UntilNextStep() const { return step_ - carry_; }
  double Step() const { return step_; }
  int MaxSteps() const { return maxSteps_; }

 private:
  double step_;
  int maxSteps_;
  double carry_ = 0;
};

}  // namespace Ostrel::Trivane::App
