// Coarse stand-ins of detailed meshes for the shadow pass, whose map cannot show their fine detail anyway.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"

namespace Ostrel::Engine::Render {

struct ProxyMesh {
  std::vector<Vec3> positions;
  std::vector<uint32_t> indices;  // same winding as the source triangles
};

// Merges the vertices that share a cell of a grid of cubes with edge `cell` (model units) laid from the mesh
// bounds' minimum corner into their average, and keeps the triangles that still have three distinct corners
// (each once): no hole opens in a closed surface. A mesh the grid would not simplify is copied as it is.
ProxyMesh BuildShadowProxy(const MeshData& mesh, float cell);

}  // namespace Ostrel::Engine::Render
