// Procedural primitives (boxes, spheres, cylinders, tori, lathes, prisms) that item models are assembled
// from.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"

namespace Ostrel::Engine {

// Placement of a primitive in its model: scaled first, then rotated, then moved.
struct MeshTransform {
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
};

// Every builder makes a closed primitive centred on the origin (unless noted), paints it one colour and then
// applies the transform. Round primitives stand along the y axis. Triangles are wound so that
// (b - a) x (c - a) points out of the surface; curved surfaces are smooth-shaded, edges sharper than the
// crease angle get separate normals.
class MeshBuilder {
 public:
  // While one is alive, round primitives use only as many segments as keep their outline within `units`
  // (model units) of the true curve: never more than asked for, never fewer than six around. For models that
  // are only ever seen small, where the segments a big part needs would be wasted on a small one.
  class CurveTolerance {
   public:
    explicit CurveTolerance(float units);
    ~CurveTolerance();
    CurveTolerance(const CurveTolerance&) = delete;
    CurveTolerance& operator=(const CurveTolerance&) = delete;

   private:
    float previous_;
  };

  static MeshData Box(Vec3 size, Color color, const MeshTransform& xf = {});
  // A box whose edges and corners are rounded with the given radius (clamped to half the smallest side).
  static MeshData RoundedBox(Vec3 size, float bevel, Color color, int bevelSegments = 2,
                             const MeshTransform& xf = {});
  static MeshData Sphere(float radius, Color color, int slices = 16, int stacks = 10,
                         const MeshTransform& xf = {});
  static MeshData Ellipsoid(Vec3 radii, Color color, int slices = 16, int stacks = 10,
                            const MeshTransform& xf = {});
  // Frustum from y = -height/2 (bottom radius) to +height/2 (top radius); a zero radius makes a point.
  static MeshData Cylinder(float bottomRadius, float topRadius, float height, Color color, int slices = 16,
                           bool caps = true, const MeshTransform& xf = {});
  static MeshData Cone(float radius, float height, Color color, int slices = 16,
                       const MeshTransform& xf = {});
  // Total height includes both hemispherical caps; it is raised to 2 * radius when shorter.
  static MeshData Capsule(float radius, float height, Color color, int slices = 16, int stacks = 8,
                          const MeshTransform& xf = {});
  // Ring in the xz plane around the y axis; arcDegrees below 360 makes an open arc from +x towards +z,
  // with flat ends.
  static MeshData Torus(float majorRadius, float minorRadius, Color color, int majorSegments = 24,
                        int minorSegments = 10, float arcDegrees = 360.0f, const MeshTransform& xf = {});
  // Solid of revolution about the y axis. The profile is (radius, y) points, walking the cross-section's
  // outline anticlockwise (r to the right, y up), e.g. from the bottom of the axis outwards, up and back
  // in. Open ends away from the axis get flat caps unless the profile returns to its first point.
  static MeshData Lathe(const std::vector<Vec2>& profile, Color color, int slices = 16,
                        float creaseDegrees = 40.0f, const MeshTransform& xf = {});
  // Polygon outline in the xz plane, given as (x, z), extruded along y over the height. The caps are fanned
  // from the centroid, so the outline must be star-shaped around it (convex, stars, crescents do not).
  static MeshData Prism(const std::vector<Vec2>& outline, float height, Color color,
                        const MeshTransform& xf = {});
  // Tube along a path of points with a radius at each (the last radius repeats when fewer are given);
  // ends with a radius above zero are capped flat.
  static MeshData Sweep(const std::vector<Vec3>& path, const std::vector<float>& radii, Color color,
                        int sides = 10, const MeshTransform& xf = {});
  // Ramp: full-size bottom and back (+z) faces, the slope running from the front bottom edge up to the back.
  static MeshData Wedge(Vec3 size, Color color, const MeshTransform& xf = {});

  // Adds part's vertices and triangles to into.
  static void Append(MeshData& into, const MeshData& part);
  // Scales, rotates and moves every vertex; normals follow the inverse transpose and winding is kept
  // outward when the scale mirrors.
  static void Transform(MeshData& mesh, Vec3 position, Quat rotation = {}, Vec3 scale = {1, 1, 1});
  // Moves the mesh so its bounds are centred on the origin; returns the offset that was added.
  static Vec3 Recenter(MeshData& mesh);
  // At most maxPoints distinct vertices that are extreme along a fixed set of directions (the six axes
  // first, so the points span the mesh bounds exactly): a light point cloud for a convex-hull collider.
  static std::vector<Vec3> ConvexHullPoints(const MeshData& mesh, int maxPoints = 32);
  static int TriangleCount(const MeshData& mesh) { return static_cast<int>(mesh.indices.size() / 3); }
};

}  // namespace Ostrel::Engine
