// How colours look to players with the three kinds of dichromacy (Machado, Oliveira and Fernandes' matrices
// at full severity, applied in linear light) and how far apart two colours look (CIEDE2000), so that kinds
// told apart by colour stay apart for every player.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/Math.h"

namespace Ostrel::Trivane::Scene {

enum class Vision { Normal, Deuteranopia, Protanopia, Tritanopia };
inline constexpr std::array<Vision, 4> Visions = {Vision::Normal, Vision::Deuteranopia, Vision::Protanopia,
                                                  Vision::Tritanopia};
std::string_view VisionName(Vision vision);  // "normal", "deuteranopia", ...

// The colour (sRGB, 0..1) as that vision sees it; alpha is kept.
Engine::Color Simulate(Vision vision, Engine::Color srgb);
// The CIEDE2000 difference of two sRGB colours (about 2: just told apart; 10 and more: clearly different).
float DeltaE2000(Engine::Color a, Engine::Color b);

}  // namespace Ostrel::Trivane::Scene
