// The fixed-step bridge between scene transforms and the physics world, and the game's ray cast.
#pragma once

#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace Ostrel::Engine {

class Collider;
class GameObject;
class PhysicsWorld;
class World;

struct RaycastResult {
  GameObject* object = nullptr;  // the rigid body's object, or the collider's own when it has none
  Collider* collider = nullptr;
  Vec3 point;
  float distance = 0;
};

// What the layers above the engine ask of the physics: a ray cast against a layer mask, and whether this
// frame's steps moved anything.
class PhysicsQueries {
 public:
  virtual ~PhysicsQueries() = default;
  virtual bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastResult& hit) const = 0;
  // Whether this frame's fixed steps moved any object's body (an awake dynamic body was read back). When not,
  // every object with a dynamic body is where the frame before left it.
  virtual bool MovedThisFrame() const = 0;
};

class PhysicsSystem final : public PhysicsQueries {
 public:
  PhysicsSystem(World& world, PhysicsWorld& physics);
  // One fixed step: push the transforms of moved objects, step, read back the awake dynamic bodies, deliver
  // trigger-enter contacts. Bodies nothing moved and the simulation left asleep cost nothing here. An object
  // follows its awake body once the body has moved from where the object shows it by more than a hair (a
  // thousandth of a unit, or of a quaternion component).
  void FixedStep(float dt);
  // Starts a frame's fixed steps: MovedThisFrame reads false until one of them moves a body.
  void BeginFrame() { movedThisFrame_ = false; }
  bool MovedThisFrame() const override { return movedThisFrame_; }
  bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastResult& hit) const override;
  PhysicsWorld& Physics() { return physics_; }

 private:
  void PushTransforms();
  void CollectMoved(GameObject& object);
  void Sync(Collider& c);
  void ReadBack();
  void DeliverTriggers();

  World& world_;
  PhysicsWorld& physics_;
  // Reused every step.
  std::vector<ObjectHandle> moves_;
  std::vector<Collider*> moved_;
  bool movedThisFrame_ = false;
};

}  // namespace Ostrel::Engine
