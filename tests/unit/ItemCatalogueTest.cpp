// The item catalogue must offer enough distinct, valid kinds for the largest level, with colliders that fit.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/render/MeshBuilder.h"
#include "scene/ItemCatalogue.h"

using namespace Ostrel::Engine;
using namespace Ostrel::Trivane;

namespace {

float SignedVolume(const MeshData& m) {
  double v = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
         c = m.vertices[m.indices[t + 2]].position;
    v += a.Dot(b.Cross(c)) / 6.0;
  }
  return static_cast<float>(v);
}

bool InUnitRange(Color c) {
  for (float f : {c.r, c.g, c.b, c.a})
    if (!(f >= 0 && f <= 1)) return false;
  return true;
}

}  // namespace

TEST(ItemCatalogue, HoldsEnoughUniquelyNamedKindsForTheLargestLevel) {
  const auto& kinds = ItemCatalogue();
  // A level can draw up to 51 different kinds; the catalogue leaves room to spare.
  ASSERT_GE(kinds.size(), 60u);
  std::set<std::string> names;
  std::set<ItemCategory> categories;
  for (const ItemKind& k : kinds) {
    ASSERT_FALSE(k.name.empty());
    EXPECT_NE(k.name.front(), ' ');
    EXPECT_NE(k.name.back(), ' ');
    EXPECT_TRUE(names.insert(k.name).second) << "duplicate " << k.name;
    EXPECT_EQ(k.mesh.name, k.name);
    EXPECT_EQ(FindItemKind(k.name), &k);
    categories.insert(k.category);
  }
  EXPECT_EQ(categories.size(), 6u);
  EXPECT_EQ(FindItemKind("NoSuchThing"), nullptr);
  EXPECT_EQ(FindItemKind(" Apple"), nullptr);  // exact names only; callers trim
  EXPECT_EQ(&ItemCatalogue(), &kinds);         // built once
}

TEST(ItemCatalogue, MeshesAreValidCentredAndModest) {
  for (const ItemKind& k : ItemCatalogue()) {
    const MeshData& m = k.mesh;
    ASSERT_FALSE(m.vertices.empty()) << k.name;
    ASSERT_FALSE(m.indices.empty()) << k.name;
    ASSERT_EQ(m.indices.size() % 3, 0u) << k.name;
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << k.name;
    EXPECT_LT(MeshBuilder::TriangleCount(m), 1500) << k.name;
    for (const auto& v : m.vertices) {
      ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z))
          << k.name;
      ASSERT_NEAR(v.normal.Length(), 1.0f, 1e-3f) << k.name;
      ASSERT_TRUE(InUnitRange(v.color)) << k.name;
    }
    Vec3 lo, hi;
    m.Bounds(lo, hi);
    Vec3 mid = (lo + hi) * 0.5f, size = hi - lo;
    EXPECT_LT(mid.Length(), 1e-4f) << k.name;
    // Scaled by 2.34 on a playfield about 10 x 18 units, models stay hand-sized.
    float largest = std::max({size.x, size.y, size.z});
    EXPECT_GE(largest, 0.15f) << k.name;
    EXPECT_LE(largest, 0.55f) << k.name;
    // Every part is closed and wound outward, so the model encloses a positive volume.
    EXPECT_GT(SignedVolume(m), 0) << k.name;
  }
}

TEST(ItemCatalogue, CollidersCoverTheirMeshes) {
  for (const ItemKind& k : ItemCatalogue()) {
    ASSERT_EQ(k.collider.size(), 1u) << k.name;
    const ShapeDesc& s = k.collider[0];
    Vec3 lo, hi;
    k.mesh.Bounds(lo, hi);
    Vec3 size = hi - lo;
    const float tol = 0.02f * std::max({size.x, size.y, size.z});
    if (s.kind == ShapeKind::ConvexHull) {
      ASSERT_GE(s.points.size(), 8u) << k.name;
      ASSERT_LE(s.points.size(), 64u) << k.name;
      Vec3 plo = s.points[0], phi = s.points[0];
      for (Vec3 p : s.points) {
        EXPECT_TRUE(p.x >= lo.x - 1e-5f && p.y >= lo.y - 1e-5f && p.z >= lo.z - 1e-5f) << k.name;
        EXPECT_TRUE(p.x <= hi.x + 1e-5f && p.y <= hi.y + 1e-5f && p.z <= hi.z + 1e-5f) << k.name;
        plo = {std::min(plo.x, p.x), std::min(plo.y, p.y), std::min(plo.z, p.z)};
        phi = {std::max(phi.x, p.x), std::max(phi.y, p.y), std::max(phi.z, p.z)};
      }
      EXPECT_LT((plo - lo).Length(), tol) << k.name;
      EXPECT_LT((phi - hi).Length(), tol) << k.name;
    } else {
      ASSERT_EQ(s.kind, ShapeKind::Sphere) << k.name;
      for (const auto& v : k.mesh.vertices)
        ASSERT_LE((v.position - s.center).Length(), s.radius + 1e-5f) << k.name;
      for (float extent : {size.x, size.y, size.z})
        EXPECT_NEAR(2 * s.radius, extent, 0.1f * extent) << k.name;
    }
  }
}

TEST(ItemCatalogue, FootprintsFallClearlyEitherSideOfTheLargeItemLimit) {
  // Kinds wider than 0.4 across the floor get fewer items per level; none may sit on the limit itself.
  int above = 0, total = 0;
  for (const ItemKind& k : ItemCatalogue()) {
    float d = FootprintDiagonal(k.mesh);
    EXPECT_GT(std::fabs(d - 0.4f), 0.005f) << k.name << " footprint " << d;
    above += d > 0.4f ? 1 : 0;
    ++total;
  }
  EXPECT_GT(above, total / 5) << "too few large kinds";
  EXPECT_LT(above, total / 2) << "too many large kinds";
}

TEST(ItemCatalogue, ColoursAreUsableForLabelsAndEffects) {
  for (const ItemKind& k : ItemCatalogue()) {
    EXPECT_TRUE(InUnitRange(k.mainColor)) << k.name;
    EXPECT_TRUE(InUnitRange(k.iconBackground)) << k.name;
    bool used = false;
    for (const auto& v : k.mesh.vertices) used = used || v.color == k.mainColor;
    EXPECT_TRUE(used) << k.name << ": main colour is not on the model";
    float luma = 0.299f * k.iconBackground.r + 0.587f * k.iconBackground.g + 0.114f * k.iconBackground.b;
    EXPECT_GT(luma, 0.6f) << k.name << ": label background is not soft";
  }
}
