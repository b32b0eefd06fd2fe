// The physics world on Bullet: body bookkeeping, fixed steps, trigger-enter tracking and ray casts.
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace Ostrel::Engine {

namespace {

constexpr uint32_t IndexBits = 20;
constexpr uint32_t IndexMask = (1u << IndexBits) - 1;
constexpr uint32_t MaxSlots = IndexMask - 1;
constexpr uint32_t GenerationMask = 0xFFFu;
constexpr float MinSize = 1e-3f;      // smallest half extent or radius a scaled shape keeps
constexpr float MaxMargin = 0.04f;    // Bullet's default collision margin
constexpr float MaxRayLength = 1e4f;  // "infinite" rays are cut here to keep Bullet's arithmetic sane
constexpr float LinearSleep = 0.8f;   // below these speeds for SleepDelay seconds a body falls asleep
constexpr float AngularSleep = 1.0f;
constexpr float SleepDelay = 1.0f;
// Lets round items stop rolling instead of crossing the field forever.
constexpr float RollingFriction = 0.1f;
// A kinematic body's velocity comes from how far it was moved in a step; a jump across the field must not
// hit what it lands on at hundreds of units per second.
constexpr float MaxDriveSpeed = 15.0f;
constexpr float MaxDriveSpin = 20.0f;

void Warn(const std::string& message) { Log::Warning("physics: " + message); }

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vec3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(Quat q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quat q) {
  Quat n = q.Normalized();
  return {n.x, n.y, n.z, n.w};
}
Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

float Margin(float smallestHalf) { return std::clamp(smallestHalf * 0.2f, 0.001f, MaxMargin); }

// Collision shapes of one body, built with its scale baked in.
struct ShapeSet {
  std::unique_ptr<btCollisionShape> root;
  std::vector<std::unique_ptr<btCollisionShape>> parts;  // owned children when root is a compound
  btVector3 centerOfMass{0, 0, 0};                       // body origin in the object's (scaled) frame
  float smallestHalf = MinSize;                          // for the continuous collision sweep
};

struct Part {
  std::unique_ptr<btCollisionShape> shape;
  btVector3 center;  // where the part's own origin sits in the object's scaled frame
  float volume;
};

// The faces of a point set shrunk by a margin, as btConvexHullComputer finds them: the same few dozen kinds
// are spawned wave after wave, so each set's result is kept (per thread, a bounded number of sets).
struct ShrunkHull {
  std::vector<btVector3> vertices;
  float margin = 0;  // what the faces were shrunk by; 0 when the set is flat or degenerate
};

const ShrunkHull& ShrinkHull(const std::vector<btVector3>& points, float margin) {
  thread_local std::map<std::vector<float>, ShrunkHull> kept;
  std::vector<float> key;
  key.reserve(points.size() * 3 + 1);
  key.push_back(margin);
  for (const btVector3& p : points) key.insert(key.end(), {p.x(), p.y(), p.z()});
  if (auto it = kept.find(key); it != kept.end()) return it->second;
  if (kept.size() >= 512) kept.clear();
  btConvexHullComputer computer;
  const float shrunk =
      computer.compute(&points[0].x(), sizeof(btVector3), static_cast<int>(points.size()), margin, 0.25f);
  ShrunkHull hull;
  if (shrunk > 0 && computer.vertices.size() >= 4) {
    hull.margin = shrunk;
    for (int i = 0; i < computer.vertices.size(); ++i) hull.vertices.push_back(computer.vertices[i]);
  }
  return kept.emplace(std::move(key), std::move(hull)).first->second;
}

std::unique_ptr<btCollisionShape> MakeHull(const std::vector<btVector3>& points, btVector3 extent) {
  float smallest = std::max(MinSize, std::min({extent.x(), extent.y(), extent.z()}));
  // Bullet puts a hull's margin outside its points; shrinking the faces by the same amount first keeps the
  // surface where the points say (only the corners come out rounded).
  const ShrunkHull& shrunk = ShrinkHull(points, Margin(smallest));
  auto hull = std::make_unique<btConvexHullShape>();
  if (shrunk.margin > 0) {
    for (const btVector3& v : shrunk.vertices) hull->addPoint(v, false);
    hull->setMargin(shrunk.margin);
  } else {
    // Flat or degenerate point sets: keep the raw points, thickened by a thin margin.
    for (const btVector3& p : points) hull->addPoint(p, false);
    hull->setMargin(0.005f);
  }
  hull->recalcLocalAabb();
  return hull;
}

Part MakePart(const ShapeDesc& d, Vec3 scale) {
  Vec3 s{std::max(std::fabs(scale.x), 1e-4f), std::max(std::fabs(scale.y), 1e-4f),
         std::max(std::fabs(scale.z), 1e-4f)};
  Part part{nullptr, ToBt(d.center.Scale(scale)), 0};
  auto size = [](float v) { return std::max(std::fabs(Finite(v) ? v : 0.5f), MinSize); };
  switch (d.kind) {
    case ShapeKind::Box: {
      btVector3 h(size(d.halfExtents.x * s.x), size(d.halfExtents.y * s.y), size(d.halfExtents.z * s.z));
      auto box = std::make_unique<btBoxShape>(h);
      box->setMargin(Margin(std::min({h.x(), h.y(), h.z()})));
      part.volume = 8 * h.x() * h.y() * h.z();
      part.shape = std::move(box);
      break;
    }
    case ShapeKind::Sphere: {
      float r = size(d.radius * std::max({s.x, s.y, s.z}));
      part.volume = 4.19f * r * r * r;
      part.shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case ShapeKind::Capsule: {
      float r = size(d.radius * std::max(s.x, s.z));
      float straight = std::max(size(d.height * s.y) - 2 * r, 0.0f);
      part.volume = 3.14f * r * r * straight + 4.19f * r * r * r;
      part.shape = std::make_unique<btCapsuleShape>(r, straight);
      break;
    }
    case ShapeKind::Cylinder: {
      btVector3 h(size(d.radius * s.x), size(d.height * 0.5f * s.y), size(d.radius * s.z));
      auto cylinder = std::make_unique<btCylinderShape>(h);
      cylinder->setMargin(Margin(std::min({h.x(), h.y(), h.z()})));
      part.volume = 6.28f * h.x() * h.z() * h.y();
      part.shape = std::move(cylinder);
      break;
    }
    case ShapeKind::ConvexHull: {
      std::vector<btVector3> points;
      points.reserve(d.points.size());
      btVector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
      for (Vec3 p : d.points) {
        if (!Finite(p)) continue;
        btVector3 q = ToBt(p.Scale(scale));
        points.push_back(q);
        lo.setMin(q);
        hi.setMax(q);
      }
      if (points.empty()) {
        Warn("convex hull without usable points; using its box extents instead");
        ShapeDesc box = d;
        box.kind = ShapeKind::Box;
        return MakePart(box, scale);
      }
      // The hull is re-centred on its box so that a single hull needs no compound around it.
      btVector3 mid = (lo + hi) * 0.5f;
      for (btVector3& p : points) p -= mid;
      btVector3 extent = (hi - lo) * 0.5f;
      part.center = mid;
      part.volume = 8 * std::max(extent.x(), MinSize) * std::max(extent.y(), MinSize) *
                    std::max(extent.z(), MinSize) * 0.6f;
      part.shape = MakeHull(points, extent);
      break;
    }
  }
  return part;
}

// centred: place the body origin at the centre of mass (bodies with mass turn about it).
ShapeSet BuildShapes(const std::vector<ShapeDesc>& shapes, Vec3 scale, bool centred) {
  ShapeSet set;
  std::vector<Part> parts;
  parts.reserve(shapes.size());
  btVector3 weighted(0, 0, 0);
  float total = 0;
  for (const ShapeDesc& d : shapes) {
    parts.push_back(MakePart(d, scale));
    weighted += parts.back().center * parts.back().volume;
    total += parts.back().volume;
  }
  if (centred && total > 0) set.centerOfMass = weighted / total;
  if (parts.size() == 1 && (parts[0].center - set.centerOfMass).length2() < 1e-12f) {
    set.root = std::move(parts[0].shape);
  } else {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
    for (Part& p : parts) {
      btTransform local(btQuaternion::getIdentity(), p.center - set.centerOfMass);
      compound->addChildShape(local, p.shape.get());
      set.parts.push_back(std::move(p.shape));
    }
    set.root = std::move(compound);
  }
  btTransform identity = btTransform::getIdentity();
  btVector3 lo, hi;
  set.root->getAabb(identity, lo, hi);
  btVector3 half = (hi - lo) * 0.5f;
  set.smallestHalf = std::max(MinSize, std::min({half.x(), half.y(), half.z()}));
  return set;
}

class FieldWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  std::vector<int> awake;  // user indices (slots) of the dynamic bodies awake after the last step
  bool anyActive = true;   // whether any dynamic or kinematic body was awake after the last step

 protected:
  // Bodies carry no motion state, so the base class has nothing to do here; the same walk over Bullet's own
  // list of moving bodies notes which of them are awake.
  void synchronizeMotionStates() override {
    awake.clear();
    anyActive = false;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      const btRigidBody* body = m_nonStaticRigidBodies[i];
      if (!body->isActive()) continue;
      anyActive = true;
      if (!body->isStaticOrKinematicObject()) awake.push_back(body->getUserIndex());
    }
  }

  // As the base class, but only for awake bodies: a sleeping one has no velocity to damp or integrate, and
  // is predicted afresh in the step that wakes it.
  void predictUnconstraintMotion(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
      body->applyDamping(timeStep);
      body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
  }

  void saveKinematicState(btScalar timeStep) override {
    btDiscreteDynamicsWorld::saveKinematicState(timeStep);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (!body->isKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
      btVector3 v = body->getLinearVelocity(), w = body->getAngularVelocity();
      if (v.length2() > MaxDriveSpeed * MaxDriveSpeed)
        body->setLinearVelocity(v * (MaxDriveSpeed / v.length()));
      if (w.length2() > MaxDriveSpin * MaxDriveSpin)
        body->setAngularVelocity(w * (MaxDriveSpin / w.length()));
    }
  }
};

struct PairKey {
  BodyId trigger;
  BodyId other;
  bool operator<(const PairKey& o) const {
    return trigger != o.trigger ? trigger < o.trigger : other < o.other;
  }
  bool operator==(const PairKey& o) const { return trigger == o.trigger && other == o.other; }
};

}  // namespace

struct PhysicsWorld::Impl {
  struct Slot {
    uint32_t generation = 1;
    bool alive = false;
    bool enabled = false;
    bool trigger = false;
    bool kinematic = false;
    bool gravity = true;
    float mass = 0;
    int layer = LayerDefault;
    uint32_t mask = MaskAll;
    uint64_t user = 0;
    Vec3 scale{1, 1, 1};
    std::vector<ShapeDesc> shapes;
    ShapeSet shape;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for solids
    btRigidBody* rigid = nullptr;

    bool Dynamic() const { return rigid && mass > 0 && !kinematic; }
  };

  // Decides which broadphase pairs exist at all: layer masks, triggers only against bodies with mass, and
  // no pairs between two bodies the simulation does not move.
  struct PairFilter : btOverlapFilterCallback {
    const std::vector<Slot>* slots = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
          !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      const Slot& a = (*slots)[static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex()];
      const Slot& b = (*slots)[static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex()];
      if (a.trigger || b.trigger) {
        if (a.trigger && b.trigger) return false;
        return (a.trigger ? b : a).mass > 0;
      }
      return a.Dynamic() || b.Dynamic();
    }
  };

  struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!object->isStaticObject()) object->activate(true);
      return true;
    }
  };

  struct RayFilter : btCollisionWorld::ClosestRayResultCallback {
    RayFilter(const btVector3& from, const btVector3& to, const std::vector<Slot>& all, uint32_t layers,
              bool triggers)
        : ClosestRayResultCallback(from, to), slots(all), layerMask(layers), hitTriggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const Slot& s = slots[static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserIndex()];
      return (LayerBit(s.layer) & layerMask) && (hitTriggers || !s.trigger);
    }
    const std::vector<Slot>& slots;
    uint32_t layerMask;
    bool hitTriggers;
  };

  // Bullet's pools hold 4096 contact manifolds and as many collision algorithms, every page of them written
  // at start; a playfield's hundred bodies touch a few hundred pairs, and any past a pool come from the heap.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
  }
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  PairFilter filter;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  FieldWorld world{&dispatcher, &broadphase, &solver, &config};
  btVector3 gravity{0, -9.81f, 0};

  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
  std::size_t liveCount = 0;
  std::vector<PairKey> overlapping;  // sorted: trigger pairs overlapping after the last step
  std::vector<PairKey> found;        // scratch for the step being gathered
  std::vector<TriggerContact> enters;
  std::vector<AwakeBody> awake;
  // Triggers sleep like static scenery, so bodies asleep inside them cost nothing; one that was just placed
  // or moved stays awake for a step to test everything it now overlaps.
  std::vector<BodyId> wokenTriggers;
  // Set by every change from outside since the last step. A step with nothing changed and every body asleep
  // would move nothing and report nothing, so it is skipped.
  bool changed = true;

  Impl() {
    filter.slots = &slots;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Bullet refreshes the bounds of awake bodies; static and kinematic ones get theirs when they are moved
    // (SetTransform), so bodies at rest cost nothing per step.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(gravity);
    // Bullet keeps this one setting process-wide; every world sets the same value.
    gDeactivationTime = SleepDelay;
    slots.reserve(256);
    overlapping.reserve(256);
    found.reserve(256);
    enters.reserve(64);
    wokenTriggers.reserve(16);
    world.awake.reserve(256);
    awake.reserve(256);
  }

  ~Impl() {
    for (Slot& s : slots)
      if (s.alive && s.enabled) RemoveFromWorld(s);
  }

  const Slot* Find(BodyId id, const char* what) const {
    uint32_t index = (id & IndexMask) - 1;
    if (id != 0 && index < slots.size()) {
      const Slot& s = slots[index];
      if (s.alive && s.generation == (id >> IndexBits)) return &s;
    }
    Warn(std::string(what) + ": unknown body " + std::to_string(id));
    return nullptr;
  }
  // For a change: the next step runs whatever the bodies' state.
  Slot* Change(BodyId id, const char* what) {
    changed = true;
    return const_cast<Slot*>(Find(id, what));
  }

  BodyId IdOf(const Slot& s) const {
    return (s.generation << IndexBits) | (static_cast<uint32_t>(&s - slots.data()) + 1);
  }

  void AddToWorld(Slot& s) {
    int group = static_cast<int>(LayerBit(s.layer));
    int mask = static_cast<int>(s.mask);
    if (s.rigid)
      world.addRigidBody(s.rigid, group, mask);
    else
      world.addCollisionObject(s.object.get(), group, mask);
    if (s.rigid && s.kinematic) s.rigid->setInterpolationWorldTransform(s.rigid->getWorldTransform());
    if (s.trigger) WakeTrigger(s);
    if (!s.object->isStaticObject()) s.object->activate(true);
  }

  void WakeTrigger(Slot& s) {
    s.object->forceActivationState(ACTIVE_TAG);
    wokenTriggers.push_back(IdOf(s));
  }

  void SettleTriggers() {
    for (BodyId id : wokenTriggers) {
      uint32_t index = (id & IndexMask) - 1;
      Slot& s = slots[index];
      if (s.alive && s.enabled && s.generation == (id >> IndexBits))
        s.object->forceActivationState(ISLAND_SLEEPING);
    }
    wokenTriggers.clear();
  }

  void RemoveFromWorld(Slot& s) {
    if (s.rigid)
      world.removeRigidBody(s.rigid);
    else
      world.removeCollisionObject(s.object.get());
  }

  // Bodies resting on or against something that moves or vanishes must not stay asleep in mid-air.
  void WakeAround(const btCollisionObject& object) {
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    btVector3 pad(0.05f, 0.05f, 0.05f);
    WakeCallback wake;
    broadphase.aabbTest(lo - pad, hi + pad, wake);
  }

  void ForgetOverlaps(BodyId id) {
    overlapping.erase(std::remove_if(overlapping.begin(), overlapping.end(),
                                     [id](const PairKey& k) { return k.trigger == id || k.other == id; }),
                      overlapping.end());
  }

  // Puts the body's shape, mass and continuous-collision settings in line with its current state.
  void ApplyBodyState(Slot& s) {
    btRigidBody& body = *s.rigid;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (s.Dynamic()) {
      btVector3 inertia(0, 0, 0);
      s.shape.root->calculateLocalInertia(s.mass, inertia);
      body.setMassProps(s.mass, inertia);
      body.setCollisionFlags(flags);
      // Anything moving more than half its thinnest size in one step is swept, so it cannot skip a wall.
      body.setCcdMotionThreshold(s.shape.smallestHalf);
      body.setCcdSweptSphereRadius(s.shape.smallestHalf * 0.8f);
    } else {
      body.setMassProps(0, btVector3(0, 0, 0));
      body.setCollisionFlags(s.kinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT
                                         : flags | btCollisionObject::CF_STATIC_OBJECT);
      body.setCcdMotionThreshold(0);
      body.setCcdSweptSphereRadius(0);
    }
    body.updateInertiaTensor();
    ApplyGravity(s);
  }

  void ApplyGravity(Slot& s) {
    btRigidBody& body = *s.rigid;
    if (s.gravity) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(gravity);
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
  }

  btTransform BodyTransform(const Slot& s, Vec3 position, Quat rotation) const {
    btQuaternion q = ToBt(rotation);
    return btTransform(q, ToBt(position) + quatRotate(q, s.shape.centerOfMass));
  }

  void GatherTriggerEnters() {
    enters.clear();
    found.clear();
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const Slot& a = slots[m->getBody0()->getUserIndex()];
      const Slot& b = slots[m->getBody1()->getUserIndex()];
      if (a.trigger == b.trigger) continue;
      bool touching = false;
      for (int c = 0; c < m->getNumContacts() && !touching; ++c)
        touching = m->getContactPoint(c).getDistance() <= 0;
      if (!touching) continue;
      found.push_back(a.trigger ? PairKey{IdOf(a), IdOf(b)} : PairKey{IdOf(b), IdOf(a)});
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    auto old = overlapping.begin();
    for (const PairKey& k : found) {
      while (old != overlapping.end() && *old < k) ++old;
      if (old != overlapping.end() && *old == k) continue;
      const Slot& t = slots[(k.trigger & IndexMask) - 1];
      const Slot& o = slots[(k.other & IndexMask) - 1];
      enters.push_back({t.user, o.user, k.trigger, k.other});
    }
    // The ids settle ties, so the order is total and needs no stable (allocating) sort.
    std::sort(enters.begin(), enters.end(), [](const TriggerContact& x, const TriggerContact& y) {
      if (x.trigger != y.trigger) return x.trigger < y.trigger;
      if (x.other != y.other) return x.other < y.other;
      if (x.triggerBody != y.triggerBody) return x.triggerBody < y.triggerBody;
      return x.otherBody < y.otherBody;
    });
    overlapping.swap(found);
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
  Impl& w = *impl_;
  if (desc.shapes.empty()) {
    Warn("CreateBody: a body needs at least one shape");
    return 0;
  }
  uint32_t index;
  if (!w.freeSlots.empty()) {
    index = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    if (w.slots.size() >= MaxSlots) {
      Warn("CreateBody: too many bodies");
      return 0;
    }
    index = static_cast<uint32_t>(w.slots.size());
    w.slots.emplace_back();
  }
  w.changed = true;
  Impl::Slot& s = w.slots[index];
  s.alive = true;
  s.enabled = true;
  s.trigger = desc.isTrigger;
  s.mass = Finite(desc.mass) && desc.mass > 0 && !desc.isTrigger ? desc.mass : 0;
  if (desc.mass < 0 || !Finite(desc.mass))
    Warn("CreateBody: mass must be zero or positive; the body is static");
  s.kinematic = desc.isKinematic && !desc.isTrigger;
  s.gravity = desc.useGravity;
  s.layer = desc.layer;
  if (desc.layer < 0 || desc.layer > 31) {
    Warn("CreateBody: layer " + std::to_string(desc.layer) + " is outside 0..31; using the default layer");
    s.layer = LayerDefault;
  }
  s.mask = desc.collidesWith;
  s.user = desc.user;
  s.scale = Finite(desc.scale) ? desc.scale : Vec3::One();
  s.shapes = desc.shapes;
  s.shape = BuildShapes(s.shapes, s.scale, s.mass > 0);
  Vec3 position = Finite(desc.position) ? desc.position : Vec3{};
  Quat rotation = Finite(desc.rotation) ? desc.rotation : Quat::Identity();
  btTransform transform = w.BodyTransform(s, position, rotation);

  if (s.trigger) {
    s.object = std::make_unique<btCollisionObject>();
    s.rigid = nullptr;
    s.object->setCollisionShape(s.shape.root.get());
    s.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
    s.object->setWorldTransform(transform);
  } else {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.shape.root.get());
    info.m_startWorldTransform = transform;
    auto unit = [](float v, float fallback) { return Finite(v) ? std::clamp(v, 0.0f, 1.0f) : fallback; };
    info.m_friction = Finite(desc.friction) ? std::max(desc.friction, 0.0f) : 0.6f;
    info.m_restitution = unit(desc.restitution, 0.1f);
    info.m_linearDamping = unit(desc.linearDamping, 0.05f);
    info.m_angularDamping = unit(desc.angularDamping, 0.1f);
    info.m_linearSleepingThreshold = LinearSleep;
    info.m_angularSleepingThreshold = AngularSleep;
    if (s.mass > 0) {
      info.m_rollingFriction = RollingFriction;
      info.m_spinningFriction = RollingFriction;
    }
    auto body = std::make_unique<btRigidBody>(info);
    s.rigid = body.get();
    s.object = std::move(body);
    w.ApplyBodyState(s);
  }
  s.object->setUserIndex(static_cast<int>(index));
  w.AddToWorld(s);
  ++w.liveCount;
  return w.IdOf(s);
}

void PhysicsWorld::DestroyBody(BodyId id) {
  Impl& w = *impl_;
  Impl::Slot* s = w.Change(id, "DestroyBody");
  if (!s) return;
  if (s->enabled) {
    w.RemoveFromWorld(*s);
    w.WakeAround(*s->object);
  }
  w.ForgetOverlaps(id);
  uint32_t generation = ((s->generation + 1) & GenerationMask) ? (s->generation + 1) & GenerationMask : 1;
  *s = Impl::Slot{};
  s->generation = generation;
  w.freeSlots.push_back(static_cast<uint32_t>(s - w.slots.data()));
  --w.liveCount;
}

void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
  Impl& w = *impl_;
  Impl::Slot* s = w.Change(id, "SetEnabled");
  if (!s || s->enabled == enabled) return;
  s->enabled = enabled;
  if (enabled) {
    w.AddToWorld(*s);
  } else {
    w.RemoveFromWorld(*s);
    w.WakeAround(*s->object);
    w.ForgetOverlaps(id);
  }
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id, "IsEnabled");
  return s && s->enabled;
}

void PhysicsWorld::SetTransform(BodyId id, Vec3 position, Quat rotation) {
  Impl& w = *impl_;
  Impl::Slot* s = w.Change(id, "SetTransform");
  if (!s) return;
  if (!Finite(position) || !Finite(rotation)) {
    Warn("SetTransform: position or rotation is not a finite number; the body stays where it is");
    return;
  }
  btCollisionObject& object = *s->object;
  btTransform transform = w.BodyTransform(*s, position, rotation);
  bool drive = s->rigid && s->kinematic && s->enabled;
  if (s->enabled && !drive && !s->trigger) w.WakeAround(object);
  object.setWorldTransform(transform);
  // A driven kinematic body keeps its previous pose as the interpolation pose: Bullet turns the difference
  // into the body's velocity at the next step. Everything else is a plain teleport.
  if (!drive) {
    object.setInterpolationWorldTransform(transform);
    if (s->rigid) {
      s->rigid->setInterpolationLinearVelocity(s->rigid->getLinearVelocity());
      s->rigid->setInterpolationAngularVelocity(s->rigid->getAngularVelocity());
    }
  }
  if (!s->enabled) return;
  w.world.updateSingleAabb(&object);
  if (s->trigger) w.WakeTrigger(*s);
  if (!object.isStaticObject()) object.activate(true);
  if (!drive && !s->trigger) w.WakeAround(object);
}

void PhysicsWorld::GetTransform(BodyId id, Vec3& position, Quat& rotation) const {
  const Impl::Slot* s = impl_->Find(id, "GetTransform");
  if (!s) {
    position = {};
    rotation = Quat::Identity();
    return;
  }
  const btTransform& t = s->object->getWorldTransform();
  btQuaternion q = t.getRotation();
  position = FromBt(t.getOrigin() - quatRotate(q, s->shape.centerOfMass));
  rotation = FromBt(q);
}

void PhysicsWorld::SetScale(BodyId id, Vec3 scale) {
  Impl& w = *impl_;
  Impl::Slot* s = w.Change(id, "SetScale");
  if (!s) return;
  if (!Finite(scale)) {
    Warn("SetScale: scale is not a finite number; the body keeps its size");
    return;
  }
  if (scale == s->scale) return;
  Vec3 position;
  Quat rotation;
  GetTransform(id, position, rotation);
  if (s->enabled) {
    w.RemoveFromWorld(*s);
    if (!s->trigger) w.WakeAround(*s->object);
  }
  s->scale = scale;
  ShapeSet fresh = BuildShapes(s->shapes, scale, s->mass > 0);
  s->object->setCollisionShape(fresh.root.get());
  s->shape = std::move(fresh);  // the old shapes go only once nothing points at them
  btTransform transform = w.BodyTransform(*s, position, rotation);
  s->object->setWorldTransform(transform);
  s->object->setInterpolationWorldTransform(transform);
  if (s->rigid) w.ApplyBodyState(*s);
  if (s->enabled) w.AddToWorld(*s);
}

void PhysicsWorld::SetVelocity(BodyId id, Vec3 velocity) {
  Impl::Slot* s = impl_->Change(id, "SetVelocity");
  if (!s || !s->rigid || s->mass <= 0) return;
  if (!Finite(velocity)) {
    Warn("SetVelocity: velocity is not a finite number");
    return;
  }
  s->rigid->setLinearVelocity(ToBt(velocity));
  s->rigid->setInterpolationLinearVelocity(ToBt(velocity));
  if (s->enabled) s->rigid->activate(true);
}

Vec3 PhysicsWorld::GetVelocity(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id, "GetVelocity");
  return s && s->rigid ? FromBt(s->rigid->getLinearVelocity()) : Vec3{};
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 velocity) {
  Impl::Slot* s = impl_->Change(id, "SetAngularVelocity");
  if (!s || !s->rigid || s->mass <= 0) return;
  if (!Finite(velocity)) {
    Warn("SetAngularVelocity: velocity is not a finite number");
    return;
  }
  s->rigid->setAngularVelocity(ToBt(velocity));
  s->rigid->setInterpolationAngularVelocity(ToBt(velocity));
  if (s->enabled) s->rigid->activate(true);
}

Vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id, "GetAngularVelocity");
  return s && s->rigid ? FromBt(s->rigid->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
  Impl& w = *impl_;
  Impl::Slot* s = w.Change(id, "SetKinematic");
  if (!s || !s->rigid || s->kinematic == kinematic) return;
  // Re-adding rebuilds the body's pairs under the new rules (a kinematic body has none with static ones).
  if (s->enabled) w.RemoveFromWorld(*s);
  s->kinematic = kinematic;
  btRigidBody& body = *s->rigid;
  w.ApplyBodyState(*s);
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  body.setInterpolationWorldTransform(body.getWorldTransform());
  body.clearForces();
  if (s->enabled) w.AddToWorld(*s);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id, "IsKinematic");
  return s && s->kinematic;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
  Impl::Slot* s = impl_->Change(id, "SetUseGravity");
  if (!s || s->gravity == useGravity) return;
  s->gravity = useGravity;
  if (!s->rigid) return;
  impl_->ApplyGravity(*s);
  if (s->enabled && s->Dynamic()) s->rigid->activate(true);
}

bool PhysicsWorld::UsesGravity(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id, "UsesGravity");
  return s && s->gravity;
}

void PhysicsWorld::Step(float dt) {
  Impl& w = *impl_;
  if (!(dt > 0) || !Finite(dt)) {
    Warn("Step: the time step must be a positive number");
    w.enters.clear();
    w.awake.clear();
    return;
  }
  if (!w.changed && !w.world.anyActive && w.wokenTriggers.empty()) {
    w.enters.clear();
    w.awake.clear();
    return;
  }
  w.changed = false;
  // No sub-stepping: the caller owns the fixed step.
  w.world.stepSimulation(dt, 0, dt);
  w.SettleTriggers();
  w.GatherTriggerEnters();
  w.awake.clear();
  for (int index : w.world.awake) {
    const Impl::Slot& s = w.slots[std::size_t(index)];
    w.awake.push_back({w.IdOf(s), s.user});
  }
}

const std::vector<TriggerContact>& PhysicsWorld::TriggerEnters() const { return impl_->enters; }
const std::vector<AwakeBody>& PhysicsWorld::AwakeBodies() const { return impl_->awake; }

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 dir, float maxDistance, uint32_t layerMask, bool hitTriggers,
                           RaycastHit& out) const {
  const Impl& w = *impl_;
  Vec3 unit = dir.Normalized();
  if (!Finite(origin) || !Finite(unit) || unit == Vec3{} || !(maxDistance > 0)) return false;
  float length = std::min(maxDistance, MaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + unit * length);
  Impl::RayFilter ray(from, to, w.slots, layerMask, hitTriggers);
  ray.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  w.world.rayTest(from, to, ray);
  if (!ray.hasHit() || !ray.m_collisionObject) return false;
  const Impl::Slot& s = w.slots[ray.m_collisionObject->getUserIndex()];
  out.body = w.IdOf(s);
  out.user = s.user;
  out.point = FromBt(ray.m_hitPointWorld);
  out.normal = FromBt(ray.m_hitNormalWorld.safeNormalize());
  out.distance = ray.m_closestHitFraction * length;
  return true;
}

void PhysicsWorld::GetBounds(BodyId id, Vec3& min, Vec3& max) const {
  const Impl::Slot* s = impl_->Find(id, "GetBounds");
  if (!s) {
    min = max = {};
    return;
  }
  btVector3 lo, hi;
  s->object->getCollisionShape()->getAabb(s->object->getWorldTransform(), lo, hi);
  min = FromBt(lo);
  max = FromBt(hi);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id, "IsSleeping");
  if (!s || !s->enabled || !s->rigid || s->object->isStaticObject()) return true;
  return s->object->getActivationState() == ISLAND_SLEEPING;
}

std::size_t PhysicsWorld::BodyCount() const { return impl_->liveCount; }

}  // namespace Ostrel::Engine
