// Rigid body settings forwarded to the collider's body, or kept until the body exists.
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace Ostrel::Engine {

Collider* Rigidbody::BodyCollider() const {
  Collider* c = Owner().GetComponent<Collider>();
  return c && c->BodyId() && c->Physics() ? c : nullptr;
}

void Rigidbody::SetKinematic(bool kinematic) {
  kinematic_ = kinematic;
  // The body now follows its object, or the other way round: the next step looks at it in full.
  Owner().GetWorld().MarkMoved(Owner());
  if (Collider* c = BodyCollider()) c->Physics()->SetKinematic(c->BodyId(), kinematic);
}

void Rigidbody::SetUseGravity(bool gravity) {
  gravity_ = gravity;
  if (Collider* c = BodyCollider()) c->Physics()->SetUseGravity(c->BodyId(), gravity);
}

Vec3 Rigidbody::Velocity() const {
  if (Collider* c = BodyCollider()) return c->Physics()->GetVelocity(c->BodyId());
  return pendingVelocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  pendingVelocity_ = v;
  if (Collider* c = BodyCollider()) c->Physics()->SetVelocity(c->BodyId(), v);
}

Vec3 Rigidbody::AngularVelocity() const {
  if (Collider* c = BodyCollider()) return c->Physics()->GetAngularVelocity(c->BodyId());
  return pendingAngular_;
}

void Rigidbody::SetAngularVelocity(Vec3 v) {
  pendingAngular_ = v;
  if (Collider* c = BodyCollider()) c->Physics()->SetAngularVelocity(c->BodyId(), v);
}

bool Rigidbody::IsSleeping() const {
  if (Collider* c = BodyCollider()) return c->Physics()->IsSleeping(c->BodyId());
  return true;
}

}  // namespace Ostrel::Engine
