// The playfield camera and its mappings between screen pixels (y from the bottom) and world points.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"

namespace Ostrel::Engine {

class Camera : public Component {
 public:
  static constexpr ComponentKind Kind = ComponentKind::Camera;
  using ListedAs = Camera;
  using Server = const Time;  // for the screen size

  bool orthographic = true;
  float orthographicSize = 9.0f;  // half the view height in world units
  float fieldOfView = 60.0f;      // vertical, degrees, for perspective
  float nearClip = 0.3f;
  float farClip = 100.0f;

  // screen.z is the distance in front of the camera's plane.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // Result z is the depth in front of the camera.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Ray ScreenPointToRay(Vec2 screen) const;

  // Screen size the mappings use: the runtime's notion of the screen, at least one pixel.
  int ScreenWidth() const;
  int ScreenHeight() const;
};

}  // namespace Ostrel::Engine
