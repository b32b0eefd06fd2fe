// Game time: counted in frames of a fixed delta when stepped, so replays are exact.
#pragma once

#include <cstdint>

namespace Ostrel::Engine {

struct Time {
  int64_t frameCount = 0;
  double time = 0;       // seconds of game time since start
  double frameTime = 0;  // seconds of every frame run, the held ones included
  float deltaTime = 1.0f / 60.0f;
  float fixedDeltaTime = 0.02f;
  int targetFrameRate = 60;
  int screenWidth = 1080;
  int screenHeight = 1920;
  float masterVolume = 1.0f;
  // The player asked for less motion: pops, swells and shakes give way to fades or are left out.
  bool reducedMotion = false;
};

}  // namespace Ostrel::Engine
