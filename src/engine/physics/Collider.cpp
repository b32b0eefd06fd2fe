// Colliders create their body on first activation and leave the simulation while inactive.
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Ostrel::Engine {

namespace {
PhysicsWorld* g_physics = nullptr;
}

void Collider::SetPhysicsWorld(PhysicsWorld* world) { g_physics = world; }
PhysicsWorld* Collider::GetPhysicsWorld() { return g_physics; }

Rigidbody* Collider::Body() const { return Owner().GetComponent<Rigidbody>(); }

void Collider::CreateBody() {
  if (!g_physics || body_ != 0) return;
  GameObject& o = Owner();
  BodyDesc d;
  d.shapes = shapes;
  d.position = o.Position();
  d.rotation = o.Rotation();
  d.scale = o.LossyScale();
  d.isTrigger = isTrigger;
  d.layer = o.Layer();
  d.collidesWith = collidesWith;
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
  body_ = g_physics->CreateBody(d);
  syncedVersion_ = o.TransformVersion();
  syncedPosition_ = d.position;
  syncedRotation_ = d.rotation;
  syncedScale_ = d.scale;
  if (Rigidbody* rb = Body(); rb && !isTrigger) {
    g_physics->SetVelocity(body_, rb->pendingVelocity_);
    g_physics->SetAngularVelocity(body_, rb->pendingAngular_);
  }
}

void Collider::OnEnable() {
  if (!g_physics) return;
  if (body_ == 0) {
    CreateBody();
    return;
  }
  GameObject& o = Owner();
  g_physics->SetTransform(body_, o.Position(), o.Rotation());
  syncedVersion_ = o.TransformVersion();
  syncedPosition_ = o.Position();
  syncedRotation_ = o.Rotation();
  g_physics->SetEnabled(body_, true);
}

void Collider::OnDisable() {
  if (g_physics && body_) g_physics->SetEnabled(body_, false);
}

void Collider::OnDestroy() {
  if (g_physics && body_) g_physics->DestroyBody(body_);
  body_ = 0;
}

void Collider::Bounds(Vec3& min, Vec3& max) const {
  if (!g_physics || !body_) {
    min = max = Owner().Position();
    return;
  }
  g_physics->GetBounds(body_, min, max);
}

}  // namespace Ostrel::Engine
