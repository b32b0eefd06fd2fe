// The fixed-step bridge between scene transforms and the physics world, and the game's ray cast.
#pragma once

#include <vector>

#include "engine/render/Camera.h"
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

class PhysicsSystem {
 public:
  PhysicsSystem(World& world, PhysicsWorld& physics);
  // One fixed step: push moved transforms, step, read back dynamic bodies, deliver trigger-enter contacts.
  void FixedStep(float dt);
  bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastResult& hit) const;
  PhysicsWorld& Physics() { return physics_; }

 private:
  void PushTransforms();
  void ReadBack();
  void DeliverTriggers();

  World& world_;
  PhysicsWorld& physics_;
  std::vector<Collider*> active_;  // reused every step
};

}  // namespace Ostrel::Engine
