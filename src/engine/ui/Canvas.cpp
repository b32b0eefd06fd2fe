// Canvas scaling: pixels per canvas unit from the screen and the reference resolution.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"

namespace Ostrel::Engine {

float Canvas::ScaleFactorFor(Vec2 screen, Vec2 reference, float match) {
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
  // Blending in log space makes a screen twice as wide and half as tall come out at the reference scale.
  float m = std::clamp(match, 0.0f, 1.0f);
  float logW = std::log2(screen.x / reference.x), logH = std::log2(screen.y / reference.y);
  return std::exp2(logW + (logH - logW) * m);
}

Vec2 Canvas::ScreenSize(const Runtime& runtime) {
  const Time& t = runtime.AppClock();
  return {float(std::max(1, t.screenWidth)), float(std::max(1, t.screenHeight))};
}

float Canvas::ScaleFactor() const {
  if (scaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
  const Vec2 screen = ScreenSize(GetRuntime());
  const float f = ScaleFactorFor(screen, referenceResolution, matchWidthOrHeight);
  return minHeightUnits > 0 ? std::min(f, screen.y / minHeightUnits) : f;
}

Vec2 Canvas::Size() const {
  Vec2 s = ScreenSize(GetRuntime());
  float f = ScaleFactor();
  return {s.x / f, s.y / f};
}

}  // namespace Ostrel::Engine
