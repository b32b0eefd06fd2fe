// A label fixed to a point of the 3D scene (a tray's icon and counter): drawn over the scene at the point's
// screen position, so it stays crisp at any zoom.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Ostrel::Engine {

class WorldLabel : public Component {
 public:
  static constexpr ComponentKind Kind = ComponentKind::WorldLabel;
  using ListedAs = WorldLabel;

  std::string icon;        // item kind whose icon is shown; empty for none
  std::string text;        // e.g. "2/4"
  float worldSize = 1.0f;  // icon edge in world units at the label's point
  Color textColor{1, 1, 1, 1};
  Color background{0, 0, 0, 0};  // panel behind the icon; transparent for none
};

}  // namespace Ostrel::Engine
