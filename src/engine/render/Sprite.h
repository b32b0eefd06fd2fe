// A region of a texture shown by an image (icons of item kinds, button faces).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"

namespace Ostrel::Engine {

struct Sprite {
  std::string name;
  std::shared_ptr<const Texture> texture;  // nullptr: an icon the renderer makes from the mesh of that name
  Vec2 uvMin{0, 0}, uvMax{1, 1};
};

}  // namespace Ostrel::Engine
