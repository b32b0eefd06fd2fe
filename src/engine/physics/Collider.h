// A solid collider or trigger volume of a scene object; owns the object's body in the physics world.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace Ostrel::Engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  static constexpr ComponentKind Kind = ComponentKind::Collider;
  using ListedAs = Collider;
  using Server = PhysicsWorld;

  std::vector<ShapeDesc> shapes;
  bool isTrigger = false;
  float friction = 0.6f;
  float restitution = 0.1f;
  // Layers this collider touches (solid contacts); the object's layer says what it is.
  uint32_t collidesWith = MaskAll;

  uint32_t BodyId() const { return body_; }
  // World bounds of the collider, from the physics world (zero before the body exists).
  void Bounds(Vec3& min, Vec3& max) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Rigidbody;
  friend class PhysicsSystem;
  // The physics world of this collider's runtime.
  PhysicsWorld* Physics() const { return ServerOf<Collider>(); }
  void CreateBody();
  Rigidbody* Body() const;

  uint32_t body_ = 0;
  uint32_t syncedVersion_ = 0;  // owner's transform version last pushed to or read from physics
  Vec3 syncedPosition_;
  Quat syncedRotation_;
  Vec3 syncedScale_{1, 1, 1};
};

}  // namespace Ostrel::Engine
