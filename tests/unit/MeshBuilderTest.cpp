// Procedural primitives must be closed, outward-wound, correctly sized and keep their normals true under
// transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/MeshBuilder.h"

using namespace Ostrel::Engine;

namespace {

// Builds procedural meshes and checks them by geometry rather than against stored vertex lists. A
// table of cases pairs each primitive's builder with its expected size and volume, and two tests
// run the whole table, one untransformed and one under several transforms. Shared helpers compute
// enclosed volume, face directions and bounds from the index and vertex arrays. The other tests
// cover transforming, appending, recentring, hull points, degenerate input and the scoped curve
// tolerance. Meshes checked for being well formed must be painted with this one colour, since that
// check compares every vertex with it.
const Color Paint{0.2f, 0.4f, 0.6f, 1.0f};

// Volume enclosed by the triangles (divergence theorem): positive only for a closed, outward-wound surface.
float SignedVolume(const MeshData& m) {
  // Summed in double because many small terms of either sign are added, and float rounding could
  // approach the tight tolerances used by the cases.
  double v = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
         c = m.vertices[m.indices[t + 2]].position;
    // Each term is the signed volume of the tetrahedron between the origin and one triangle.
    // Triangles facing away from the origin add and those facing it subtract, so for a closed mesh
    // the parts outside cancel and its position does not matter.
    v += a.Dot(b.Cross(c)) / 6.0;
  }
  return static_cast<float>(v);
}

// Here t is the offset of a triangle's first index, a multiple of 3, not the triangle's number.
// The result follows the winding and its length is twice the area. A triangle with no area gives
// zero, which fails the strict "greater than 0" checks of the callers.
Vec3 FaceCross(const MeshData& m, size_t t) {
  Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
       c = m.vertices[m.indices[t + 2]].position;
  return (b - a).Cross(c - a);
}

Vec3 Centroid(const MeshData& m, size_t t) {
  return (m.vertices[m.indices[t]].position + m.vertices[m.indices[t + 1]].position +
          m.vertices[m.indices[t + 2]].position) /
         3.0f;
}

// Each index is checked against the vertex count before other helpers use it to look up vertices.
// An ASSERT that fails here ends this helper alone, and the calling test carries on with its next
// statement.
void ExpectWellFormed(const MeshData& m, const std::string& what) {
  ASSERT_FALSE(m.vertices.empty()) << what;
  ASSERT_FALSE(m.indices.empty()) << what;
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << what;
  for (const auto& v : m.vertices) {
    ASSERT_NEAR(v.normal.Length(), 1.0f, 1e-4f) << what;
    ASSERT_EQ(v.color, Paint) << what;
  }
}

// One row of the table. The builder takes the transform as its argument, so the same row serves
// both the plain and the transformed tests, while size and volume describe the untransformed
// shape. The convex flag allows the check that every face points away from an inner point, which
// would be wrong for a ring.
struct PrimitiveCase {
  std::string name;
  std::function<MeshData(const MeshTransform&)> build;
  Vec3 size;     // expected bounds size before the transform
  float volume;  // expected enclosed volume
  float volumeTolerance;
  bool convex;
};

// Corners lie at every 60 degrees starting on the x axis, so the outline is 2r wide across corners
// but r * sqrt(3) across flats. For r = 0.1 that is 0.2 by about 0.173, the x and z sizes the
// Prism case expects.
std::vector<Vec2> Hexagon(float r) {
  std::vector<Vec2> out;
  for (int i = 0; i < 6; ++i) out.push_back({r * std::cos(i * Pi / 3), r * std::sin(i * Pi / 3)});
  return out;
}

// Expected volumes come from the formulas for the ideal smooth solids, so curved cases need a
// tolerance for their flat facets. The full torus, for example, has volume 2 * pi^2 * 0.1 * 0.03^2
// and is 2 * (0.1 + 0.03) = 0.26 wide. The 180 degree arc has half the volume and half the depth,
// 0.13, and needs closed ends for its volume to come out right.
std::vector<PrimitiveCase> Cases() {
  const float pi = Pi;
  return {
      {"Box",
       [](const MeshTransform& xf) {
         return MeshBuilder::Box({0.2f, 0.3f, 0.4f}, Paint, xf);
       },
       {0.2f, 0.3f, 0.4f},
       0.024f,
       1e-5f,
       true},
      {"RoundedBox",
       [](const MeshTransform& xf) {
         // The expected volume is the full box, 0.024, less what rounding removes. The eight
         // corner cubes become one sphere of radius 0.05. The straight edges measure 0.1 + 0.2 +
         // 0.3 = 0.6, with four parallel edges of each length losing (4 - pi) * 0.05^2 per unit.
         // That leaves about 0.0222.
         return MeshBuilder::RoundedBox({0.2f, 0.3f, 0.4f}, 0.05f, Paint, 3, xf);
       },
       {0.2f, 0.3f, 0.4f},
       0.024f - (8 - 4.0f / 3 * pi) * 0.05f * 0.05f * 0.05f - (4 - pi) * 0.05f * 0.05f * 0.6f,
       0.0006f,
       true},
      {"Sphere",
       [](const MeshTransform& xf) { return MeshBuilder::Sphere(0.1f, Paint, 24, 16, xf); },
       {0.2f, 0.2f, 0.2f},
       4.0f / 3 * pi * 0.001f,
       0.0002f,
       true},
      {"Ellipsoid",
       [](const MeshTransform& xf) {
         // The arguments are radii, so the bounds are twice as large. Their product, 0.1 * 0.2 *
         // 0.05 = 0.001, equals 0.1 cubed, which gives the same volume as the sphere above.
         return MeshBuilder::Ellipsoid({0.1f, 0.2f, 0.05f}, Paint, 24, 16, xf);
       },
       {0.2f, 0.4f, 0.1f},
       4.0f / 3 * pi * 0.001f,
       0.0002f,
       true},
      {"Cylinder",
       [](const MeshTransform& xf) { return MeshBuilder::Cylinder(0.1f, 0.1f, 0.3f, Paint, 32, true, xf); },
       {0.2f, 0.3f, 0.2f},
       pi * 0.01f * 0.3f,
       0.0002f,
       true},
      {"Frustum",
       [](const MeshTransform& xf) { return MeshBuilder::Cylinder(0.1f, 0.05f, 0.2f, Paint, 32, true, xf); },
       {0.2f, 0.2f, 0.2f},
       pi * 0.2f / 3 * (0.01f + 0.005f + 0.0025f),
       0.0002f,
       true},
      {"Cone",
       [](const MeshTransform& xf) { return MeshBuilder::Cone(0.1f, 0.3f, Paint, 32, xf); },
       {0.2f, 0.3f, 0.2f},
       pi * 0.01f * 0.1f,
       0.0001f,
       true},
      {"Capsule",
       [](const MeshTransform& xf) { return MeshBuilder::Capsule(0.05f, 0.3f, Paint, 24, 8, xf); },
       {0.1f, 0.3f, 0.1f},
       pi * 0.0025f * 0.2f + 4.0f / 3 * pi * 0.000125f,
       0.0001f,
       true},
      {"Torus",
       [](const MeshTransform& xf) { return MeshBuilder::Torus(0.1f, 0.03f, Paint, 32, 16, 360, xf); },
       {0.26f, 0.06f, 0.26f},
       2 * pi * pi * 0.1f * 0.0009f,
       0.0001f,
       false},
      {"TorusArc",
       [](const MeshTransform& xf) { return MeshBuilder::Torus(0.1f, 0.03f, Paint, 32, 16, 180, xf); },
       {0.26f, 0.06f, 0.13f},
       pi * pi * 0.1f * 0.0009f,
       0.0001f,
       false},
      {"Lathe",
       [](const MeshTransform& xf) {
         // The profile is a list of radius and height pairs that starts and ends on the axis,
         // which closes the solid. It makes a cylinder 0.2 high topped by a cone 0.1 high, hence
         // the two terms of the volume.
         return MeshBuilder::Lathe({{0, -0.15f}, {0.1f, -0.15f}, {0.1f, 0.05f}, {0, 0.15f}}, Paint, 32, 40,
                                   xf);
       },
       {0.2f, 0.3f, 0.2f},
       pi * 0.01f * 0.2f + pi * 0.01f * 0.1f / 3,
       0.0002f,
       true},
      {"LatheRing",  // a closed cross-section away from the axis: a thick tube with no caps
       [](const MeshTransform& xf) {
         // The last point repeats the first to close the section. The volume is the outer disc
         // less the inner one, times the height: pi * (0.01 - 0.0064) * 0.1.
         return MeshBuilder::Lathe({{0.08f, 0}, {0.1f, 0}, {0.1f, 0.1f}, {0.08f, 0.1f}, {0.08f, 0}}, Paint,
                                   32, 40, xf);
       },
       {0.2f, 0.1f, 0.2f},
       pi * (0.01f - 0.0064f) * 0.1f,
       0.00005f,
       false},
      {"Prism",
       [](const MeshTransform& xf) { return MeshBuilder::Prism(Hexagon(0.1f), 0.05f, Paint, xf); },
       {0.2f, 0.05f, 2 * 0.1f * std::sqrt(3.0f) / 2},
       1.5f * std::sqrt(3.0f) * 0.01f * 0.05f,
       1e-5f,
       true},
      {"Wedge",
       [](const MeshTransform& xf) {
         return MeshBuilder::Wedge({0.2f, 0.1f, 0.3f}, Paint, xf);
       },
       {0.2f, 0.1f, 0.3f},
       0.5f * 0.2f * 0.1f * 0.3f,
       1e-5f,
       true},
      {"Sweep",
       [](const MeshTransform& xf) {
         // One radius is given for three path points, and the expected volume, pi * 0.02^2 * 0.2,
         // has it hold along the whole path.
         return MeshBuilder::Sweep({{-0.1f, 0, 0}, {0, 0, 0}, {0.1f, 0, 0}}, {0.02f}, Paint, 24, xf);
       },
       {0.2f, 0.04f, 0.04f},
       pi * 0.0004f * 0.2f,
       0.00002f,
       true},
  };
}

Vec3 Size(const MeshData& m) {
  Vec3 lo, hi;
  m.Bounds(lo, hi);
  return hi - lo;
}

}  // namespace

TEST(MeshBuilder, PrimitivesAreWellFormedSizedAndClosed) {
  for (const auto& c : Cases()) {
    MeshData m = c.build({});
    ExpectWellFormed(m, c.name);
    Vec3 s = Size(m);
    EXPECT_NEAR(s.x, c.size.x, 1e-3f) << c.name;
    EXPECT_NEAR(s.y, c.size.y, 1e-3f) << c.name;
    EXPECT_NEAR(s.z, c.size.z, 1e-3f) << c.name;
    // Facets cut inside the true curve. If a 32-sided cylinder has its corners on the circle, its
    // section is about 3.1214 * r^2 instead of pi * r^2, which loses 0.00006 at radius 0.1 and
    // height 0.3, inside the 0.0002 allowed.
    EXPECT_NEAR(SignedVolume(m), c.volume, c.volumeTolerance) << c.name;
  }
}

TEST(MeshBuilder, TrianglesFaceOutwardEvenWhenTransformedOrMirrored) {
  const MeshTransform transforms[] = {
      {},
      {{1, -2, 3}, Quat::Euler({30, 45, 60}), {1.5f, 0.5f, 2.0f}},
      {{0.5f, 0, 0}, Quat::Euler({0, 90, 0}), {-1, 1, 1}},  // mirrored
  };
  for (const auto& c : Cases()) {
    for (const auto& xf : transforms) {
      // The transform goes in through the builder. A mirroring scale reverses the winding of every
      // triangle, so the index order has to be turned back or the signed volume below would be
      // negative.
      MeshData m = c.build(xf);
      ExpectWellFormed(m, c.name);
      EXPECT_GT(SignedVolume(m), 0) << c.name;
      // The mean of a convex solid's vertices lies strictly inside it.
      Vec3 inside;
      // Moving, turning and scaling keep a convex solid convex, so this mean stays a valid inner
      // point for each transform.
      for (const auto& v : m.vertices) inside += v.position;
      inside = inside / static_cast<float>(m.vertices.size());
      for (size_t t = 0; t < m.indices.size(); t += 3) {
        Vec3 cross = FaceCross(m, t);
        Vec3 normals = m.vertices[m.indices[t]].normal + m.vertices[m.indices[t + 1]].normal +
                       m.vertices[m.indices[t + 2]].normal;
        // Winding and shading normals must agree. Summing the three corner normals lets smooth
        // shapes pass, where no single one equals the face's direction.
        ASSERT_GT(cross.Dot(normals), 0) << c.name << " triangle " << t / 3;
        if (c.convex) {
          ASSERT_GT(cross.Normalized().Dot(Centroid(m, t) - inside), 0) << c.name << " triangle " << t / 3;
        }
      }
    }
  }
}

TEST(MeshBuilder, TorusTrianglesFaceAwayFromItsCore) {
  MeshData m = MeshBuilder::Torus(0.1f, 0.03f, Paint, 24, 10, 360);
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    Vec3 c = Centroid(m, t);
    // The nearest point on the circle of radius 0.1 through the middle of the tube. A centroid at
    // (0.13, 0, 0) gives (0.1, 0, 0), so outward there is +x; on the inner side of the ring it is
    // towards the axis.
    Vec3 core = Vec3{c.x, 0, c.z}.Normalized() * 0.1f;
    ASSERT_GT(FaceCross(m, t).Dot(c - core), 0) << "triangle " << t / 3;
  }
}

TEST(MeshBuilder, NormalsFollowNonUniformScale) {
  // A unit sphere scaled into an ellipsoid: the true normal is the gradient (x/a^2, y/b^2, z/c^2).
  const Vec3 radii{0.3f, 0.1f, 0.2f};
  MeshData m = MeshBuilder::Sphere(1.0f, Paint, 16, 12);
  MeshBuilder::Transform(m, {}, {}, radii);
  for (const auto& v : m.vertices) {
    Vec3 p = v.position;
    // Normals need the inverse of the scale. The unit sphere's point (0.707, 0.707, 0) moves to
    // (0.212, 0.071, 0), where the true normal is about (0.316, 0.949, 0). Scaling the normal like
    // the position would give (0.949, 0.316, 0), leaning the wrong way.
    Vec3 expected =
        Vec3{p.x / (radii.x * radii.x), p.y / (radii.y * radii.y), p.z / (radii.z * radii.z)}.Normalized();
    ASSERT_NEAR(v.normal.Dot(expected), 1.0f, 1e-3f);
  }
}

TEST(MeshBuilder, TransformRotatesAndMovesPositionsAndNormals) {
  MeshData m = MeshBuilder::Box({0.2f, 0.2f, 0.2f}, Paint);
  // Scale comes first, then rotation, then the move. The 0.2 box becomes 0.4 long in x and the
  // quarter turn puts that length on y. With rotation first, the 0.4 would stay on x.
  MeshBuilder::Transform(m, {1, 2, 3}, Quat::AngleAxis(90, {0, 0, 1}), {2, 1, 1});
  Vec3 lo, hi;
  m.Bounds(lo, hi);
  // x was scaled by 2 then turned onto y.
  EXPECT_NEAR(hi.x - lo.x, 0.2f, 1e-5f);
  EXPECT_NEAR(hi.y - lo.y, 0.4f, 1e-5f);
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, 1.0f, 1e-5f);
  EXPECT_NEAR((lo.y + hi.y) * 0.5f, 2.0f, 1e-5f);
  for (const auto& v : m.vertices) {
    // Every face normal is still an axis, and it points from the box centre to its face.
    Vec3 d = v.position - Vec3{1, 2, 3};
    EXPECT_GT(v.normal.Dot(d), 0);
  }
}

TEST(MeshBuilder, AppendKeepsBothPartsIndexed) {
  MeshData a = MeshBuilder::Box({1, 1, 1}, Paint);
  MeshData b = MeshBuilder::Sphere(0.5f, Paint, 8, 6, {{3, 0, 0}, {}, {1, 1, 1}});
  // Taken before Append, which grows the first mesh and so would change both counts.
  const size_t av = a.vertices.size(), ai = a.indices.size();
  MeshBuilder::Append(a, b);
  ASSERT_EQ(a.vertices.size(), av + b.vertices.size());
  ASSERT_EQ(a.indices.size(), ai + b.indices.size());
  // The second mesh's indices are shifted by the vertices already there: with 24 of them, its
  // index 5 becomes 29.
  for (size_t i = 0; i < b.indices.size(); ++i) EXPECT_EQ(a.indices[ai + i], b.indices[i] + av);
  // The sphere is centred at x = 3, clear of the box, so the volumes simply add. A wrongly shifted
  // index would spoil the sum.
  EXPECT_NEAR(SignedVolume(a), 1.0f + SignedVolume(b), 1e-4f);
}

TEST(MeshBuilder, RecenterCentresBoundsAndReportsTheShift) {
  MeshData m = MeshBuilder::Cone(0.1f, 0.3f, Paint, 12, {{0.4f, -0.2f, 1.0f}, {}, {1, 1, 1}});
  Vec3 offset = MeshBuilder::Recenter(m);
  Vec3 lo, hi;
  m.Bounds(lo, hi);
  EXPECT_NEAR(lo.x + hi.x, 0, 1e-5f);
  EXPECT_NEAR(lo.y + hi.y, 0, 1e-5f);
  EXPECT_NEAR(lo.z + hi.z, 0, 1e-5f);
  // The returned offset is what was added to the positions: a cone placed at x = 0.4 is moved by
  // -0.4. With an even number of slices its x and z bounds lie evenly about its axis.
  EXPECT_NEAR(offset.x, -0.4f, 1e-5f);
  EXPECT_NEAR(offset.z, -1.0f, 1e-5f);
  // A mesh without vertices has no bounds to centre and must report no shift.
  MeshData empty;
  EXPECT_EQ(MeshBuilder::Recenter(empty), Vec3{});
}

TEST(MeshBuilder, HullPointsAreDistinctVerticesSpanningTheBounds) {
  MeshData m =
      MeshBuilder::Sphere(0.2f, Paint, 16, 10, {{0.1f, 0.2f, 0.3f}, Quat::Euler({10, 20, 30}), {1, 2, 1}});
  Vec3 lo, hi;
  m.Bounds(lo, hi);
  // Six is the smallest limit tried because the lowest and highest vertex on each of three axes
  // can be six different points, and all must survive for the bounds to match.
  for (int maxPoints : {6, 20, 48}) {
    std::vector<Vec3> pts = MeshBuilder::ConvexHullPoints(m, maxPoints);
    ASSERT_LE(static_cast<int>(pts.size()), maxPoints);
    ASSERT_GE(pts.size(), 6u);
    Vec3 plo = pts[0], phi = pts[0];
    for (size_t i = 0; i < pts.size(); ++i) {
      bool isVertex = false;
      // Exact equality is meant: points are picked from the vertices, not averaged or moved.
      for (const auto& v : m.vertices) isVertex = isVertex || v.position == pts[i];
      EXPECT_TRUE(isVertex);
      // Meshes repeat positions wherever faces need their own normals, so duplicates have to be
      // dropped or they would use up the limit.
      for (size_t j = 0; j < i; ++j) EXPECT_GT((pts[i] - pts[j]).Length(), 1e-6f);
      plo = {std::min(plo.x, pts[i].x), std::min(plo.y, pts[i].y), std::min(plo.z, pts[i].z)};
      phi = {std::max(phi.x, pts[i].x), std::max(phi.y, pts[i].y), std::max(phi.z, pts[i].z)};
    }
    EXPECT_EQ(plo, lo);
    EXPECT_EQ(phi, hi);
  }
  // A box has only eight corners to offer, however many points are allowed.
  EXPECT_EQ(MeshBuilder::ConvexHullPoints(MeshBuilder::Box({1, 2, 3}, Paint), 40).size(), 8u);
  EXPECT_TRUE(MeshBuilder::ConvexHullPoints(MeshData{}, 32).empty());
  EXPECT_TRUE(MeshBuilder::ConvexHullPoints(m, 0).empty());
}

TEST(MeshBuilder, DegenerateInputsGiveEmptyOrClampedMeshes) {
  // One profile point, a two-cornered outline and a one-point path span no surface, so the result
  // is an empty mesh rather than a broken one.
  EXPECT_TRUE(MeshBuilder::Lathe({{0.1f, 0}}, Paint).vertices.empty());
  EXPECT_TRUE(MeshBuilder::Prism({{0, 0}, {1, 0}}, 1, Paint).vertices.empty());
  EXPECT_TRUE(MeshBuilder::Sweep({{0, 0, 0}}, {0.1f}, Paint).vertices.empty());
  // Segment counts below the minimum still make a closed solid.
  MeshData coarse = MeshBuilder::Sphere(0.1f, Paint, 1, 1);
  ExpectWellFormed(coarse, "coarse sphere");
  EXPECT_GT(SignedVolume(coarse), 0);
  // No bevel is a plain box; a bevel larger than the box is clamped to a rounded shape of the same size.
  EXPECT_EQ(MeshBuilder::RoundedBox({1, 1, 1}, 0, Paint).vertices.size(), 24u);
  // Half the shortest side is 0.05, so a bevel of 1.0 cannot fit. The bounds must still be those
  // asked for.
  MeshData round = MeshBuilder::RoundedBox({0.2f, 0.1f, 0.2f}, 1.0f, Paint, 2);
  ExpectWellFormed(round, "over-bevelled box");
  Vec3 s = Size(round);
  EXPECT_NEAR(s.x, 0.2f, 1e-4f);
  EXPECT_NEAR(s.y, 0.1f, 1e-4f);
}

// Under a curve tolerance small round parts lose segments, big ones keep what they asked for, the outline
// stays within the tolerance, and the previous tolerance comes back when the scope ends.
TEST(MeshBuilder, CurveToleranceCutsSegmentsOnlyWhereTheyAreNotSeen) {
  // The flat side of a circle of radius r with n segments sags by r * (1 - cos(pi / n)). At radius
  // 0.05, seven segments sag about 0.00495 and fit this tolerance, while six sag 0.0067 and do
  // not.
  const float tolerance = 0.005f;
  const MeshData fullSmall = MeshBuilder::Sphere(0.05f, Paint);
  const MeshData fullBig = MeshBuilder::Sphere(1.0f, Paint);
  // A radius of 0.05 scaled by 20 becomes 1.0, where 16 segments already sag by about 0.019, so
  // none can be spared. The full meshes are built before the scope opens to serve as references.
  const MeshData fullScaled =
      MeshBuilder::Cylinder(0.05f, 0.05f, 0.2f, Paint, 16, true, {{}, {}, {20, 1, 20}});
  {
    // The tolerance holds for every build made while this object lives, without being passed to
    // the builders.
    MeshBuilder::CurveTolerance scope(tolerance);
    const MeshData small = MeshBuilder::Sphere(0.05f, Paint);
    EXPECT_LT(MeshBuilder::TriangleCount(small), MeshBuilder::TriangleCount(fullSmall) / 2);
    ExpectWellFormed(small, "coarse sphere");
    EXPECT_GT(SignedVolume(small), 0.0f);
    // Every edge midpoint of a coarse cylinder's sides and caps lies within the tolerance of the true circle.
    const MeshData rod = MeshBuilder::Cylinder(0.05f, 0.05f, 0.3f, Paint);
    EXPECT_LT(MeshBuilder::TriangleCount(rod),
              MeshBuilder::TriangleCount(MeshBuilder::Cylinder(0.5f, 0.5f, 0.3f, Paint)));
    for (size_t t = 0; t + 2 < rod.indices.size(); t += 3) {
      for (int e = 0; e < 3; ++e) {
        Vec3 a = rod.vertices[rod.indices[t + e]].position;
        Vec3 b = rod.vertices[rod.indices[t + (e + 1) % 3]].position;
        Vec3 mid = (a + b) * 0.5f;
        const float ra = std::hypot(a.x, a.z), rb = std::hypot(b.x, b.z);
        if (ra < 0.049f || rb < 0.049f) continue;  // an edge to a cap's centre
        // Both ends are on the rim here, so the shortfall of the midpoint's radius is the sag.
        // Upright side edges give zero, and the extra 1% absorbs float rounding.
        EXPECT_LE(0.05f - std::hypot(mid.x, mid.z), tolerance * 1.01f);
      }
    }
    EXPECT_EQ(MeshBuilder::TriangleCount(MeshBuilder::Sphere(1.0f, Paint)),
              MeshBuilder::TriangleCount(fullBig));
    // The part's transform counts: a thin cylinder scaled up to a wide disc keeps its segments.
    EXPECT_EQ(MeshBuilder::TriangleCount(
                  MeshBuilder::Cylinder(0.05f, 0.05f, 0.2f, Paint, 16, true, {{}, {}, {20, 1, 20}})),
              MeshBuilder::TriangleCount(fullScaled));
    {
      // Zero lifts the limit inside the inner scope. When that scope ends, the outer 0.005 must be
      // back, not the unlimited default, which the next check shows by matching the coarse sphere.
      MeshBuilder::CurveTolerance none(0);
      EXPECT_EQ(MeshBuilder::TriangleCount(MeshBuilder::Sphere(0.05f, Paint)),
                MeshBuilder::TriangleCount(fullSmall));
    }
    EXPECT_EQ(MeshBuilder::TriangleCount(MeshBuilder::Sphere(0.05f, Paint)),
              MeshBuilder::TriangleCount(small));
  }
  EXPECT_EQ(MeshBuilder::TriangleCount(MeshBuilder::Sphere(0.05f, Paint)),
            MeshBuilder::TriangleCount(fullSmall));
}
