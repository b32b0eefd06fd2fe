// Dynamics of a scene object: mass, gravity, kinematic switch and velocity, mirrored into the physics world.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Ostrel::Engine {

class Collider;

class Rigidbody : public Component {
 public:
  static constexpr ComponentKind Kind = ComponentKind::Rigidbody;
  using ListedAs = Rigidbody;

  float mass = 1.0f;

  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);
  bool UseGravity() const { return gravity_; }
  void SetUseGravity(bool gravity);
  Vec3 Velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 v);
  bool IsSleeping() const;

 private:
  friend class Collider;
  friend class PhysicsSystem;
  Collider* BodyCollider() const;
  bool kinematic_ = false;
  bool gravity_ = true;
  Vec3 pendingVelocity_;
  Vec3 pendingAngular_;
};

}  // namespace Ostrel::Engine
