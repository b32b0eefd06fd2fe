// The component a callback belongs to, kept by its object's handle: once that object is destroyed the
// callback is dropped, never called, so a callback cannot outlive the component it calls into.
#pragma once

#include <type_traits>

#include "engine/core/Handle.h"

namespace Ostrel::Engine {

class Component;
class World;

// A component class, which a callback can belong to; and a callable that takes those arguments.
template <class C>
concept ComponentClass = std::is_base_of_v<Component, C>;
template <class F, class... A>
concept CallableWith = std::is_invocable_v<F&, A...>;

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
