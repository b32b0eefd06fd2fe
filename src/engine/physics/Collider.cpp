// Colliders create their body on first activation and leave the simulation while inactive.
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Ostrel::Engine {

// Ties a scene object to a body in the physics world through the id in body_, where 0 means none.
// Enabling creates the body or moves the existing one to the object's pose, disabling only
// switches it off, and destruction releases it. The synced fields hold the pose last shared, which
// PhysicsSystem compares before each step.
Rigidbody* Collider::Body() const { return Owner().GetComponent<Rigidbody>(); }

void Collider::CreateBody() {
  PhysicsWorld* physics = Physics();
  if (!physics || body_ != 0) return;
  GameObject& o = Owner();
  BodyDesc d;
  d.shapes = shapes;
  d.position = o.Position();
  d.rotation = o.Rotation();
  d.scale = o.LossyScale();
  d.isTrigger = isTrigger;
  d.layer = o.Layer();
  d.collidesWith = collidesWith;
  // PhysicsSystem unpacks this handle to get from awake bodies, trigger contacts and ray hits back
  // to the object.
  d.user = o.Handle().Pack();
  d.friction = friction;
  d.restitution = restitution;
  if (Rigidbody* rb = Body(); rb && !isTrigger) {
    d.mass = rb->mass;
    d.isKinematic = rb->kinematic_;
    d.useGravity = rb->gravity_;
  } else {
    // Without a rigid body the collider is static but still follows its object when that moves.
    d.mass = 0;
    d.isKinematic = true;
    d.useGravity = false;
  }
  body_ = physics->CreateBody(d);
  // Recording the pose just given keeps the next Sync from sending it again.
  syncedVersion_ = o.TransformVersion();
  syncedPosition_ = d.position;
  syncedRotation_ = d.rotation;
  syncedScale_ = d.scale;
  if (Rigidbody* rb = Body(); rb && !isTrigger) {
    physics->SetVelocity(body_, rb->pendingVelocity_);
    physics->SetAngularVelocity(body_, rb->pendingAngular_);
  }
}

void Collider::OnEnable() {
  PhysicsWorld* physics = Physics();
  if (!physics) return;
  if (body_ == 0) {
    CreateBody();
    return;
  }
  GameObject& o = Owner();
  // The object may have moved while disabled. A changed scale waits for the next Sync, since
  // World::Enlist marks the object moved.
  physics->SetTransform(body_, o.Position(), o.Rotation());
  syncedVersion_ = o.TransformVersion();
  syncedPosition_ = o.Position();
  syncedRotation_ = o.Rotation();
  physics->SetEnabled(body_, true);
}

void Collider::OnDisable() {
  if (PhysicsWorld* physics = Physics(); physics && body_) physics->SetEnabled(body_, false);
}

void Collider::OnDestroy() {
  if (PhysicsWorld* physics = Physics(); physics && body_) physics->DestroyBody(body_);
  body_ = 0;
}

void Collider::Bounds(Vec3& min, Vec3& max) const {
  PhysicsWorld* physics = Physics();
  if (!physics || !body_) {
    // Without a body the box shrinks to a point at the object's position.
    min = max = Owner().Position();
    return;
  }
  physics->GetBounds(body_, min, max);
}

}  // namespace Ostrel::Engine
