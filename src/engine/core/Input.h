// One-finger touch input as the game sees it; the mouse and the driver feed the same finger.
#pragma once

#include "engine/core/Math.h"

namespace Ostrel::Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  Vec2 position;       // pixels, y from the bottom
  Vec2 deltaPosition;  // movement since the previous frame
  TouchPhase phase = TouchPhase::Began;
  int fingerId = 0;
};

class Input {
 public:
  // What the finger does in the next frame that runs. A touch that ended or was cancelled is reported for one
  // frame and then the screen has no touch.
  void QueueTouch(TouchPhase phase, Vec2 position) {
    queued_ = true;
    queuedPhase_ = phase;
    queuedPosition_ = position;
  }
  // Extra fingers on the screen (two-finger gestures are ignored by the game, but must be seen as such).
  void SetExtraTouches(int count) { extra_ = count; }

  void BeginFrame() {
    if (queued_) {
      Vec2 prev = down_ ? touch_.position : queuedPosition_;
      touch_.phase = queuedPhase_;
      touch_.deltaPosition = queuedPosition_ - prev;
      touch_.position = queuedPosition_;
      down_ = true;
      queued_ = false;
    } else if (down_) {
      if (touch_.phase == TouchPhase::Ended || touch_.phase == TouchPhase::Canceled) {
        down_ = false;
      } else {
        touch_.phase = TouchPhase::Stationary;
        touch_.deltaPosition = {};
      }
    }
  }

  int TouchCount() const { return down_ ? 1 + extra_ : 0; }
  const Touch& GetTouch(int /*index*/) const { return touch_; }
  bool HasTouch() const { return down_; }

 private:
  Touch touch_;
  bool down_ = false;
  bool queued_ = false;
  TouchPhase queuedPhase_ = TouchPhase::Began;
  Vec2 queuedPosition_;
  int extra_ = 0;
};

}  // namespace Ostrel::Engine
