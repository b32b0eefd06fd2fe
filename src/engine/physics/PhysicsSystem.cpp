// Keeps scene transforms and physics bodies in step around each fixed step.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Ostrel::Engine {

PhysicsSystem::PhysicsSystem(World& world, PhysicsWorld& physics) : world_(world), physics_(physics) {
  moves_.reserve(256);
  moved_.reserve(256);
}

void PhysicsSystem::FixedStep(float dt) {
  PushTransforms();
  physics_.Step(dt);
  ReadBack();
  DeliverTriggers();
}

namespace {
// How far (world units) and how much (quaternion components, about twice that in radians) a body moves
// before its object is moved: a tenth of a pixel on a phone's screen.
constexpr float ShownMove = 1e-3f;
constexpr float ShownTurn = 1e-3f;

bool Near(Vec3 a, Vec3 b, float d) {
  return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d && std::fabs(a.z - b.z) <= d;
}
bool Near(Quat a, Quat b, float d) {
  return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d && std::fabs(a.z - b.z) <= d &&
         std::fabs(a.w - b.w) <= d;
}
}  // namespace

static bool Differs(Vec3 a, Vec3 b) { return a.x != b.x || a.y != b.y || a.z != b.z; }
static bool Differs(Quat a, Quat b) { return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w; }

// The active colliders on and below a moved object: moving a parent moves them all.
void PhysicsSystem::CollectMoved(GameObject& o) {
  if (o.CollidersBelow() == 0) return;
  if (auto* c = o.GetComponent<Collider>(); c && c->IsActiveAndEnabled() && c->body_) moved_.push_back(c);
  for (ObjectHandle h : o.ChildHandles())
    if (GameObject* child = world_.Get(h)) CollectMoved(*child);
}

void PhysicsSystem::PushTransforms() {
  world_.TakeMoves(moves_);
  moved_.clear();
  for (ObjectHandle h : moves_)
    if (GameObject* o = world_.Get(h)) CollectMoved(*o);
  // Bodies are told in scene order, whatever order things moved in: the simulation's pairs depend on it.
  std::sort(moved_.begin(), moved_.end(),
            [](const Collider* a, const Collider* b) { return a->SceneOrder() < b->SceneOrder(); });
  moved_.erase(std::unique(moved_.begin(), moved_.end()), moved_.end());
  for (Collider* c : moved_) Sync(*c);
}

void PhysicsSystem::Sync(Collider& c) {
  GameObject& o = c.Owner();
  Rigidbody* rb = o.GetComponent<Rigidbody>();
  bool dynamic = rb && !c.isTrigger && !rb->IsKinematic();
  Vec3 scale = o.LossyScale();
  if (Differs(scale, c.syncedScale_)) {
    physics_.SetScale(c.body_, scale);
    c.syncedScale_ = scale;
  }
  if (dynamic) {
    // Dynamic bodies own their pose; only an explicit move of the object teleports them.
    if (o.TransformVersion() != c.syncedVersion_) {
      c.syncedPosition_ = o.Position();
      c.syncedRotation_ = o.Rotation();
      physics_.SetTransform(c.body_, c.syncedPosition_, c.syncedRotation_);
      c.syncedVersion_ = o.TransformVersion();
    }
    return;
  }
  // Static and kinematic bodies follow their object, including moves of its parents.
  Vec3 p = o.Position();
  Quat q = o.Rotation();
  if (Differs(p, c.syncedPosition_) || Differs(q, c.syncedRotation_)) {
    physics_.SetTransform(c.body_, p, q);
    c.syncedPosition_ = p;
    c.syncedRotation_ = q;
  }
  c.syncedVersion_ = o.TransformVersion();
}

void PhysicsSystem::ReadBack() {
  for (const AwakeBody& b : physics_.AwakeBodies()) {
    GameObject* o = world_.Get(ObjectHandle::Unpack(b.user));
    if (!o) continue;
    Collider* c = o->GetComponent<Collider>();
    if (!c || c->body_ != b.body || !c->IsActiveAndEnabled()) continue;
    Rigidbody* rb = o->GetComponent<Rigidbody>();
    if (!rb || c->isTrigger || rb->IsKinematic()) continue;
    Vec3 p;
    Quat q;
    physics_.GetTransform(c->body_, p, q);
    // A body of a settled pile kept awake by a neighbour creeps by a hair each step: its object follows once
    // the creep adds up to something that could show, so what is drawn changes only when it can be seen.
    if (Near(p, c->syncedPosition_, ShownMove) && Near(q, c->syncedRotation_, ShownTurn)) continue;
    movedThisFrame_ = true;
    o->SetPosition(p);
    o->SetRotation(q);
    c->syncedVersion_ = o->TransformVersion();
    c->syncedPosition_ = p;
    c->syncedRotation_ = q;
  }
}

void PhysicsSystem::DeliverTriggers() {
  const auto& enters = physics_.TriggerEnters();
  for (std::size_t i = 0; i < enters.size(); ++i) {
    const TriggerContact contact = enters[i];
    GameObject* trigger = world_.Get(ObjectHandle::Unpack(contact.trigger));
    GameObject* other = world_.Get(ObjectHandle::Unpack(contact.other));
    if (!trigger || !other) continue;
    // Each side hears about the other; either may deactivate things, so re-check between calls.
    for (std::size_t k = 0; k < trigger->Components().size(); ++k) {
      if (!trigger->ActiveInHierarchy() || !other->ActiveInHierarchy()) break;
      Component& comp = *trigger->Components()[k];
      if (comp.Enabled()) comp.OnTriggerEnter(*other);
    }
    for (std::size_t k = 0; k < other->Components().size(); ++k) {
      if (!trigger->ActiveInHierarchy() || !other->ActiveInHierarchy()) break;
      Component& comp = *other->Components()[k];
      if (comp.Enabled()) comp.OnTriggerEnter(*trigger);
    }
  }
}

bool PhysicsSystem::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastResult& hit) const {
  RaycastHit h;
  if (!physics_.Raycast(ray.origin, ray.direction, maxDistance, layerMask, false, h)) return false;
  GameObject* o = world_.Get(ObjectHandle::Unpack(h.user));
  if (!o) return false;
  hit.object = o;
  hit.collider = o->GetComponent<Collider>();
  hit.point = h.point;
  hit.distance = h.distance;
  return true;
}

}  // namespace Ostrel::Engine
