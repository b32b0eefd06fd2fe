// PCG32: small, fast and the same on every platform and standard library.
#include "engine/core/Random.h"

namespace Ostrel::Engine {

void Random::Seed(uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  NextU32();
  state_ += seed + 0x853c49e6748fea9bULL;
  NextU32();
}

uint32_t Random::NextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  uint32_t span = uint32_t(int64_t(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely.
  uint32_t limit = UINT32_MAX - UINT32_MAX % span;
  uint32_t r;
  do r = NextU32();
  while (r >= limit);
  return int(int64_t(minInclusive) + r % span);
}

float Random::Range(float minInclusive, float maxInclusive) {
  // 24 bits over [0, 2^24 - 1] so that both ends can come up.
  float t = float(NextU32() >> 8) / float((1u << 24) - 1);
  return minInclusive + (maxInclusive - minInclusive) * t;
}

}  // namespace Ostrel::Engine
