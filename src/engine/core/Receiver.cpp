// Receivers resolve through their world, like every handle.
#include "engine/core/Receiver.h"

#include "engine/core/World.h"

namespace Ostrel::Engine {

Receiver::Receiver(const Component& component) : owned_(true) {
  if (!component.OwnerHandle().IsNull()) {
    world_ = &component.GetWorld();
    object_ = component.OwnerHandle();
  }
}

bool Receiver::ObjectLives() const { return world_ && world_->Get(object_); }

}  // namespace Ostrel::Engine
