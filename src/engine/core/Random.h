// The one seeded random generator of the game: integer draws exclude the upper bound, real draws include
// both.
#pragma once

#include <cstdint>

namespace Ostrel::Engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Real in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  float Value() { return Range(0.0f, 1.0f); }
  uint64_t SeedValue() const { return seed_; }

 private:
  uint64_t state_ = 0;
  uint64_t seed_ = 0;
};

}  // namespace Ostrel::Engine
