// Rigid body settings forwarded to the collider's body, or kept until the body exists.
#include "engine/physics/Rigidbody.h"

#include "engine/physics/Collider.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace Ostrel::Engine {

Collider* Rigidbody::BodyCollider() const {
  Collider* c = Owner().GetComponent<Collider>();
  return c && c->BodyId() && Collider::GetPhysicsWorld() ? c : nullptr;
}

void Rigidbody::SetKinematic(bool kinematic) {
  kinematic_ = kinematic;
  if (Collider* c = BodyCollider()) Collider::GetPhysicsWorld()->SetKinematic(c->BodyId(), kinematic);
}

void Rigidbody::SetUseGravity(bool gravity) {
  gravity_ = gravity;
  if (Collider* c = BodyCollider()) Collider::GetPhysicsWorld()->SetUseGravity(c->BodyId(), gravity);
}

Vec3 Rigidbody::Velocity() const {
  if (Collider* c = BodyCollider()) return Collider::GetPhysicsWorld()->GetVelocity(c->BodyId());
  return pendingVelocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  pendingVelocity_ = v;
  if (Collider* c = BodyCollider()) Collider::GetPhysicsWorld()->SetVelocity(c->BodyId(), v);
}

Vec3 Rigidbody::AngularVelocity() const {
  if (Collider* c = BodyCollider()) return Collider::GetPhysicsWorld()->GetAngularVelocity(c->BodyId());
  return pendingAngular_;
}

void Rigidbody::SetAngularVelocity(Vec3 v) {
  pendingAngular_ = v;
  if (Collider* c = BodyCollider()) Collider::GetPhysicsWorld()->SetAngularVelocity(c->BodyId(), v);
}

bool Rigidbody::IsSleeping() const {
  if (Collider* c = BodyCollider()) return Collider::GetPhysicsWorld()->IsSleeping(c->BodyId());
  return true;
}

}  // namespace Ostrel::Engine
