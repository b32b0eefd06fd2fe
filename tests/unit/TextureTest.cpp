// Checks that a painted texture announces its size at once and paints its pixels once, on first request.
#include <gtest/gtest.h>

#include "engine/core/Resources.h"

namespace Ostrel::Engine {
namespace {

TEST(Texture, PaintedOnlyWhenItsPixelsAreFirstAskedFor) {
  int painted = 0;
  // The painter counts its calls. 24 bytes are 2 x 3 pixels of 4 bytes each, matching the
  // announced size.
  auto t = Texture::Painted("bg9", 2, 3, [&] {
    ++painted;
    return ImageData{"bg9", 2, 3, std::vector<uint8_t>(24, 7)};
  });
  EXPECT_EQ(t->name, "bg9");
  EXPECT_EQ(t->image.width, 2);
  EXPECT_EQ(t->image.height, 3);
  EXPECT_TRUE(t->image.rgba.empty());
  EXPECT_EQ(painted, 0);

  // Pixels are read through a const reference, so painting on demand must work there too; the
  // second read reuses the first result.
  const Texture& shown = *t;
  EXPECT_EQ(shown.Pixels().rgba, std::vector<uint8_t>(24, 7));
  EXPECT_EQ(shown.Pixels().rgba.size(), 24u);
  EXPECT_EQ(painted, 1);
}

TEST(Texture, PainterOfAnotherSizeLeavesTheAnnouncedSizeAndNoPixels) {
  // 256 bytes are correct for 8 x 8, so only the mismatch with the announced 4 x 4 makes the
  // result be dropped.
  auto t = Texture::Painted("x", 4, 4, [] { return ImageData{"x", 8, 8, std::vector<uint8_t>(256, 1)}; });
  const ImageData& image = t->Pixels();
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 4);
  EXPECT_TRUE(image.rgba.empty());
}

TEST(Texture, OneWithItsPixelsGivenIsLeftAsItIs) {
  Texture t;
  t.image = {"plain", 1, 1, {1, 2, 3, 4}};
  EXPECT_EQ(t.Pixels().rgba, (std::vector<uint8_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace Ostrel::Engine
