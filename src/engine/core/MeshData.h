// CPU-side triangle mesh with per-vertex colour: what procedural assets produce and the renderer uploads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Ostrel::Engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Color color;
};

struct MeshData {
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles (a, b, c) with (b - a) x (c - a) pointing out of the surface

  // Axis-aligned bounds of the vertices in model units (min, max); zero when empty.
  void Bounds(Vec3& outMin, Vec3& outMax) const {
    if (vertices.empty()) {
      outMin = outMax = Vec3{};
      return;
    }
    outMin = outMax = vertices[0].position;
    for (const auto& v : vertices) {
      outMin = {std::min(outMin.x, v.position.x), std::min(outMin.y, v.position.y),
                std::min(outMin.z, v.position.z)};
      outMax = {std::max(outMax.x, v.position.x), std::max(outMax.y, v.position.y),
                std::max(outMax.z, v.position.z)};
    }
  }
};

// RGBA8 image, rows top to bottom.
struct ImageData {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

}  // namespace Ostrel::Engine
