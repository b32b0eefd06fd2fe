// The booster kind a hint button stands for.
#pragma once

#include <cstdint>

namespace Ostrel::Trivane {

enum class Help_Type : int32_t { Gold = 0, Direction = 1, Magnet = 2, TimeFrezze = 3 };

}  // namespace Ostrel::Trivane
