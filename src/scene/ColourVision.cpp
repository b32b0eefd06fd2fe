// Dichromacy simulation and colour difference, from the published formulas.
#include "scene/ColourVision.h"

#include <algorithm>
#include <cmath>

namespace Ostrel::Trivane::Scene {

namespace {

// Colours come in as sRGB and are made linear before any mixing. Simulate multiplies them by the
// matrix of the vision and encodes the result again, while DeltaE2000 goes on through XYZ to Lab
// and measures there. The difference takes no account of a vision by itself: to compare two
// colours as a dichromat sees them, pass both through Simulate first. Nothing here keeps changing
// state, so calls may come in any order.
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float ToSrgb(float c) {
  // The matrices can push a channel out of range: pure green under protanopia gives a linear red
  // of 1.052583, which is cut to 1.
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

using Matrix = std::array<std::array<float, 3>, 3>;
const Matrix& MatrixOf(Vision vision) {
  // Each row of these matrices sums to 1 within rounding, so greys stay as they are.
  static const Matrix deutan{{{0.367322f, 0.860646f, -0.227968f},
                              {0.280085f, 0.672501f, 0.047413f},
                              {-0.011820f, 0.042940f, 0.968881f}}};
  static const Matrix protan{{{0.152286f, 1.052583f, -0.204868f},
                              {0.114503f, 0.786281f, 0.099216f},
                              {-0.003882f, -0.048116f, 1.051998f}}};
  static const Matrix tritan{{{1.255528f, -0.076749f, -0.178779f},
                              {-0.078411f, 0.930809f, 0.147602f},
                              {0.004733f, 0.691367f, 0.303900f}}};
  // Normal would fall through to the tritan matrix, so Simulate returns before asking.
  return vision == Vision::Deuteranopia ? deutan : vision == Vision::Protanopia ? protan : tritan;
}

struct Lab {
  float l, a, b;
};

Lab ToLab(Engine::Color c) {
  const float r = ToLinear(c.r), g = ToLinear(c.g), b = ToLinear(c.b);
  // sRGB's primaries to XYZ, relative to the D65 white.
  const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
  const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
  // The cube root is too steep near 0, so a straight line replaces it for small t; both give 6/29
  // where they meet.
  auto f = [](float t) { return t > 216.0f / 24389 ? std::cbrt(t) : (24389.0f / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

constexpr double Degrees = 180.0 / 3.14159265358979323846;

}  // namespace

std::string_view VisionName(Vision vision) {
  switch (vision) {
    case Vision::Normal:
      return "normal";
    case Vision::Deuteranopia:
      return "deuteranopia";
    case Vision::Protanopia:
      return "protanopia";
    case Vision::Tritanopia:
      return "tritanopia";
  }
  return "?";
}

Engine::Color Simulate(Vision vision, Engine::Color srgb) {
  if (vision == Vision::Normal) return srgb;
  const Matrix& m = MatrixOf(vision);
  const float in[3] = {ToLinear(srgb.r), ToLinear(srgb.g), ToLinear(srgb.b)};
  float out[3];
  for (int i = 0; i < 3; ++i) out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
  return {ToSrgb(out[0]), ToSrgb(out[1]), ToSrgb(out[2]), srgb.a};
}

float DeltaE2000(Engine::Color first, Engine::Color second) {
  // Sharma, Wu and Dalal's statement of the formula, step by step.
  const Lab p = ToLab(first), q = ToLab(second);
  const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cMean = (c1 + c2) / 2;
  const double c7 = std::pow(cMean, 7);
  const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
  const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
  const double cp1 = std::hypot(a1, double(p.b)), cp2 = std::hypot(a2, double(q.b));
  auto hue = [](double b, double a) {
    // A grey has no hue; 0 lets the mean hue below be a plain sum.
    if (a == 0 && b == 0) return 0.0;
    const double h = std::atan2(b, a) * Degrees;
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
  const double dL = q.l - p.l, dC = cp2 - cp1;
  double dh = 0;
  if (cp1 * cp2 != 0) {
    dh = h2 - h1;
    // Takes the short way round the circle: from 350 to 10 degrees is -340, which becomes 20.
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(dh / 2 / Degrees);
  const double lMean = (p.l + q.l) / 2, cpMean = (cp1 + cp2) / 2;
  double hMean = h1 + h2;
  // With a grey on either side the sum is already the other colour's hue, so it is not halved.
  // Otherwise hues of 350 and 10 average to 0, not 180.
  if (cp1 * cp2 != 0) {
    if (std::fabs(h1 - h2) <= 180)
      hMean /= 2;
    else
      hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos((hMean - 30) / Degrees) + 0.24 * std::cos(2 * hMean / Degrees) +
                   0.32 * std::cos((3 * hMean + 6) / Degrees) - 0.20 * std::cos((4 * hMean - 63) / Degrees);
  const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
  const double cp7 = std::pow(cpMean, 7);
  const double rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
  const double l50 = (lMean - 50) * (lMean - 50);
  // Lightness counts fully at a mean of 50 and less towards black or white, where sl reaches about
  // 1.75.
  const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50), sc = 1 + 0.045 * cpMean,
               sh = 1 + 0.015 * cpMean * t;
  // Ties chroma and hue differences together for saturated blues, fading as the mean hue leaves
  // 275 degrees.
  const double rt = -std::sin(2 * dTheta / Degrees) * rc;
  const double x = dL / sl, y = dC / sc, z = dH / sh;
  return float(std::sqrt(x * x + y * y + z * z + rt * y * z));
}

}  // namespace Ostrel::Trivane::Scene
