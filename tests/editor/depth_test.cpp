// The colour depth page: flattening alpha, the depth conversions and the finishing of each item.
#include <gtest/gtest.h>

#include "editor/depth.h"
#include "editor/preview.h"
#include "editor/size_page.h"
#include "helpers.h"

namespace quorlen {
namespace {

using test::MaskAt;
using test::Px;
using test::SetBgra;
using test::Solid;

// The six item texts are compared literally, padding included. DepthItemForFormat maps a known
// format to its item (Pf32 to 5, Pf1 to 0) and for PixelFormat::None returns the second argument
// unchanged, 2 here. In these cases the opacity controls show for a 32-bit bitmap with item 4, but
// not with item 5 and not for a 24-bit bitmap.
TEST(DepthItems, TextsAndFormatSelection) {
  EXPECT_EQ(kDepthItemTexts[0], "1 bit  ( 2    colors)");
  EXPECT_EQ(kDepthItemTexts[1], "4 bits ( 16   colors)");
  EXPECT_EQ(kDepthItemTexts[2], "8 bits ( 256  colors)");
  EXPECT_EQ(kDepthItemTexts[3], "16bits ( True colors)");
  EXPECT_EQ(kDepthItemTexts[4], "24bits ( True colors)");
  EXPECT_EQ(kDepthItemTexts[5], "32bits ( True colors)");
  EXPECT_EQ(DepthItemForFormat(PixelFormat::Pf32, 2), 5);
  EXPECT_EQ(DepthItemForFormat(PixelFormat::Pf1, 2), 0);
  EXPECT_EQ(DepthItemForFormat(PixelFormat::None, 2), 2);
  Bitmap x32(1, 1, PixelFormat::Pf32), x24(1, 1, PixelFormat::Pf24);
  EXPECT_TRUE(OpacityControlsVisible(x32, 4));
  EXPECT_FALSE(OpacityControlsVisible(x32, 5));
  EXPECT_FALSE(OpacityControlsVisible(x24, 4));
}

// A 32-bit row: alpha 128 colour (200, 100, 0) BGR, alpha 255 red, alpha 0 green, alpha 1 blue.
Bitmap AlphaRow() {
  Bitmap c(4, 1, PixelFormat::Pf32);
  // SetBgra takes blue, green, red, alpha in that order, so pixel 0 reads back as rgb(0, 100,
  // 200); the threshold -1 case expects exactly that.
  SetBgra(c, 0, 0, 200, 100, 0, 128);
  SetBgra(c, 1, 0, 0, 0, 255, 255);
  SetBgra(c, 2, 0, 0, 255, 0, 0);
  SetBgra(c, 3, 0, 255, 0, 0, 1);
  return c;
}

// A pixel turns transparent (mask 255) when its alpha is below the threshold. At 255 that is
// alphas 128, 0 and 1; at 128 only 0 and 1; at 1 only 0; at 0 none. A pixel that stays is blended
// over canvas 0xFFFFFF: green 100*128/255 + 127 = 177, red 0 + 127 = 127. A masked pixel becomes
// black.
TEST(FlattenAlpha, ThresholdDecidesWhatStaysAndBlendsOverTheCanvas) {
  struct Case {
    int threshold;
    std::uint8_t mask[4];
    Color colour0;
  } cases[] = {
      {255, {255, 0, 255, 255}, 0},
      {128, {0, 0, 255, 255}, rgb(127, 177, 227)},  // 227 = 200*128/255 + 255*127/255
      {1, {0, 0, 255, 0}, rgb(127, 177, 227)},
      {0, {0, 0, 0, 0}, rgb(127, 177, 227)},
      {-1, {0, 0, 0, 0}, rgb(0, 100, 200)},  // alpha dropped, colours untouched
  };
  for (const auto& c : cases) {
    const Bitmap in = AlphaRow();
    // Each case starts from a fresh copy and an all-zero mask, so no case sees another case's
    // result.
    Bitmap out = in;
    Bitmap mask = MakeMask(4, 1, 0);
    FlattenAlpha(out, in, c.threshold, mask, 0xFFFFFF);
    // The output is 24 bits for every threshold, including -1, which drops alpha without blending.
    EXPECT_EQ(out.bits(), 24);
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(MaskAt(mask, x, 0), c.mask[x]) << "threshold " << c.threshold << " x " << x;
    EXPECT_EQ(out.pixel(0, 0), c.colour0) << "threshold " << c.threshold;
    // c.mask[1] is 0 in every case, so this always expects red: alpha 255 is never below a
    // threshold here, and blending at full alpha leaves the colour as it was.
    EXPECT_EQ(out.pixel(1, 0), c.mask[1] ? 0u : rgb(255, 0, 0));
  }
  // Fully transparent pixel made opaque at threshold 0 takes the canvas colour.
  Bitmap out = AlphaRow();
  Bitmap mask = MakeMask(4, 1, 0);
  // Pixel 2 has alpha 0, so the blend adds nothing of its own colour and gives 255/255 of the
  // canvas, the canvas value exactly.
  FlattenAlpha(out, AlphaRow(), 0, mask, 0x102030);
  EXPECT_EQ(out.pixel(2, 0), 0x102030u);
}

// Pixel 8 is pure red. At two bytes per pixel it starts at byte 16. Red 255 fills the top five
// bits of the 16-bit value, 0xF800, which is stored low byte first as 0x00 then 0xF8.
TEST(DepthConversions, Rgb565AndMonochrome) {
  Bitmap in = Solid(9, 1, PixelFormat::Pf24, 0, 0, 0);
  SetBgra(in, 8, 0, 0, 0, 255);
  Bitmap out;
  ToRgb565(out, in);
  EXPECT_EQ(out.bits(), 16);
  EXPECT_EQ(out.scanLine(0)[16], 0x00);
  EXPECT_EQ(out.scanLine(0)[17], 0xF8);

  SetBgra(in, 3, 0, 1, 0, 0);  // any non-zero byte is white
  // out still holds the 16-bit result and comes back as 1 bit. Pixel 3 (blue 1) and pixel 8 (red)
  // turn white, and the all-black pixel 0 stays black.
  ToMonochrome(out, in);
  EXPECT_EQ(out.bits(), 1);
  EXPECT_EQ(out.pixel(3, 0), 0xFFFFFFu);
  EXPECT_EQ(out.pixel(8, 0), 0xFFFFFFu);
  EXPECT_EQ(out.pixel(0, 0), 0u);
}

// Mask byte 2 is set beforehand to match the alpha-0 pixel. For every item the mask comes back
// 8-bit and the width is unchanged. Item 5 is left out of the threshold checks because 32 bits
// keeps alpha, as the next test shows.
TEST(FinishDepth, EveryItemGivesItsFormatAndKeepsTransparencyBlack) {
  for (int item = 0; item <= 5; ++item) {
    Bitmap colour = AlphaRow();
    Bitmap mask = MakeMask(4, 1, 0);
    mask.scanLine(0)[2] = 255;
    FinishDepth(colour, mask, item, 255, 0xFFFFFF);
    EXPECT_EQ(colour.bits(), kDepthItemBits[item]) << item;
    EXPECT_EQ(mask.bits(), 8);
    EXPECT_EQ(colour.width(), 4);
    if (item < 5) {
      // With threshold 255, pixel 0's alpha 128 is below it, so pixel 0 is masked and blackened,
      // while the alpha-255 red pixel 1 stays visible.
      EXPECT_EQ(MaskAt(mask, 0, 0), 255) << item;  // alpha 128 < 255
      EXPECT_EQ(colour.pixel(0, 0), 0u) << item;
      EXPECT_EQ(MaskAt(mask, 1, 0), 0) << item;
    }
  }
  // 1 bit: every visible non-black pixel becomes white.
  Bitmap colour = AlphaRow();
  Bitmap mask = MakeMask(4, 1, 0);
  FinishDepth(colour, mask, 0, 255, 0xFFFFFF);
  EXPECT_EQ(colour.pixel(1, 0), 0xFFFFFFu);
}

// Item 5 on an image that is already 32-bit changes neither the colour nor the mask. A 24-bit
// image becomes 32-bit: alpha is 255 where the mask byte is 0 and 0 where it is 255. The colour
// bytes 1, 2, 3 in blue, green, red order read back as rgb(3, 2, 1).
TEST(FinishDepth, ThirtyTwoBitsKeepsAlphaOrTakesItFromTheMask) {
  Bitmap colour = AlphaRow();
  Bitmap mask = MakeMask(4, 1, 0);
  mask.scanLine(0)[2] = 255;
  const Bitmap c0 = colour, m0 = mask;
  FinishDepth(colour, mask, 5, 255, 0xFFFFFF);
  EXPECT_EQ(colour, c0);
  EXPECT_EQ(mask, m0);

  Bitmap c24 = Solid(3, 1, PixelFormat::Pf24, 1, 2, 3);
  Bitmap m24 = MakeMask(3, 1, 0);
  m24.scanLine(0)[1] = 255;
  FinishDepth(c24, m24, 5, 255, 0xFFFFFF);
  EXPECT_EQ(c24.bits(), 32);
  EXPECT_EQ(c24.alpha(0, 0), 255);
  EXPECT_EQ(c24.alpha(1, 0), 0);
  EXPECT_EQ(c24.pixel(2, 0), rgb(3, 2, 1));
}

// Threshold -1 masks nothing, not even the alpha-0 pixel 2, so all four mask bytes stay 0. Pixel 0
// keeps its unblended colour.
TEST(FinishDepth, WithoutThresholdA32BitImageBecomesOpaqueUnblended) {
  Bitmap colour = AlphaRow();
  Bitmap mask = MakeMask(4, 1, 0);
  FinishDepth(colour, mask, 4, -1, 0xFFFFFF);
  EXPECT_EQ(colour.pixel(0, 0), rgb(0, 100, 200));
  EXPECT_EQ(test::CountMask(mask, 0), 4);
}

TEST(DepthPreview, LeavesTheWorkingImagesAlone) {
  const Bitmap colour = AlphaRow();
  const Bitmap mask = MakeMask(4, 1, 0);
  // Each render gets c and m, which are compared with the untouched originals after every item, so
  // any conversion must happen on copies inside RenderDepthPreview.
  Bitmap c = colour, m = mask, preview;
  for (int item = 0; item <= 5; ++item) {
    RenderDepthPreview(c, m, item, 128, 0xFFFFFF, DefaultBackgroundTile(), preview);
    EXPECT_EQ(c, colour);
    EXPECT_EQ(m, mask);
  }
  // For this 4 x 1 image the preview comes out 256 pixels wide.
  EXPECT_EQ(preview.width(), 256);
}

}  // namespace
}  // namespace quorlen
