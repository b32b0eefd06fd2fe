// The pictures the screens draw with: icon masks painted from distance fields and the store's status plates.
// Colours, fonts and every layout are data (assets/screens).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"

namespace Ostrel::Trivane::Scene::Look {

using Engine::Color;

enum class Icon {
  Pause,
  Play,
  Shop,
  Home,
  Music,
  Vibration,
  Close,
  Hand,
  Snowflake,
  Magnet,
  Video,
  Clock,
  Lock,
  Ring,
  Globe,
  Motion,
  Tick,
  Disc,
};

// White masks on transparent, tinted by the image colour; painted once per runtime and kept in its resources
// under "UI/Icons/<name>".
Engine::Sprite IconSprite(Engine::World& w, Icon icon);
// Status plates of the store entries, "UI/Plates/<name>".
Engine::Sprite PlateSprite(Engine::World& w, const std::string& name, Color top, Color bottom);
// Paints an icon mask of size x size pixels (exposed for tests).
Engine::ImageData PaintIcon(Icon icon, int size);
// Every icon with the name layout files know it by.
const std::vector<std::pair<std::string, Icon>>& IconNames();

}  // namespace Ostrel::Trivane::Scene::Look
