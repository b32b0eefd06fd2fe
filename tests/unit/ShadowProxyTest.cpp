// The coarse stand-ins that detailed meshes cast their shadows with.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "engine/render/MeshBuilder.h"
#include "engine/render/ShadowProxy.h"

using namespace Ostrel::Engine;
using Render::BuildShadowProxy;
using Render::ProxyMesh;

namespace {

const Color Paint{1, 1, 1, 1};

float SignedVolume(const ProxyMesh& m) {
  double v = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    v += a.Dot(b.Cross(c)) / 6.0;
  }
  return static_cast<float>(v);
}

TEST(ShadowProxy, ADetailedMeshBecomesACoarseClosedShapeOfTheSameSize) {
  const float cell = 0.06f, radius = 0.5f;
  const MeshData ball = MeshBuilder::Sphere(radius, Paint, 96, 64);
  const ProxyMesh proxy = BuildShadowProxy(ball, cell);
  EXPECT_LT(proxy.indices.size(), ball.indices.size() / 3);
  for (uint32_t i : proxy.indices) ASSERT_LT(i, proxy.positions.size());
  // Each corner is an average of source vertices in one cell, so it stays within a cell of the surface.
  for (Vec3 p : proxy.positions) EXPECT_NEAR(p.Length(), radius, cell * std::sqrt(3.0f));
  // Outward and closed: it encloses about the ball's volume.
  const float volume = 4.0f / 3.0f * 3.14159265f * radius * radius * radius;
  EXPECT_NEAR(SignedVolume(proxy), volume, volume * 0.15f);
}

TEST(ShadowProxy, MeshesItCannotSimplifyComeBackAsTheyAre) {
  const MeshData box = MeshBuilder::Box({1, 1, 1}, Paint);
  for (float cell : {0.06f, 0.0f, -1.0f, NAN}) {
    const ProxyMesh same = BuildShadowProxy(box, cell);
    EXPECT_EQ(same.indices, box.indices) << cell;
    EXPECT_EQ(same.positions.size(), box.vertices.size()) << cell;
  }
  EXPECT_TRUE(BuildShadowProxy(MeshData{}, 0.06f).indices.empty());
}

}  // namespace
