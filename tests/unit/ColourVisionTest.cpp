// Colour-vision checks: the simulation and the colour difference against published figures, and the item
// kinds: two kinds of about the same size and build that normal vision tells apart by colour must stay apart
// under each dichromacy, so no player mixes them up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "SourceAssets.h"
#include "scene/ColourVision.h"

namespace Ostrel::Trivane::Scene {
namespace {

using Engine::Color;

Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

TEST(ColourVision, SimulationAndDifferenceMatchKnownFigures) {
  // The tray's accept green as a deuteranope sees it (the figure the simulation is known by).
  const Color seen = Simulate(Vision::Deuteranopia, Rgb(56, 255, 115));
  EXPECT_NEAR(seen.r * 255, 236, 2);
  EXPECT_NEAR(seen.g * 255, 217, 2);
  EXPECT_NEAR(seen.b * 255, 126, 2);
  // Greys stay grey under every simulation: the matrices keep white white.
  for (Vision v : Visions) {
    const Color grey = Simulate(v, Rgb(128, 128, 128));
    EXPECT_NEAR(grey.r, grey.g, 0.01f) << VisionName(v);
    EXPECT_NEAR(grey.g, grey.b, 0.01f) << VisionName(v);
  }
  EXPECT_NEAR(DeltaE2000(Rgb(255, 255, 255), Rgb(0, 0, 0)), 100.0f, 0.5f);
  EXPECT_EQ(DeltaE2000(Rgb(200, 30, 40), Rgb(200, 30, 40)), 0.0f);
  EXPECT_NEAR(DeltaE2000(Rgb(200, 30, 40), Rgb(40, 30, 200)), DeltaE2000(Rgb(40, 30, 200), Rgb(200, 30, 40)),
              1e-4f);
  // Red and green, far apart to normal vision, nearly meet for a protanope.
  EXPECT_GT(DeltaE2000(Rgb(232, 69, 60), Rgb(93, 187, 74)), 40.0f);
  EXPECT_LT(DeltaE2000(Simulate(Vision::Protanopia, Rgb(232, 69, 60)),
                       Simulate(Vision::Protanopia, Rgb(93, 187, 74))),
            DeltaE2000(Rgb(232, 69, 60), Rgb(93, 187, 74)) / 2);
}

// A kind's build, whichever way up it lies: its bounds' edges from the longest to the shortest, and how much
// of that box it fills (a ball about half, a die all of it, a pencil or a wrench little).
struct Build {
  std::array<float, 3> edges;
  float fill;
};

Build BuildOf(const ItemKind& kind) {
  Engine::Vec3 lo, hi;
  kind.mesh.Bounds(lo, hi);
  Build build{{hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}, 0};
  // The volume the closed parts enclose, a sum of signed tetrahedra (parts that overlap count twice).
  double volume = 0;
  const auto& vs = kind.mesh.vertices;
  const auto& ix = kind.mesh.indices;
  for (std::size_t t = 0; t + 2 < ix.size(); t += 3) {
    const Engine::Vec3 a = vs[ix[t]].position, b = vs[ix[t + 1]].position, c = vs[ix[t + 2]].position;
    volume += (double(a.x) * (b.y * c.z - b.z * c.y) - double(a.y) * (b.x * c.z - b.z * c.x) +
               double(a.z) * (b.x * c.y - b.y * c.x)) /
              6;
  }
  build.fill = float(std::fabs(volume) / (double(build.edges[0]) * build.edges[1] * build.edges[2]));
  std::sort(build.edges.begin(), build.edges.end(), std::greater<>());
  return build;
}

bool AlikeInBuild(const Build& a, const Build& b) {
  constexpr float Ratio = 1.25f;  // edges within this ratio of each other, and
  constexpr float Fill = 0.18f;   // fills this close: the same build at a glance
  for (int i = 0; i < 3; ++i)
    if (std::max(a.edges[i], b.edges[i]) > Ratio * std::min(a.edges[i], b.edges[i])) return false;
  return std::fabs(a.fill - b.fill) <= Fill;
}

TEST(ColourVision, KindsToldApartByColourStayApartUnderEveryDichromacy) {
  // Told apart by colour: at least this far apart to normal vision; and under a simulation they must keep
  // at least the smaller distance, what is still plainly two colours at a glance.
  constexpr float ApartByColour = 20.0f, StillApart = 8.0f;
  const ItemKinds& kinds = *Ostrel::Testing::SourceItemKinds();
  int pairs = 0;
  for (std::size_t i = 0; i < kinds.size(); ++i)
    for (std::size_t j = i + 1; j < kinds.size(); ++j) {
      const ItemKind &a = kinds[i], &b = kinds[j];
      if (!AlikeInBuild(BuildOf(a), BuildOf(b)) || DeltaE2000(a.mainColor, b.mainColor) < ApartByColour)
        continue;
      ++pairs;
      for (Vision v : Visions) {
        const float d = DeltaE2000(Simulate(v, a.mainColor), Simulate(v, b.mainColor));
        EXPECT_GE(d, StillApart) << a.name << " and " << b.name << " under " << VisionName(v) << ": " << d;
      }
    }
  EXPECT_GT(pairs, 0) << "no pair of kinds is alike in build: the check looks at nothing";
}

}  // namespace
}  // namespace Ostrel::Trivane::Scene
