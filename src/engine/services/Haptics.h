// Short vibrations of the device in the player's hand, where it has a motor the game may reach.
#pragma once

#include <memory>
#include <span>
#include <vector>

namespace Ostrel::Engine {

class Runtime;

class IHaptics {
 public:
  virtual ~IHaptics() = default;
  // Milliseconds on, off, on, ...: a pattern starts with a pulse. Nothing happens where nothing can vibrate.
  virtual void Vibrate(std::span<const int> pattern) = 0;
};

// The device's own motor: a phone's browser vibrates (once the player has touched the page); a desktop has
// none, and nothing happens.
class DeviceHaptics : public IHaptics {
 public:
  void Vibrate(std::span<const int> pattern) override;
};

// Keeps every pattern asked for, for checks; bounded so that a long run does not grow it.
class RecordingHaptics : public IHaptics {
 public:
  void Vibrate(std::span<const int> pattern) override {
    if (patterns.size() < 4096) patterns.emplace_back(pattern.begin(), pattern.end());
  }
  std::vector<std::vector<int>> patterns;
};

}  // namespace Ostrel::Engine
