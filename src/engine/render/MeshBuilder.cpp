// Procedural primitives for item models: each builds its triangles around the origin, then applies a
// transform.
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace Ostrel::Engine {

namespace {

// Writes vertices and triangles into one mesh. Triangles are turned to agree with their vertex normals, so
// every builder gets the outward winding without bookkeeping; triangles that collapse (at poles and apexes)
// are dropped.
class Emitter {
 public:
  Emitter(MeshData& mesh, Color color) : mesh_(mesh), color_(color) {}

  // Accepts a normal of any length, since it is normalised here, and returns the index that
  // Triangle and Quad expect.
  uint32_t Vertex(Vec3 p, Vec3 n) {
    mesh_.vertices.push_back({p, n.Normalized(), color_});
    return static_cast<uint32_t>(mesh_.vertices.size() - 1);
  }

  // All three vertices must have been added already, because the test for the facing reads their
  // positions and normals.
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& va = mesh_.vertices[a];
    const auto& vb = mesh_.vertices[b];
    const auto& vc = mesh_.vertices[c];
    Vec3 face = (vb.position - va.position).Cross(vc.position - va.position);
    // The cross product is twice the triangle's area long, so this drops triangles with two equal
    // corners or three in a line, whose facing could not be told.
    if (face.Length() <= 1e-12f) return;
    // The normals decide which side is out: a face that points against their sum has two corners
    // swapped. A builder that passes an inward normal therefore also turns the triangle inward.
    if (face.Dot(va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }

  // a, b, c, d go round the quad.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Split along the diagonal from a to c. Where two neighbouring corners coincide, as at a pole,
    // one half vanishes and the other still covers the area.
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

 private:
  MeshData& mesh_;
  Color color_;
};

// Gives zero for a vector too short to have a direction, instead of dividing by almost nothing.
Vec2 Normalized2(Vec2 v) {
  float l = v.Length();
  return l > 1e-8f ? v * (1.0f / l) : Vec2{};
}

// Degrees between two unit vectors. Rounding can push their product slightly above 1, where acos
// would give NaN, hence the clamp.
float Angle2(Vec2 a, Vec2 b) {
  float d = std::clamp(a.x * b.x + a.y * b.y, -1.0f, 1.0f);
  return std::acos(d) * Rad2Deg;
}

// Lathe with optional exact normals per profile point ((radius, y) components); without them normals come
// from the profile's segments, averaged across joints gentler than the crease angle.
MeshData LatheImpl(const std::vector<Vec2>& profile, const std::vector<Vec2>& exactNormals, Color color,
                   int slices, float creaseDegrees, bool caps = true) {
  MeshData mesh;
  Emitter out(mesh, color);
  slices = std::max(slices, 3);
  const size_t n = profile.size();
  if (n < 2) return mesh;
  std::vector<Vec2> pts(profile);
  // The radius cannot go below the axis; a negative one would turn the surface inside out.
  for (auto& p : pts) p.x = std::max(p.x, 0.0f);

  std::vector<Vec2> segNormal(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) {
    Vec2 d = pts[i + 1] - pts[i];
    // The segment turned by a quarter: a wall going straight up, (0, 1), gets the normal (1, 0),
    // away from the axis. Profiles therefore run from bottom to top along the outside.
    segNormal[i] = Normalized2({d.y, -d.x});
  }
  // Segments without length have no normal. They are neither drawn nor averaged into a neighbour.
  auto segValid = [&](size_t i) { return (pts[i + 1] - pts[i]).Length() > 1e-7f; };
  const float cosCrease = std::cos(creaseDegrees * Deg2Rad);

  // Normal at profile point p as seen from segment s (p is s's start or end).
  auto pointNormal = [&](size_t s, size_t p) -> Vec2 {
    if (!exactNormals.empty()) return exactNormals[p];
    Vec2 nrm = segNormal[s];
    // For the first segment s - 1 wraps round to a huge number, which is why hasOther is tested
    // before other is used.
    size_t other = (p == s) ? s - 1 : s + 1;  // neighbouring segment sharing point p
    bool hasOther = (p == s) ? s > 0 : s + 1 < n - 1;
    // With a crease of 30 degrees, the 90 degrees between a cylinder's wall and its end stay a
    // hard edge, while a bend of 10 degrees is smoothed by giving both sides the same averaged
    // normal.
    if (hasOther && segValid(other) && Angle2(segNormal[other], nrm) < creaseDegrees)
      nrm = Normalized2(segNormal[other] + nrm);
    // On the axis all slices meet in one point. If the normal there is within the crease angle of
    // vertical it is made exactly vertical, so that a rounded tip shades evenly; a steep cone
    // keeps its slanted normals.
    if (pts[p].x < 1e-6f && std::fabs(nrm.y) > cosCrease) nrm = {0, nrm.y > 0 ? 1.0f : -1.0f};
    return nrm;
  };

  // Writes slices + 1 vertices and returns the first index. The extra one repeats the start, so
  // quads can use j + 1 without wrapping.
  auto ring = [&](Vec2 p, Vec2 nrm) {
    uint32_t first = 0;
    for (int j = 0; j <= slices; ++j) {
      // The modulo brings the last vertex back to angle 0 itself, so it matches the first exactly
      // and no crack opens at the seam.
      float a = 2.0f * Pi * static_cast<float>(j % slices) / static_cast<float>(slices);
      float c = std::cos(a), s = std::sin(a);
      uint32_t v = out.Vertex({p.x * c, p.y, p.x * s}, {nrm.x * c, nrm.y, nrm.x * s});
      if (j == 0) first = v;
    }
    return first;
  };

  for (size_t s = 0; s + 1 < n; ++s) {
    if (!segValid(s)) continue;
    // Each segment writes its own two rings, even where it joins the next. Only so can the same
    // profile point carry two different normals at a hard edge.
    uint32_t a = ring(pts[s], pointNormal(s, s));
    uint32_t b = ring(pts[s + 1], pointNormal(s, s + 1));
    for (int j = 0; j < slices; ++j) out.Quad(a + j, a + j + 1, b + j + 1, b + j);
  }

  // Closes an open end with a fan of its own vertices, whose normals point straight down or up. An
  // end that already lies on the axis needs none.
  auto cap = [&](Vec2 p, float ny) {
    if (p.x < 1e-6f) return;
    uint32_t centre = out.Vertex({0, p.y, 0}, {0, ny, 0});
    uint32_t r = ring(p, {0, ny});
    for (int j = 0; j < slices; ++j) out.Triangle(centre, r + j, r + j + 1);
  };
  // A profile that returns to its start (a ring-shaped cross-section) is already closed.
  if (caps && (pts.front() - pts.back()).Length() > 1e-6f) {
    // The first point is taken as the bottom and the last as the top, which again asks for
    // profiles that run upward.
    cap(pts.front(), -1.0f);
    cap(pts.back(), 1.0f);
  }
  return mesh;
}

// Held per thread, so a tolerance set while one thread builds a model does not reach models built
// on another.
thread_local float curveTolerance = 0;  // model units; 0 keeps the asked-for segment counts

// Absolute values, because a mirroring scale is negative; the largest axis is the one on which the
// corners of a coarse circle show most.
float LargestScale(const MeshTransform& xf) {
  return std::max({std::fabs(xf.scale.x), std::fabs(xf.scale.y), std::fabs(xf.scale.z)});
}

// Segments around a circle of that radius (model units, after the part's transform) that the curve tolerance
// allows, within [min(6, requested), requested].
int SegmentsFor(int requested, float radius) {
  if (curveTolerance <= 0 || radius <= 0) return requested;
  // A chord of n segments strays from its circle by radius * (1 - cos(Pi / n)), solved here for n.
  // Tolerance 0.01 at radius 1 gives Pi / acos(0.99) = 22.2, so 23 segments. The bound of 1 covers
  // circles smaller than the tolerance, for which the clamp below sets the count.
  const float ratio = std::min(curveTolerance / radius, 1.0f);
  const int needed = static_cast<int>(std::ceil(Pi / std::acos(1.0f - ratio)));
  // Never more than asked for: 32 requested become 23 in that example, 16 stay 16. A request below
  // 6, such as a four-sided shape, is kept as it is.
  return std::clamp(needed, std::min(6, requested), requested);
}

// Keeps stacks in proportion when the slices around were cut.
int ScaledStacks(int stacks, int slices, int requestedSlices) {
  if (slices >= requestedSlices) return stacks;
  // When 32 slices were cut to 16, 10 stacks become 5. Two is the least that still has a ring
  // between the poles.
  return std::max(2, static_cast<int>(std::lround(float(stacks) * float(slices) / float(requestedSlices))));
}

// The last step of the builders: applies the caller's transform to the mesh, which is taken by
// value and handed back.
MeshData Finish(MeshData mesh, const MeshTransform& xf) {
  MeshBuilder::Transform(mesh, xf.position, xf.rotation, xf.scale);
  return mesh;
}

}  // namespace

// Sets the tolerance for the builders called on this thread while the object lives, and keeps the
// former value, which the destructor restores. Scopes can be nested as long as they end in reverse
// order. A negative value counts as 0, which turns the reduction off.
MeshBuilder::CurveTolerance::CurveTolerance(float units) : previous_(curveTolerance) {
  curveTolerance = std::max(units, 0.0f);
}

MeshBuilder::CurveTolerance::~CurveTolerance() { curveTolerance = previous_; }

// Six separate faces of four vertices each: the corners are not shared, so every face keeps its
// own normal and the edges stay hard.
MeshData MeshBuilder::Box(Vec3 size, Color color, const MeshTransform& xf) {
  MeshData mesh;
  Emitter out(mesh, color);
  Vec3 h = size * 0.5f;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    for (float sign : {-1.0f, 1.0f}) {
      Vec3 nrm = axes[a] * sign;
      // The two axes that span the face, in cyclic order: for a = 1, the y faces, they are z and
      // x.
      Vec3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      Vec3 c = nrm.Scale(h);
      Vec3 du = u.Scale(h), dv = v.Scale(h);
      uint32_t i0 = out.Vertex(c - du - dv, nrm);
      uint32_t i1 = out.Vertex(c + du - dv, nrm);
      uint32_t i2 = out.Vertex(c + du + dv, nrm);
      uint32_t i3 = out.Vertex(c - du + dv, nrm);
      out.Quad(i0, i1, i2, i3);
    }
  }
  return Finish(std::move(mesh), xf);
}

// Lays a grid over each face of the full box and pulls every grid point onto the rounded surface,
// which is an inner box grown by the radius r in all directions.
MeshData MeshBuilder::RoundedBox(Vec3 size, float bevel, Color color, int bevelSegments,
                                 const MeshTransform& xf) {
  Vec3 h = size * 0.5f;
  // The bevel cannot exceed the smallest half extent: size (2, 1, 4) with bevel 0.8 gets r = 0.5.
  float r = std::min({bevel, h.x, h.y, h.z});
  if (r <= 1e-6f) return Box(size, color, xf);
  bevelSegments = std::clamp(bevelSegments, 1, 8);
  Vec3 inner = h - Vec3{r, r, r};

  // Coordinates along one face axis: the bevel band sampled at even angles, then the flat middle.
  auto samples = [&](float innerHalf) {
    std::vector<float> s;
    // Seen from the inner edge at distance r, an offset of r * tan(angle) lies at that angle, so
    // the arc is cut into equal steps. With 2 segments the offsets are r, 0.414 r and 0. If the
    // flat middle has no width, its two samples coincide and the Emitter drops the empty strip.
    for (int k = bevelSegments; k >= 0; --k)
      s.push_back(-innerHalf - r * std::tan(0.25f * Pi * static_cast<float>(k) / bevelSegments));
    for (int k = 0; k <= bevelSegments; ++k)
      s.push_back(innerHalf + r * std::tan(0.25f * Pi * static_cast<float>(k) / bevelSegments));
    return s;
  };

  MeshData mesh;
  Emitter out(mesh, color);
  const float hArr[3] = {h.x, h.y, h.z};
  const float iArr[3] = {inner.x, inner.y, inner.z};
  for (int a = 0; a < 3; ++a) {
    int ua = (a + 1) % 3, va = (a + 2) % 3;
    std::vector<float> su = samples(iArr[ua]);
    std::vector<float> sv = samples(iArr[va]);
    for (float sign : {-1.0f, 1.0f}) {
      uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
      for (float fu : su) {
        for (float fv : sv) {
          float p[3];
          p[a] = sign * hArr[a];
          p[ua] = fu;
          p[va] = fv;
          Vec3 cube{p[0], p[1], p[2]};
          // The nearest point of the inner box. The direction from it to the grid point is the
          // surface normal, and r along that direction is the surface. On the flat part this
          // returns the grid point itself; on an edge shared by two faces both reach the same
          // point and normal, so the bevel shades smoothly across the join.
          Vec3 in{std::clamp(cube.x, -inner.x, inner.x), std::clamp(cube.y, -inner.y, inner.y),
                  std::clamp(cube.z, -inner.z, inner.z)};
          Vec3 dir = (cube - in).Normalized();
          out.Vertex(in + dir * r, dir);
        }
      }
      const uint32_t cols = static_cast<uint32_t>(sv.size());
      for (uint32_t i = 0; i + 1 < su.size(); ++i)
        for (uint32_t j = 0; j + 1 < cols; ++j) {
          // Points of one su row follow each other, so the next row lies cols further on.
          uint32_t v00 = base + i * cols + j;
          out.Quad(v00, v00 + cols, v00 + cols + 1, v00 + 1);
        }
    }
  }
  return Finish(std::move(mesh), xf);
}

MeshData MeshBuilder::Sphere(float radius, Color color, int slices, int stacks, const MeshTransform& xf) {
  return Ellipsoid({radius, radius, radius}, color, slices, stacks, xf);
}

// Builds a unit sphere, stretches it by the radii and then applies the caller's transform. The
// segment counts must allow for both stretches, as the tolerance is measured on the finished part.
MeshData MeshBuilder::Ellipsoid(Vec3 radii, Color color, int slices, int stacks, const MeshTransform& xf) {
  const float scale = LargestScale(xf);
  // Only the x and z radii shape the rings around the axis.
  const int around = SegmentsFor(slices, std::max(radii.x, radii.z) * scale);
  // Stacks follow the largest radius, y included, so a tall thin ellipsoid keeps its smooth
  // outline although its rings have few slices. This needs the requested slices, which are
  // overwritten only afterwards.
  stacks = ScaledStacks(stacks, SegmentsFor(slices, std::max({radii.x, radii.y, radii.z}) * scale), slices);
  slices = around;
  stacks = std::max(stacks, 2);
  std::vector<Vec2> profile, normals;
  for (int i = 0; i <= stacks; ++i) {
    // Runs from the bottom pole to the top one: angle 0 gives (0, -1), Pi gives (0, 1). On a unit
    // sphere the point is also its normal.
    float a = Pi * static_cast<float>(i) / static_cast<float>(stacks);
    Vec2 nrm{std::sin(a), -std::cos(a)};
    profile.push_back(nrm);
    normals.push_back(nrm);
  }
  MeshData mesh = LatheImpl(profile, normals, color, slices, 0.0f);
  // Transform divides the normals by the radii, which makes them right for the stretched surface
  // too.
  Transform(mesh, {}, {}, radii);
  return Finish(std::move(mesh), xf);
}

// With caps the profile itself starts and ends on the axis, so the ends come out as ordinary
// segments and the lathe's own caps find nothing to close. Without caps that step is switched off,
// or the open tube would be closed again.
MeshData MeshBuilder::Cylinder(float bottomRadius, float topRadius, float height, Color color, int slices,
                               bool caps, const MeshTransform& xf) {
  float hh = height * 0.5f;
  std::vector<Vec2> profile;
  if (caps) profile.push_back({0, -hh});
  profile.push_back({bottomRadius, -hh});
  profile.push_back({topRadius, hh});
  if (caps) profile.push_back({0, hh});
  slices = SegmentsFor(slices, std::max(bottomRadius, topRadius) * LargestScale(xf));
  return Finish(LatheImpl(profile, {}, color, slices, 30.0f, caps), xf);
}

// With a top radius of 0 the cylinder's last two profile points coincide, and that empty segment
// is skipped.
MeshData MeshBuilder::Cone(float radius, float height, Color color, int slices, const MeshTransform& xf) {
  return Cylinder(radius, 0.0f, height, color, slices, true, xf);
}

MeshData MeshBuilder::Capsule(float radius, float height, Color color, int slices, int stacks,
                              const MeshTransform& xf) {
  const int around = SegmentsFor(slices, radius * LargestScale(xf));
  stacks = std::max(ScaledStacks(stacks, around, slices), 2);
  slices = around;
  // The height includes both domes: height 3 with radius 0.5 gives hc = 1, and the ends reach 1.5.
  // A height below twice the radius leaves a full sphere, which is then taller than asked.
  float hc = std::max(height * 0.5f - radius, 0.0f);
  std::vector<Vec2> profile, normals;
  for (int half = 0; half < 2; ++half) {
    float yc = half == 0 ? -hc : hc;
    for (int i = 0; i <= stacks; ++i) {
      // The first half covers 0 to 90 degrees, the second 90 to 180. The equator thus appears
      // twice, at -hc and at hc, and the segment between them is the straight wall; for a plain
      // sphere it has no length and is skipped.
      float a = 0.5f * Pi * (static_cast<float>(i) / static_cast<float>(stacks) + static_cast<float>(half));
      Vec2 nrm{std::sin(a), -std::cos(a)};
      profile.push_back({radius * nrm.x, yc + radius * nrm.y});
      normals.push_back(nrm);
    }
  }
  return Finish(LatheImpl(profile, normals, color, slices, 0.0f), xf);
}

MeshData MeshBuilder::Torus(float majorRadius, float minorRadius, Color color, int majorSegments,
                            int minorSegments, float arcDegrees, const MeshTransform& xf) {
  MeshData mesh;
  Emitter out(mesh, color);
  const float scale = LargestScale(xf);
  // The outer rim is the widest circle and sets the count around the ring; the tube's own radius
  // sets the other.
  majorSegments = std::max(SegmentsFor(majorSegments, (majorRadius + minorRadius) * scale), 3);
  minorSegments = std::max(SegmentsFor(minorSegments, minorRadius * scale), 3);
  float arc = std::clamp(arcDegrees, 1.0f, 360.0f) * Deg2Rad;
  bool closed = arcDegrees >= 360.0f;
  const int cols = minorSegments + 1;
  for (int i = 0; i <= majorSegments; ++i) {
    float u = arc * static_cast<float>(i) / static_cast<float>(majorSegments);
    // A full ring ends on the very angle it began with, so the seam matches without rounding gaps.
    if (closed && i == majorSegments) u = 0;
    float cu = std::cos(u), su = std::sin(u);
    for (int j = 0; j <= minorSegments; ++j) {
      float v = 2.0f * Pi * static_cast<float>(j % minorSegments) / static_cast<float>(minorSegments);
      float cv = std::cos(v), sv = std::sin(v);
      // Points from the centre of the tube to its surface, without the major radius.
      Vec3 nrm{cv * cu, sv, cv * su};
      out.Vertex(
          {(majorRadius + minorRadius * cv) * cu, minorRadius * sv, (majorRadius + minorRadius * cv) * su},
          nrm);
    }
  }
  for (int i = 0; i < majorSegments; ++i)
    for (int j = 0; j < minorSegments; ++j) {
      uint32_t a = static_cast<uint32_t>(i * cols + j);
      out.Quad(a, a + cols, a + cols + 1, a + 1);
    }
  // A partial arc leaves two open ends. Each gets a flat disc with vertices of its own, as the
  // tube's normals point sideways there.
  if (!closed) {
    for (int end = 0; end < 2; ++end) {
      float u = end == 0 ? 0.0f : arc;
      Vec3 tangent{-std::sin(u), 0, std::cos(u)};
      // The tangent points along the growing angle, so the start has to face against it and the
      // end along it.
      Vec3 nrm = end == 0 ? -tangent : tangent;
      Vec3 centre{majorRadius * std::cos(u), 0, majorRadius * std::sin(u)};
      uint32_t c = out.Vertex(centre, nrm);
      uint32_t first = 0;
      for (int j = 0; j <= minorSegments; ++j) {
        float v = 2.0f * Pi * static_cast<float>(j % minorSegments) / static_cast<float>(minorSegments);
        float cv = std::cos(v), sv = std::sin(v);
        uint32_t idx = out.Vertex({(majorRadius + minorRadius * cv) * std::cos(u), minorRadius * sv,
                                   (majorRadius + minorRadius * cv) * std::sin(u)},
                                  nrm);
        if (j == 0) first = idx;
      }
      for (int j = 0; j < minorSegments; ++j) out.Triangle(c, first + j, first + j + 1);
    }
  }
  return Finish(std::move(mesh), xf);
}

MeshData MeshBuilder::Lathe(const std::vector<Vec2>& profile, Color color, int slices, float creaseDegrees,
                            const MeshTransform& xf) {
  float widest = 0;
  for (Vec2 p : profile) widest = std::max(widest, p.x);
  // The widest circle needs the most segments, and all rings share one count so that neighbours
  // can be joined.
  slices = SegmentsFor(slices, widest * LargestScale(xf));
  return Finish(LatheImpl(profile, {}, color, slices, creaseDegrees), xf);
}

// Extrudes an outline in the x, z plane along y, centred on y = 0. The outline may run either way
// round.
MeshData MeshBuilder::Prism(const std::vector<Vec2>& outline, float height, Color color,
                            const MeshTransform& xf) {
  MeshData mesh;
  const size_t n = outline.size();
  if (n < 3) return mesh;
  Emitter out(mesh, color);
  float area2 = 0;
  Vec2 centroid;
  for (size_t i = 0; i < n; ++i) {
    const Vec2& p = outline[i];
    const Vec2& q = outline[(i + 1) % n];
    // Each term is a cross product of neighbouring corners; the sum is twice the area, with a sign
    // that tells the direction. The square (0,0), (1,0), (1,1), (0,1) sums to 2.
    area2 += p.x * q.y - q.x * p.y;
    centroid = centroid + p;
  }
  centroid = centroid * (1.0f / static_cast<float>(n));
  const float orient = area2 >= 0 ? 1.0f : -1.0f;
  const float hh = height * 0.5f;
  for (size_t i = 0; i < n; ++i) {
    const Vec2& p = outline[i];
    const Vec2& q = outline[(i + 1) % n];
    Vec2 d = q - p;
    // For that square the first edge is (1, 0) and gets (0, 0, -1), away from the inside. With the
    // corners in reverse order the edges run the other way, and orient puts the sign back.
    Vec3 nrm = Vec3{d.y, 0, -d.x} * orient;
    uint32_t a = out.Vertex({p.x, -hh, p.y}, nrm);
    uint32_t b = out.Vertex({q.x, -hh, q.y}, nrm);
    uint32_t c = out.Vertex({q.x, hh, q.y}, nrm);
    uint32_t e = out.Vertex({p.x, hh, p.y}, nrm);
    out.Quad(a, b, c, e);
  }
  for (float sign : {-1.0f, 1.0f}) {
    Vec3 nrm{0, sign, 0};
    // Both ends are fans round the average of the corners, so every corner must be visible from
    // that point, as it is in a convex outline.
    uint32_t c = out.Vertex({centroid.x, sign * hh, centroid.y}, nrm);
    uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (const Vec2& p : outline) out.Vertex({p.x, sign * hh, p.y}, nrm);
    for (uint32_t i = 0; i < n; ++i) out.Triangle(c, first + i, first + static_cast<uint32_t>((i + 1) % n));
  }
  return Finish(std::move(mesh), xf);
}

MeshData MeshBuilder::Wedge(Vec3 size, Color color, const MeshTransform& xf) {
  // A prism over the (y, z) triangle, extruded along y, then turned so that the extrusion runs along x.
  Vec3 h = size * 0.5f;
  // The corners are (y, z) pairs with the right angle at the bottom on the +z side, so the slope
  // rises towards +z.
  MeshData mesh = Prism({{-h.y, -h.z}, {-h.y, h.z}, {h.y, h.z}}, size.x, color);
  Transform(mesh, {}, Quat::AngleAxis(90.0f, {0, 0, 1}));
  return Finish(std::move(mesh), xf);
}

MeshData MeshBuilder::Sweep(const std::vector<Vec3>& path, const std::vector<float>& radii, Color color,
                            int sides, const MeshTransform& xf) {
  MeshData mesh;
  const size_t n = path.size();
  if (n < 2) return mesh;
  Emitter out(mesh, color);
  float widest = 0;
  for (float r : radii) widest = std::max(widest, r);
  sides = std::max(SegmentsFor(sides, (radii.empty() ? 0.05f : widest) * LargestScale(xf)), 3);
  // A list shorter than the path repeats its last radius; an empty list means 0.05 throughout.
  auto radius = [&](size_t i) { return radii.empty() ? 0.05f : radii[std::min(i, radii.size() - 1)]; };
  auto tangent = [&](size_t i) {
    // From the previous point to the next one, which halves the bend at inner points; at the ends
    // the missing neighbour is replaced by the point itself.
    Vec3 d = path[std::min(i + 1, n - 1)] - path[i > 0 ? i - 1 : 0];
    return d.Normalized();
  };
  // Frames carried along the path without twisting (each normal is the last one made perpendicular again).
  Vec3 t0 = tangent(0);
  // The seed must not run nearly along the path, because taking out the part along the path would
  // then leave almost nothing.
  Vec3 seed = std::fabs(t0.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  Vec3 nrm = (seed - t0 * seed.Dot(t0)).Normalized();
  std::vector<uint32_t> rings;
  for (size_t i = 0; i < n; ++i) {
    Vec3 t = tangent(i);
    nrm = (nrm - t * nrm.Dot(t)).Normalized();
    // If the path turns to run along the last normal, nothing is left of it, and the frame starts
    // anew from the seed.
    if (nrm.Length() < 0.5f) nrm = (seed - t * seed.Dot(t)).Normalized();
    Vec3 bin = t.Cross(nrm);
    size_t a = i > 0 ? i - 1 : 0, b = std::min(i + 1, n - 1);
    float len = (path[b] - path[a]).Length();
    // Change of radius per unit of length. A tube that widens by 0.1 over a length of 1 has its
    // normals tilted back by 0.1, as on a cone.
    float slope = len > 1e-7f ? (radius(b) - radius(a)) / len : 0.0f;
    uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (int j = 0; j <= sides; ++j) {
      float ang = 2.0f * Pi * static_cast<float>(j % sides) / static_cast<float>(sides);
      Vec3 radial = nrm * std::cos(ang) + bin * std::sin(ang);
      out.Vertex(path[i] + radial * radius(i), radial - t * slope);
    }
    rings.push_back(first);
  }
  for (size_t i = 0; i + 1 < n; ++i)
    for (int j = 0; j < sides; ++j) {
      uint32_t a = rings[i] + j, b = rings[i + 1] + j;
      out.Quad(a, a + 1, b + 1, b);
    }
  for (int end = 0; end < 2; ++end) {
    size_t i = end == 0 ? 0 : n - 1;
    // An end that narrows to a point is closed already.
    if (radius(i) <= 1e-6f) continue;
    Vec3 capNormal = end == 0 ? -tangent(i) : tangent(i);
    uint32_t c = out.Vertex(path[i], capNormal);
    uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    // The cap repeats the ring's positions with a flat normal. Vertex takes its position by value,
    // which matters here: the source lies in the same vector that may move when it grows.
    for (int j = 0; j <= sides; ++j) out.Vertex(mesh.vertices[rings[i] + j].position, capNormal);
    for (int j = 0; j < sides; ++j) out.Triangle(c, first + j, first + j + 1);
  }
  return Finish(std::move(mesh), xf);
}

// Joins two meshes by shifting the part's indices past the vertices already there: after 24
// vertices, its index 0 becomes 24. The part must not be the same object as into, since a vector
// cannot insert its own range.
void MeshBuilder::Append(MeshData& into, const MeshData& part) {
  const uint32_t base = static_cast<uint32_t>(into.vertices.size());
  into.vertices.insert(into.vertices.end(), part.vertices.begin(), part.vertices.end());
  into.indices.reserve(into.indices.size() + part.indices.size());
  for (uint32_t i : part.indices) into.indices.push_back(base + i);
}

// Scales, then rotates, then moves. Normals take the inverse scale, so that they stay at right
// angles to a surface stretched unevenly, and ignore the position.
void MeshBuilder::Transform(MeshData& mesh, Vec3 position, Quat rotation, Vec3 scale) {
  // A scale of 0 flattens the positions as asked, but its inverse would be infinite; a tiny value
  // with the same sign keeps the normals finite.
  auto safe = [](float s) { return std::fabs(s) < 1e-8f ? (s < 0 ? -1e-8f : 1e-8f) : s; };
  Vec3 inv{1.0f / safe(scale.x), 1.0f / safe(scale.y), 1.0f / safe(scale.z)};
  Quat q = rotation.Normalized();
  for (auto& v : mesh.vertices) {
    v.position = q * v.position.Scale(scale) + position;
    v.normal = (q * v.normal.Scale(inv)).Normalized();
  }
  // An odd number of negative factors mirrors the mesh and reverses its triangles: (-1, 1, 1)
  // needs the swap, (-1, -1, 1) does not.
  if (scale.x * scale.y * scale.z < 0)
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
      std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
}

// Moves the middle of the bounds to the origin and returns what was added: bounds from 0 to 2 give
// -1. Subtracting it recovers the old positions.
Vec3 MeshBuilder::Recenter(MeshData& mesh) {
  Vec3 lo, hi;
  mesh.Bounds(lo, hi);
  Vec3 offset = -(lo + hi) * 0.5f;
  for (auto& v : mesh.vertices) v.position += offset;
  return offset;
}

// Picks the vertex farthest along each of many directions, which always lies on the convex hull.
// The result is a subset of the mesh's vertices, at most maxPoints of them, and so fits inside the
// true hull.
std::vector<Vec3> MeshBuilder::ConvexHullPoints(const MeshData& mesh, int maxPoints) {
  std::vector<Vec3> points;
  if (mesh.vertices.empty() || maxPoints <= 0) return points;
  // Directions are tried in order, so a small limit is spent first on the six axes, then on the
  // eight corners and twelve edges of a cube.
  std::vector<Vec3> dirs = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int sx : {-1, 1})
    for (int sy : {-1, 1})
      for (int sz : {-1, 1}) dirs.push_back(Vec3(sx, sy, sz).Normalized());
  for (int a = 0; a < 3; ++a)
    for (int s1 : {-1, 1})
      for (int s2 : {-1, 1}) {
        // Axis a stays 0 and the other two take each pair of signs, which makes four edge
        // directions per axis.
        float c[3] = {0, 0, 0};
        c[(a + 1) % 3] = static_cast<float>(s1);
        c[(a + 2) % 3] = static_cast<float>(s2);
        dirs.push_back(Vec3(c[0], c[1], c[2]).Normalized());
      }
  // More directions spread evenly over the sphere (golden-angle spiral) for finer hulls.
  const int extra = 2 * maxPoints;
  for (int i = 0; i < extra; ++i) {
    // Heights at the middle of equal bands: four directions would get 0.75, 0.25, -0.25 and -0.75.
    // Equal bands cover equal areas of a sphere.
    float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(extra);
    float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    float a = 2.39996323f * static_cast<float>(i);
    dirs.push_back({r * std::cos(a), y, r * std::sin(a)});
  }
  for (const Vec3& d : dirs) {
    if (static_cast<int>(points.size()) >= maxPoints) break;
    Vec3 best = mesh.vertices[0].position;
    float bestDot = best.Dot(d);
    for (const auto& v : mesh.vertices) {
      float dot = v.position.Dot(d);
      if (dot > bestDot) {
        bestDot = dot;
        best = v.position;
      }
    }
    bool known = false;
    // Neighbouring directions often find the same vertex, and hard edges repeat positions; a box
    // yields its eight corners however many directions are tried.
    for (const Vec3& p : points) known = known || (p - best).Length() < 1e-5f;
    if (!known) points.push_back(best);
  }
  return points;
}

}  // namespace Ostrel::Engine
