// Vertex clustering on a uniform grid: cheap, keeps the outline and never opens holes in a closed surface.
#include "engine/render/ShadowProxy.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace Ostrel::Engine::Render {

namespace {

ProxyMesh CopyOf(const MeshData& mesh) {
  ProxyMesh out;
  out.positions.reserve(mesh.vertices.size());
  for (const MeshVertex& v : mesh.vertices) out.positions.push_back(v.position);
  out.indices = mesh.indices;
  return out;
}

}  // namespace

ProxyMesh BuildShadowProxy(const MeshData& mesh, float cell) {
  if (mesh.vertices.empty() || mesh.indices.size() < 3 || !(cell > 0)) return CopyOf(mesh);
  Vec3 mn, mx;
  mesh.Bounds(mn, mx);
  const Vec3 size = mx - mn;
  const float longest = std::max({size.x, size.y, size.z});
  // Past a million cells a side the keys would overflow; such a mesh is not worth simplifying.
  if (!std::isfinite(longest) || longest / cell > 1e6f) return CopyOf(mesh);
  const auto axisCells = [&](float extent) { return static_cast<uint64_t>(extent / cell) + 1; };
  const uint64_t nx = axisCells(size.x), ny = axisCells(size.y), nz = axisCells(size.z);
  const auto axisIndex = [&](float offset, uint64_t n) {
    return std::min(static_cast<uint64_t>(std::max(offset / cell, 0.0f)), n - 1);
  };

  std::unordered_map<uint64_t, uint32_t> clusterOf;
  std::vector<Vec3> sums;
  std::vector<float> counts;
  std::vector<uint32_t> vertexCluster(mesh.vertices.size());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vec3 p = mesh.vertices[i].position;
    const uint64_t key =
        axisIndex(p.x - mn.x, nx) + nx * (axisIndex(p.y - mn.y, ny) + ny * axisIndex(p.z - mn.z, nz));
    auto [it, added] = clusterOf.emplace(key, static_cast<uint32_t>(sums.size()));
    if (added) {
      sums.push_back({});
      counts.push_back(0);
    }
    sums[it->second] = sums[it->second] + p;
    counts[it->second] += 1;
    vertexCluster[i] = it->second;
  }

  ProxyMesh out;
  out.positions.reserve(sums.size());
  for (size_t c = 0; c < sums.size(); ++c) out.positions.push_back(sums[c] * (1.0f / counts[c]));
  std::unordered_set<uint64_t> seen;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    uint32_t a = vertexCluster[mesh.indices[t]], b = vertexCluster[mesh.indices[t + 1]],
             c = vertexCluster[mesh.indices[t + 2]];
    if (a == b || b == c || a == c) continue;
    // The same triangle reached from several source triangles is kept once; rotating the smallest corner
    // first keeps the winding.
    while (a > b || a > c) {
      const uint32_t first = a;
      a = b;
      b = c;
      c = first;
    }
    const uint64_t key = (uint64_t{a} << 42) | (uint64_t{b} << 21) | uint64_t{c};
    if (!seen.insert(key).second) continue;
    out.indices.insert(out.indices.end(), {a, b, c});
  }
  if (out.indices.size() >= mesh.indices.size()) return CopyOf(mesh);
  return out;
}

}  // namespace Ostrel::Engine::Render
