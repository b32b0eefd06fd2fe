// Generation-checked reference to a scene object: a handle to a destroyed object reads as empty.
#pragma once

#include <cstdint>
#include <functional>

namespace Ostrel::Engine {

struct ObjectHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live object

  constexpr bool IsNull() const { return generation == 0; }
  constexpr bool operator==(const ObjectHandle&) const = default;
  constexpr uint64_t Pack() const { return (uint64_t(index) << 32) | generation; }
  static constexpr ObjectHandle Unpack(uint64_t v) { return {uint32_t(v >> 32), uint32_t(v & 0xFFFFFFFFu)}; }
};

struct ObjectHandleHash {
  std::size_t operator()(ObjectHandle h) const { return std::hash<uint64_t>{}(h.Pack()); }
};

}  // namespace Ostrel::Engine
