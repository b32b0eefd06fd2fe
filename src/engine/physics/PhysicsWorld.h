// Rigid-body world of the playfield: bodies, fixed steps, trigger-enter contacts and ray casts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace Ostrel::Engine {

using BodyId = uint32_t;  // 0 = none

struct BodyDesc {
  std::vector<ShapeDesc> shapes;  // one or more; several make a compound
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};  // applies to the shapes
  float mass = 1;       // 0 = static (a static body with isKinematic set pushes what it is moved into)
  bool isKinematic = false, useGravity = true, isTrigger = false;
  // Two bodies meet (solid contact, trigger contact) only when each one's mask includes the other's layer.
  int layer = LayerDefault;
  uint32_t collidesWith = MaskAll;
  uint64_t user = 0;  // the caller's handle, returned in contacts and hits
  float friction = 0.6f, restitution = 0.1f, linearDamping = 0.05f, angularDamping = 0.1f;
};

struct TriggerContact {
  uint64_t trigger;
  uint64_t other;
  BodyId triggerBody;
  BodyId otherBody;
};

struct AwakeBody {
  BodyId body;
  uint64_t user;
};

struct RaycastHit {
  BodyId body = 0;
  uint64_t user = 0;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

// Positions are the objects' origins; a body with mass turns about its own centre of mass internally.
// Calls with an unknown or destroyed id are logged and ignored (getters return neutral values).
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  BodyId CreateBody(const BodyDesc& desc);  // 0 when the description has no usable shape
  void DestroyBody(BodyId id);
  // A disabled body leaves the simulation, ray casts and triggers; enabling it later reports its trigger
  // overlaps again.
  void SetEnabled(BodyId id, bool enabled);
  bool IsEnabled(BodyId id) const;
  // Teleports the body. On a kinematic body this is how it is driven: the move becomes its velocity for the
  // next step, so it pushes what it runs into.
  void SetTransform(BodyId id, Vec3 position, Quat rotation);
  void GetTransform(BodyId id, Vec3& position, Quat& rotation) const;
  void SetScale(BodyId id, Vec3 scale);
  void SetVelocity(BodyId id, Vec3 velocity);
  Vec3 GetVelocity(BodyId id) const;
  void SetAngularVelocity(BodyId id, Vec3 radiansPerSecond);
  Vec3 GetAngularVelocity(BodyId id) const;
  // Switching either way stops the body; a velocity set afterwards is kept.
  void SetKinematic(BodyId id, bool kinematic);
  bool IsKinematic(BodyId id) const;
  void SetUseGravity(BodyId id, bool useGravity);
  bool UsesGravity(BodyId id) const;

  // Exactly one simulation step of dt seconds.
  void Step(float dt);
  // Trigger/body pairs that began to overlap during the last Step, ordered by trigger user, then other user.
  // Only bodies with mass (dynamic or kinematic) enter triggers. Overlap is tested at the poses a step starts
  // from, so a body that moves in during one step is reported after the next.
  const std::vector<TriggerContact>& TriggerEnters() const;
  // Dynamic bodies awake after the last Step, the only ones it can have moved, in the simulation's order. A
  // body leaves this set when the simulation puts it to sleep and is back in it once something wakes it.
  const std::vector<AwakeBody>& AwakeBodies() const;

  // Nearest hit along dir within maxDistance on bodies whose layer is in layerMask.
  bool Raycast(Vec3 origin, Vec3 dir, float maxDistance, uint32_t layerMask, bool hitTriggers,
               RaycastHit& out) const;
  void GetBounds(BodyId id, Vec3& min, Vec3& max) const;  // world-space box around the body
  bool IsSleeping(BodyId id) const;  // true for bodies the simulation is not moving (static, disabled)
  std::size_t BodyCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Ostrel::Engine
