// The game's sound effects and background loop, synthesised in code as 16-bit stereo PCM.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Ostrel::Engine {

class AudioSynth {
 public:
  static constexpr int SampleRate = 44100;
  static constexpr int Channels = 2;  // samples are interleaved left, right

  // Names of every clip that Clip() knows, in a fixed order.
  static std::vector<std::string> ClipNames();
  // The clip of that name; empty for an unknown name. Same output on every call.
  static std::vector<int16_t> Clip(std::string_view name);
  // A calm background loop of 20 seconds whose end runs straight into its start.
  static std::vector<int16_t> MusicLoop();
};

}  // namespace Ostrel::Engine
