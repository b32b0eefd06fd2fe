// Projection maths of the camera; the renderer builds its matrices from the same conventions.
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace Ostrel::Engine {

namespace {
int g_width = 1080;
int g_height = 1920;
}  // namespace

void Camera::SetScreenSize(int width, int height) {
  g_width = width > 0 ? width : 1;
  g_height = height > 0 ? height : 1;
}
int Camera::ScreenWidth() { return g_width; }
int Camera::ScreenHeight() { return g_height; }

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  float aspect = float(g_width) / float(g_height);
  float nx = screen.x / g_width * 2.0f - 1.0f;
  float ny = screen.y / g_height * 2.0f - 1.0f;
  Vec3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect, ny * orthographicSize, screen.z};
  } else {
    float t = std::tan(fieldOfView * 0.5f * Deg2Rad);
    local = {nx * t * aspect * screen.z, ny * t * screen.z, screen.z};
  }
  const GameObject& o = Owner();
  return o.Position() + o.Rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const GameObject& o = Owner();
  Vec3 l = o.Rotation().Inverse() * (world - o.Position());
  float aspect = float(g_width) / float(g_height);
  float nx, ny;
  if (orthographic) {
    nx = l.x / (orthographicSize * aspect);
    ny = l.y / orthographicSize;
  } else {
    float t = std::tan(fieldOfView * 0.5f * Deg2Rad);
    float z = std::fabs(l.z) > 1e-6f ? l.z : 1e-6f;
    nx = l.x / (t * aspect * z);
    ny = l.y / (t * z);
  }
  return {(nx + 1.0f) * 0.5f * g_width, (ny + 1.0f) * 0.5f * g_height, l.z};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  const GameObject& o = Owner();
  if (orthographic) {
    Vec3 origin = ScreenToWorldPoint({screen.x, screen.y, nearClip});
    return {origin, (o.Rotation() * Vec3{0, 0, 1}).Normalized()};
  }
  Vec3 nearP = ScreenToWorldPoint({screen.x, screen.y, nearClip});
  return {nearP, (nearP - o.Position()).Normalized()};
}

}  // namespace Ostrel::Engine
