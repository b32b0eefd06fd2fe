// The playfield's measures and colours, read from the assets folder's playfield file: the camera's distance,
// the walls, the floor, the tray row's shelf and the trays' colours.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace Ostrel::Trivane {

inline constexpr const char* PlayfieldFile = "playfield.json";

struct PlayfieldDimensions {
  float cameraDistance = 30.0f;  // from the camera to the floor point at the screen's centre
  float wallHeight = 10.0f;      // walls stand on the floor once fitted; the lid rests on their tops
  float wallStartY = 3.0f;       // the fitting raises every wall by 2
  float floorSize = 60.0f;
  float rowHeight = 0.2f;
  // How much deeper the row is than a tray: the drag area's near limit (half the row beyond its base point)
  // then lies over the middle of the trays, which stand from the base point one tray depth farther.
  float rowDepthBeyondTray = 1.0f;
  float rimThickness = 0.1f;
  float trayGap = 0.2f;             // between neighbouring trays
  float shelfMargin = 0.12f;        // of the shelf beyond the trays' far edge
  float floorRepeatsAcross = 3.0f;  // the floor's planks repeat this many times across the view
  // Blue plastic trays with a paler inside on a dark shelf; the far wall shows as a strip under the top bar.
  Engine::Color trayRim = Engine::Color::Hex(0x4A98E6);
  Engine::Color trayInside = Engine::Color::Hex(0x8DBDEB);
  Engine::Color trayLid = Engine::Color::Hex(0x3F86D6);
  Engine::Color trayLidTop = Engine::Color::Hex(0x79BCF5);
  Engine::Color shelf = Engine::Color::Hex(0x363D5C);
  Engine::Color shelfEdge = Engine::Color::Hex(0x59628C);
  Engine::Color wall = Engine::Color::Hex(0xC0915E);
};

// Reads the playfield file of the assets folder; every field is required. On a fault, false with one line
// naming the file and the field ("…/playfield.json: floorSize: -1 is out of range (…)"); out is untouched.
bool LoadPlayfieldDimensions(const std::string& assetsDir, PlayfieldDimensions& out, std::string& error);

}  // namespace Ostrel::Trivane
