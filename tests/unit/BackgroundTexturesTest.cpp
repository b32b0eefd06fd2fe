// Checks the procedural backgrounds tile, differ and repeat, and that thumbnails average the right pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/BackgroundTextures.h"

namespace Ostrel::Trivane {
namespace {

using Engine::ImageData;

// Judges the generated backgrounds, the app icon and the thumbnail scaler by measuring their
// pixels, with no stored reference pictures. The texture tests share one set, built on the first
// call here and kept for the rest of the run, while the repeat test builds a second set to compare
// with it. Seams are measured line by line through the two pixel helpers. The thumbnail tests
// mostly use tiny hand-made images whose averages can be worked out on paper.
const std::vector<ImageData>& Textures() {
  static const std::vector<ImageData> textures = MakeBackgroundTextures();
  return textures;
}

// Pixels are stored row by row, four bytes each: in a 512-wide image, x 1, y 2, channel 3 is byte
// (2 * 512 + 1) * 4 + 3 = 4103. The coordinates must lie inside the image, as the index is not
// checked.
int At(const ImageData& image, int x, int y, int channel) {
  return image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + channel];
}

// Mean absolute RGB difference between column (or row) a and b.
double LineDifference(const ImageData& image, bool columns, int a, int b) {
  // A column is walked down the height and a row across the width. Dividing by the length and
  // three channels gives levels from 0 to 255, whatever the image size.
  int length = columns ? image.height : image.width;
  double sum = 0;
  for (int i = 0; i < length; ++i)
    for (int c = 0; c < 3; ++c)
      sum += columns ? std::abs(At(image, a, i, c) - At(image, b, i, c))
                     : std::abs(At(image, i, a, c) - At(image, i, b, c));
  return sum / (length * 3.0);
}

TEST(BackgroundTextures, SixOpaqueSquaresNamedInOrder) {
  const auto& textures = Textures();
  ASSERT_EQ(textures.size(), 6u);
  for (size_t i = 0; i < textures.size(); ++i) {
    const ImageData& t = textures[i];
    EXPECT_EQ(t.name, "bg" + std::to_string(i + 1));
    EXPECT_EQ(t.width, 512);
    EXPECT_EQ(t.height, 512);
    ASSERT_EQ(t.rgba.size(), 512u * 512u * 4u);
    bool opaque = true;
    // Starting at 3 and stepping by 4 visits just the alpha bytes. One flag gathers the result, so
    // a bad texture reports once and not for each pixel.
    for (size_t p = 3; p < t.rgba.size(); p += 4) opaque = opaque && t.rgba[p] == 255;
    EXPECT_TRUE(opaque) << t.name;
  }
}

// Where the texture repeats, the last column meets the first: that join must look like any other
// neighbouring pair of columns, not like a cut.
TEST(BackgroundTextures, TileWithoutVisibleSeams) {
  for (const ImageData& t : Textures()) {
    SCOPED_TRACE(t.name);
    for (bool columns : {true, false}) {
      int n = columns ? t.width : t.height;
      double interior = 0;
      // The average over the n - 1 neighbouring pairs is the yardstick for the wrap-around pair,
      // so coarse and smooth textures are each held to their own standard.
      for (int i = 0; i + 1 < n; ++i) interior += LineDifference(t, columns, i, i + 1);
      interior /= n - 1;
      double seam = LineDifference(t, columns, n - 1, 0);
      // With an interior mean of 3 levels the seam may reach 7. The extra 1 leaves room for very
      // smooth textures, where twice the mean is close to nothing.
      EXPECT_LE(seam, 2.0 * interior + 1.0) << (columns ? "left/right" : "top/bottom");
    }
  }
}

TEST(BackgroundTextures, DistinctTexturedAndCalm) {
  const auto& textures = Textures();
  for (size_t a = 0; a < textures.size(); ++a) {
    const ImageData& t = textures[a];
    double mean[3] = {0, 0, 0}, saturation = 0;
    size_t pixels = t.rgba.size() / 4;
    for (size_t p = 0; p < pixels; ++p) {
      const uint8_t* px = &t.rgba[p * 4];
      int hi = std::max({px[0], px[1], px[2]}), lo = std::min({px[0], px[1], px[2]});
      // Saturation is (max - min) / max, so (200, 150, 100) counts as 0.5. Black counts as 0,
      // which also avoids dividing by zero.
      saturation += hi > 0 ? double(hi - lo) / hi : 0.0;
      for (int c = 0; c < 3; ++c) mean[c] += px[c];
    }
    // Items sit on top, so the surface stays muted.
    EXPECT_LT(saturation / pixels, 0.45) << t.name;
    double variance = 0;
    // This needs a second pass because the channel sums must be complete first. Each channel is
    // measured from its own mean, so a single flat tint gives 0 however colourful it is.
    for (size_t p = 0; p < pixels; ++p)
      for (int c = 0; c < 3; ++c) variance += std::pow(t.rgba[p * 4 + c] - mean[c] / pixels, 2);
    EXPECT_GT(std::sqrt(variance / (pixels * 3)), 2.0) << t.name << " is flat";

    for (size_t b = a + 1; b < textures.size(); ++b) {
      double diff = 0;
      // Alpha bytes are counted too, but add nothing when both images are opaque, so a limit of 8
      // asks for about 10.7 levels across red, green and blue. The indexing relies on equal image
      // sizes.
      for (size_t i = 0; i < t.rgba.size(); ++i) diff += std::abs(t.rgba[i] - textures[b].rgba[i]);
      EXPECT_GT(diff / t.rgba.size(), 8.0) << t.name << " vs " << textures[b].name;
    }
  }
}

TEST(BackgroundTextures, SamePixelsEveryTime) {
  std::vector<ImageData> again = MakeBackgroundTextures();
  ASSERT_EQ(again.size(), Textures().size());
  for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].rgba, Textures()[i].rgba) << again[i].name;
  EXPECT_EQ(MakeAppIcon(64).rgba, MakeAppIcon(64).rgba);
}

TEST(AppIcon, RoundedColourfulAndTransparentOutside) {
  for (int size : {48, 192}) {
    SCOPED_TRACE(size);
    ImageData icon = MakeAppIcon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    ASSERT_EQ(icon.rgba.size(), static_cast<size_t>(size) * size * 4);
    EXPECT_EQ(At(icon, 0, 0, 3), 0);  // rounded corners
    EXPECT_EQ(At(icon, size - 1, size - 1, 3), 0);
    EXPECT_EQ(At(icon, size / 2, size / 2, 3), 255);
    // Integer division puts this row at 4 for size 48 and at 19 for size 192.
    EXPECT_EQ(At(icon, size / 2, 2 * size / 20, 3), 255);  // the plate reaches near the edge
    int red = 0, yellow = 0, green = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        int r = At(icon, x, y, 0), g = At(icon, x, y, 1), b = At(icon, x, y, 2);
        // Each comparison adds 0 or 1. The three ranges cannot overlap, so no pixel is counted for
        // two colours.
        red += r > 200 && g < 120 && b < 120;
        yellow += r > 200 && g > 170 && b < 100;
        green += g > 150 && r < 130 && b < 140;
      }
    int area = size * size;
    EXPECT_GT(red, area / 100);
    EXPECT_GT(yellow, area / 100);
    EXPECT_GT(green, area / 100);
  }
  EXPECT_TRUE(MakeAppIcon(0).rgba.empty());
  EXPECT_EQ(MakeAppIcon(-3).width, 0);
}

ImageData Image(int w, int h, std::vector<uint8_t> rgba) { return {"test", w, h, std::move(rgba)}; }

TEST(BackgroundThumbnail, AveragesTheCoveredArea) {
  // Four 2x2 blocks onto four pixels; the right-hand blocks are checkered, so only a true mean matches.
  std::vector<uint8_t> px;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // The checker term belongs to the right-hand branch alone: the left blocks are flat 10 and
      // 30, while the right ones alternate 50/70 and 70/90.
      uint8_t v = static_cast<uint8_t>(x < 2 ? (y < 2 ? 10 : 30) : (y < 2 ? 50 : 70) + (x + y) % 2 * 20);
      px.insert(px.end(), {v, v, v, 255});
    }
  ImageData thumb = MakeBackgroundThumbnail(Image(4, 4, px), 2);
  ASSERT_EQ(thumb.width, 2);
  ASSERT_EQ(thumb.rgba.size(), 16u);
  EXPECT_EQ(thumb.name, "test");
  EXPECT_EQ(thumb.rgba[0], 10);
  EXPECT_EQ(thumb.rgba[4], 60);  // 50, 70, 70, 50
  EXPECT_EQ(thumb.rgba[8], 30);
  EXPECT_EQ(thumb.rgba[12], 80);  // 70, 90, 90, 70
  EXPECT_EQ(thumb.rgba[15], 255);

  // 3 pixels onto 2: the middle one is split half and half.
  ImageData row = Image(3, 3, {});
  // All three rows are the same, so the vertical split cannot change a value and the result shows
  // the horizontal weights alone.
  for (int y = 0; y < 3; ++y)
    for (int x : {0, 90, 180}) row.rgba.insert(row.rgba.end(), {uint8_t(x), 0, 0, 255});
  ImageData two = MakeBackgroundThumbnail(row, 2);
  EXPECT_EQ(two.rgba[0], 30);   // (0 + 0.5 * 90) / 1.5
  EXPECT_EQ(two.rgba[4], 150);  // (0.5 * 90 + 180) / 1.5
}

TEST(BackgroundThumbnail, TransparentPixelsDoNotTintTheEdge) {
  // Colour is weighted by alpha: (0 * 0 + 255 * 255) / 255 = 255, where a plain mean would give a
  // grey near 128. Alpha itself is averaged plainly, 127.5 rounding to 128.
  ImageData thumb = MakeBackgroundThumbnail(Image(2, 1, {0, 0, 0, 0, 255, 255, 255, 255}), 1);
  ASSERT_EQ(thumb.rgba.size(), 4u);
  EXPECT_EQ(thumb.rgba[0], 255);
  EXPECT_EQ(thumb.rgba[3], 128);
}

TEST(BackgroundThumbnail, BadInputGivesAnEmptyImage) {
  EXPECT_TRUE(MakeBackgroundThumbnail(Image(0, 0, {}), 8).rgba.empty());
  // 64 bytes is the right length for 4x4, so the zero target size is the only thing wrong here.
  EXPECT_TRUE(MakeBackgroundThumbnail(Image(4, 4, std::vector<uint8_t>(64, 9)), 0).rgba.empty());
  EXPECT_TRUE(
      MakeBackgroundThumbnail(Image(4, 4, std::vector<uint8_t>(10, 9)), 2).rgba.empty());  // short buffer
  ImageData real = MakeBackgroundThumbnail(Textures()[0], 128);
  EXPECT_EQ(real.width, 128);
  EXPECT_EQ(real.name, "bg1");
}

}  // namespace
}  // namespace Ostrel::Trivane
