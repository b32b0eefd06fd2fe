// View, projection and light matrices for the renderer, following the game's camera convention
// (l = inverse(rotation) * (w - position), l.x right, l.y up, l.z forward).
#pragma once

#include <cmath>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace Ostrel::Engine::Render {

// Rows of the view matrix are the camera's right, up and forward axes.
inline Mat4 BasisView(Vec3 right, Vec3 up, Vec3 forward, Vec3 origin) {
  Mat4 v;
  const Vec3 axes[3] = {right, up, forward};
  for (int r = 0; r < 3; ++r) {
    v.At(r, 0) = axes[r].x;
    v.At(r, 1) = axes[r].y;
    v.At(r, 2) = axes[r].z;
    v.At(r, 3) = -axes[r].Dot(origin);
  }
  return v;
}

inline Mat4 ViewMatrix(const CameraDesc& c) {
  Quat q = c.rotation.Normalized();
  return BasisView(q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1}, c.position);
}

// Box [minX,maxX] x [minY,maxY] x [near,far] of camera space to the GL clip cube. No axis flips: GL's
// normalised device space is left-handed like the world.
inline Mat4 OrthoBox(float minX, float maxX, float minY, float maxY, float nearZ, float farZ) {
  Mat4 p;
  p.At(0, 0) = 2.0f / (maxX - minX);
  p.At(0, 3) = -(maxX + minX) / (maxX - minX);
  p.At(1, 1) = 2.0f / (maxY - minY);
  p.At(1, 3) = -(maxY + minY) / (maxY - minY);
  p.At(2, 2) = 2.0f / (farZ - nearZ);
  p.At(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
  return p;
}

inline Mat4 ProjectionMatrix(const CameraDesc& c, float aspect) {
  if (c.orthographic) {
    float hh = c.orthoHalfHeight, hw = hh * aspect;
    return OrthoBox(-hw, hw, -hh, hh, c.nearZ, c.farZ);
  }
  float f = 1.0f / std::tan(c.fovYDegrees * Deg2Rad * 0.5f);
  Mat4 p;
  p.At(0, 0) = f / aspect;
  p.At(1, 1) = f;
  p.At(2, 2) = (c.farZ + c.nearZ) / (c.farZ - c.nearZ);
  p.At(2, 3) = -2.0f * c.farZ * c.nearZ / (c.farZ - c.nearZ);
  p.At(3, 2) = 1.0f;
  p.At(3, 3) = 0.0f;
  return p;
}

// Orthonormal light axes looking along dir. The right axis is as close to world x as the direction allows,
// so the shadow map's texel rows run along the edges of boxes laid out along x (trays, shelves) instead of
// stepping across them.
inline void LightAxes(Vec3 dir, Vec3& right, Vec3& up, Vec3& forward) {
  forward = dir.Normalized();
  if (forward.Length() < 0.5f) forward = {0, -1, 0};
  Vec3 hint = std::fabs(forward.x) > 0.99f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  right = (hint - forward * hint.Dot(forward)).Normalized();
  up = forward.Cross(right);
}

inline float Determinant3(const Mat4& m) {
  return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
         m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
         m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

}  // namespace Ostrel::Engine::Render
