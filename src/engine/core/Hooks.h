// What the runtime asks of the systems above it, each handed over as a service (Runtime::SetService) by the
// system that answers, so that the runtime names none of them.
#pragma once

#include "engine/core/Math.h"

namespace Ostrel::Engine {

// The canvas: whether a screen point lies over an element that takes input.
class IPointerOverUi {
 public:
  virtual ~IPointerOverUi() = default;
  virtual bool IsPointerOverUi(Vec2 screen) const = 0;
};
// Whether the world must stand still (a rewarded video covers the game, as the phone pauses the app): such
// a frame advances frameTime and runs only the phases FrameOrder marks as running while held.
class IWorldHold {
 public:
  virtual ~IWorldHold() = default;
  virtual bool HoldsWorld() const = 0;
};

}  // namespace Ostrel::Engine
