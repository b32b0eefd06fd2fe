// The playfield's physics layers: what a body is, for collision masks and the raycasts that pick items.
#pragma once

#include "engine/physics/PhysicsTypes.h"

namespace Ostrel::Trivane {

constexpr int LayerItems = 8;
constexpr int LayerTrays = 9;
constexpr int LayerFloor = 10;
constexpr int LayerWalls = 11;

}  // namespace Ostrel::Trivane
