// Plain descriptions of colliders and bodies shared by asset code and the physics world.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace Ostrel::Engine {

enum class ShapeKind { Box, Sphere, Capsule, Cylinder, ConvexHull };

// One collider shape in the owning object's model units (before the object's scale).
// Capsule and cylinder stand along the local y axis.
struct ShapeDesc {
  ShapeKind kind = ShapeKind::Box;
  Vec3 center;                         // offset from the object's origin
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // Box
  float radius = 0.5f;                 // Sphere, Capsule, Cylinder
  float height = 1.0f;                 // Capsule (total, caps included), Cylinder
  std::vector<Vec3> points;            // ConvexHull
};

// Layers are 0..31 and named by the game; a mask has bit (1 << layer) set for each layer it includes.
constexpr int LayerDefault = 0;
constexpr uint32_t MaskAll = 0xFFFFFFFFu;
constexpr uint32_t LayerBit(int layer) { return 1u << layer; }

}  // namespace Ostrel::Engine
