// The component a callback belongs to, kept by its object's handle: once that object is destroyed the
// callback is dropped, never called, so a callback cannot outlive the component it calls into.
#pragma once

#include "engine/core/Handle.h"

namespace Ostrel::Engine {

class Component;
class World;

class Receiver {
 public:
  // No receiver: for callers that outlive whatever can run the callback (the runtime's own parts, tests).
  Receiver() = default;
  // Implicit, so a component hands itself over as `*this`.
  Receiver(const Component& component);

  // Without a receiver, always; otherwise while the component's object lives.
  bool Alive() const { return !owned_ || ObjectLives(); }
  bool Owned() const { return owned_; }
  // Whether the receiver is a component of that object of that world.
  bool Is(const World& world, ObjectHandle object) const {
    return owned_ && world_ == &world && object_ == object;
  }
  const World* OfWorld() const { return world_; }

 private:
  bool ObjectLives() const;

  const World* world_ = nullptr;
  ObjectHandle object_;
  bool owned_ = false;
};

}  // namespace Ostrel::Engine
