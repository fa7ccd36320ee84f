/*
 * Checks that the halftone and standard 16-colour palettes map each entry back to its own index.
 * It also checks that the fast nearest-colour lookups agree with a full search over a sampled
 * colour cube, and that format changes pick those nearest colours.
 */
#include "platform/palette.h"

#include <gtest/gtest.h>

#include "platform/bitmap.h"

namespace quorlen {
namespace {

TEST(Palettes, EveryEntryMapsToItselfAndLookupsMatchASearch) {
  const auto& ht = halftonePalette();
  ASSERT_EQ(ht.size(), 256u);
  EXPECT_EQ(ht[0], (PaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(ht[255], (PaletteEntry{255, 255, 255, 0}));
  // Each entry must map to its own index, so no entry repeats an earlier one.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(nearestHalftone(ht[i].r, ht[i].g, ht[i].b), i);
  const auto& s16 = standard16Palette();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(nearestStandard16(s16[i].r, s16[i].g, s16[i].b), i);
  // Steps of 7, 11 and 13 sample the colour cube without lining up with the palette levels.
  for (int r = 0; r < 256; r += 7)
    for (int g = 0; g < 256; g += 11)
      for (int b = 0; b < 256; b += 13) {
        ASSERT_EQ(nearestHalftone(r, g, b), nearestInPalette(ht, r, g, b))
            << r << "," << g << "," << b;
        ASSERT_EQ(nearestStandard16(r, g, b), nearestInPalette(s16, r, g, b));
      }
}

TEST(Palettes, FormatChangesConvertToTheNearestColour) {
  Bitmap bm(3, 1, PixelFormat::Pf24);
  bm.setPixel(0, 0, rgb(250, 10, 10));
  bm.setPixel(1, 0, rgb(120, 120, 130));
  bm.setPixel(2, 0, rgb(200, 200, 200));
  Bitmap four = bm;
  four.setFormat(PixelFormat::Pf4);
  EXPECT_EQ(four.pixel(0, 0), rgb(255, 0, 0));
  EXPECT_EQ(four.pixel(1, 0), rgb(128, 128, 128));
  EXPECT_EQ(four.pixel(2, 0), rgb(192, 192, 192));
  Bitmap one = bm;
  one.setFormat(PixelFormat::Pf1);
  // At 1 bit, the mostly dark red falls to black and the light grey rises to white.
  EXPECT_EQ(one.pixel(0, 0), 0u);
  EXPECT_EQ(one.pixel(2, 0), rgb(255, 255, 255));
  Bitmap eight = bm;
  eight.setFormat(PixelFormat::Pf8);
  EXPECT_EQ(eight.scanLine(0)[0], nearestHalftone(250, 10, 10));
  EXPECT_EQ(eight.pixel(0, 0), rgb(255, 0, 0));
}

}  // namespace
}  // namespace quorlen
