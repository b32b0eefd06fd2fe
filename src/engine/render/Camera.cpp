// Projection maths of the camera; the renderer builds its matrices from the same conventions.
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace Ostrel::Engine {

// Falls back to one pixel when there is no Time or its width is below 1, so the mappings can
// divide by the result.
int Camera::ScreenWidth() const {
  const Time* t = ServerOf<Camera>();
  return t ? std::max(1, t->screenWidth) : 1;
}
int Camera::ScreenHeight() const {
  const Time* t = ServerOf<Camera>();
  return t ? std::max(1, t->screenHeight) : 1;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const int width = ScreenWidth(), height = ScreenHeight();
  float aspect = float(width) / float(height);
  // Pixels become -1..1 across the view: at 1600x900 with orthographicSize 9, x = 1200 gives nx
  // 0.5 and a local x of 8.
  float nx = screen.x / width * 2.0f - 1.0f;
  float ny = screen.y / height * 2.0f - 1.0f;
  Vec3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect, ny * orthographicSize, screen.z};
  } else {
    float t = std::tan(fieldOfView * 0.5f * Deg2Rad);
    // The view widens with depth, so at screen.z = 0 every pixel lands on the camera's own
    // position.
    local = {nx * t * aspect * screen.z, ny * t * screen.z, screen.z};
  }
  const GameObject& o = Owner();
  return o.Position() + o.Rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const GameObject& o = Owner();
  Vec3 l = o.Rotation().Inverse() * (world - o.Position());
  const int width = ScreenWidth(), height = ScreenHeight();
  float aspect = float(width) / float(height);
  float nx, ny;
  if (orthographic) {
    nx = l.x / (orthographicSize * aspect);
    ny = l.y / orthographicSize;
  } else {
    float t = std::tan(fieldOfView * 0.5f * Deg2Rad);
    // Keeps the division finite in the camera's plane; negative depths keep their sign, so points
    // behind come out mirrored, and only the returned z tells them apart.
    float z = std::fabs(l.z) > 1e-6f ? l.z : 1e-6f;
    nx = l.x / (t * aspect * z);
    ny = l.y / (t * z);
  }
  return {(nx + 1.0f) * 0.5f * width, (ny + 1.0f) * 0.5f * height, l.z};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  const GameObject& o = Owner();
  if (orthographic) {
    Vec3 origin = ScreenToWorldPoint({screen.x, screen.y, nearClip});
    return {origin, (o.Rotation() * Vec3{0, 0, 1}).Normalized()};
  }
  Vec3 nearP = ScreenToWorldPoint({screen.x, screen.y, nearClip});
  // Perspective rays fan out from the camera's position, so nearClip must be above zero to give a
  // forward direction.
  return {nearP, (nearP - o.Position()).Normalized()};
}

}  // namespace Ostrel::Engine
