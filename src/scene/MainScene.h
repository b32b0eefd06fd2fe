// The one scene of the game: managers, playfield, canvas and screens, and the assets they load by path.
#pragma once

#include <string>

#include "engine/Runtime.h"

namespace Ostrel::Trivane::Scene {

// Registers the assets, reading the content files from the runtime's assets folder, and builds every object,
// then wakes the managers in a fixed order; false with one line naming a file that is missing or damaged.
bool BuildMainScene(Engine::Runtime& rt, std::string& error);
// The pause button's action, for the window's Escape key.
void RequestPause(Engine::Runtime& rt);

}  // namespace Ostrel::Trivane::Scene
