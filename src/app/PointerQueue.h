// Window pointer events waiting for the frames that will see them: one event a frame, so a quick click keeps
// its press and its release, while a run of moves collapses into the latest.
#pragma once

#include <array>
#include <cstddef>

#include "engine/core/Input.h"
#include "engine/core/Math.h"

namespace Ostrel::Trivane::App {

class PointerQueue {
 public:
  struct Event {
    Engine::TouchPhase phase = Engine::TouchPhase::Began;
    Engine::Vec2 position;
  };

  void Push(Engine::TouchPhase phase, Engine::Vec2 position) {
    bool move = phase == Engine::TouchPhase::Moved;
    if (count_ > 0 && (count_ == events_.size() || (move && Back().phase == Engine::TouchPhase::Moved))) {
      // A move replaces the move still waiting; a full queue keeps the latest state in its last place.
      Back() = {phase, position};
      return;
    }
    events_[(first_ + count_) % events_.size()] = {phase, position};
    ++count_;
  }

  // The oldest waiting event; false when none waits.
  bool Pop(Event& out) {
    if (count_ == 0) return false;
    out = events_[first_];
    first_ = (first_ + 1) % events_.size();
    --count_;
    return true;
  }

  bool Empty() const { return count_ == 0; }

 private:
  Event& Back() { return events_[(first_ + count_ - 1) % events_.size()]; }

  std::array<Event, 32> events_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace Ostrel::Trivane::App
