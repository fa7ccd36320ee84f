/*
 * Checks how Icon::create turns a mask of any format into 1-bit transparency and how drawIcon
 * paints an icon onto a target. Without alpha, drawing ANDs the target with the mask and then XORs
 * in the colour. Any nonzero alpha switches drawing to blending instead. A monochrome icon carries
 * its AND and XOR halves in one mask of double height. Drawing also enlarges by blocks, shrinks by
 * sampling, and honours a clip rectangle.
 */
#include "platform/icon.h"

#include <gtest/gtest.h>

namespace quorlen {
namespace {

// Builds an 8-bit mask with every byte set to v. For example, 255 gives a fully transparent mask
// and 0 gives a fully opaque one.
Bitmap mask8(int w, int h, std::uint8_t v) {
  Bitmap m(w, h, PixelFormat::Pf8);
  m.fillBytes(v);
  return m;
}

TEST(IconCreate, OnlyPureWhiteMaskPixelsBecomeTransparentBits) {
  Bitmap colour(3, 1, PixelFormat::Pf24);
  Bitmap m = mask8(3, 1, 255);
  m.scanLine(0)[1] = 254;  // a light grey of the halftone ramp, not white
  m.scanLine(0)[2] = 0;
  auto icon = Icon::create(colour, m);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->mask().format(), PixelFormat::Pf1);
  EXPECT_TRUE(icon->maskBit(0, 0));
  EXPECT_FALSE(icon->maskBit(1, 0));
  EXPECT_FALSE(icon->maskBit(2, 0));
  EXPECT_EQ(icon->colour(), colour) << "the colour image is kept as it is";

  Bitmap white24(3, 1, PixelFormat::Pf24);
  white24.fillBytes(255);
  // The mask here is 24-bit, and its white pixel still counts as transparent.
  EXPECT_TRUE(Icon::create(colour, white24)->maskBit(2, 0)) << "a white pixel of any format";
  // An empty mask gives no icon.
  EXPECT_FALSE(Icon::create(colour, Bitmap()));
}

TEST(IconCreate, MonochromeIconTakesADoubleHeightMask) {
  // A 4 by 8 mask: rows 0 to 3 are the AND bits and rows 4 to 7 are the XOR bits, so the icon is 4
  // by 4.
  Bitmap m(4, 8, PixelFormat::Pf1);
  m.setPixel(0, 0, rgb(255, 255, 255));  // AND bit of (0, 0)
  m.setPixel(1, 4, rgb(255, 255, 255));  // XOR bit of (1, 0)
  auto icon = Icon::create(Bitmap(), m);
  ASSERT_TRUE(icon);
  EXPECT_TRUE(icon->monochrome());
  EXPECT_EQ(icon->width(), 4);
  EXPECT_EQ(icon->height(), 4);
  EXPECT_EQ(icon->mask().height(), 8);
  EXPECT_TRUE(icon->maskBit(0, 0));

  Bitmap target(4, 4, PixelFormat::Pf24);
  // A mid grey of 0x40 makes each of the three mask outcomes give a different target colour.
  target.fillBytes(0x40);
  drawIcon(target, *icon, 0, 0, 4, 4);
  EXPECT_EQ(target.pixel(0, 0), rgb(0x40, 0x40, 0x40)) << "AND 1, XOR 0: screen";
  EXPECT_EQ(target.pixel(1, 0), rgb(255, 255, 255)) << "AND 0, XOR 1: white";
  EXPECT_EQ(target.pixel(2, 0), 0u) << "AND 0, XOR 0: black";
  // An odd height cannot be split into two equal halves.
  EXPECT_FALSE(Icon::create(Bitmap(), Bitmap(4, 7, PixelFormat::Pf1))) << "odd height refused";
}

TEST(DrawIcon, MaskRuleAndsThenXors) {
  Bitmap colour(2, 1, PixelFormat::Pf24);
  colour.setPixel(0, 0, rgb(0x0F, 0xF0, 0x33));
  colour.setPixel(1, 0, rgb(0x0F, 0xF0, 0x33));
  Bitmap m = mask8(2, 1, 0);
  // Pixel 0 is transparent: the target survives the AND, and the XOR gives, for example, 0x5A ^
  // 0x0F = 0x55. Pixel 1 is opaque: the AND clears the target, so the colour shows unchanged.
  m.scanLine(0)[0] = 255;
  auto icon = Icon::create(colour, m);
  Bitmap target(2, 1, PixelFormat::Pf32);
  // fillBytes also sets every alpha byte to 0x5A, and the checks below show that drawing never
  // touches them.
  target.fillBytes(0x5A);
  drawIcon(target, *icon, 0, 0, 2, 1);
  EXPECT_EQ(target.pixel(0, 0), rgb(0x5A ^ 0x0F, 0x5A ^ 0xF0, 0x5A ^ 0x33));
  EXPECT_EQ(target.pixel(1, 0), rgb(0x0F, 0xF0, 0x33));
  EXPECT_EQ(target.alpha(0, 0), 0x5A) << "the target's alpha byte stays";
  EXPECT_EQ(target.alpha(1, 0), 0x5A);
}

TEST(DrawIcon, AnyNonZeroAlphaBlendsInsteadOfTheMaskRule) {
  Bitmap colour(3, 1, PixelFormat::Pf32);
  const std::uint8_t alphas[3] = {255, 128, 0};
  for (int x = 0; x < 3; ++x) {
    colour.setPixel(x, 0, rgb(200, 100, 0));
    colour.setAlpha(x, 0, alphas[x]);
  }
  // The mask marks every pixel transparent, but it is ignored because the colour has alpha.
  auto icon = Icon::create(colour, mask8(3, 1, 255));  // mask says transparent everywhere
  Bitmap target(3, 1, PixelFormat::Pf24);
  for (int x = 0; x < 3; ++x) target.setPixel(x, 0, rgb(0, 50, 255));
  drawIcon(target, *icon, 0, 0, 3, 1);
  EXPECT_EQ(target.pixel(0, 0), rgb(200, 100, 0));
  // Blending truncates (colour * a + target * (255 - a)) / 255. For green this is (12800 + 6350) /
  // 255 = 75, and the blue target gives 32385 / 255 = 127. Alpha 255 shows the colour and alpha 0
  // keeps the target.
  EXPECT_EQ(target.pixel(1, 0), rgb((200 * 128 + 0 * 127) / 255, (100 * 128 + 50 * 127) / 255,
                                    (0 * 128 + 255 * 127) / 255));
  EXPECT_EQ(target.pixel(2, 0), rgb(0, 50, 255));

  // All alpha bytes 0: the mask rule holds again (opaque mask shows the colour as it is).
  Bitmap noAlpha(1, 1, PixelFormat::Pf32);
  // The alpha bytes stay 0, so the icon is not alpha-blended and its opaque mask shows the colour.
  noAlpha.setPixel(0, 0, rgb(9, 8, 7));
  Bitmap t(1, 1, PixelFormat::Pf24);
  t.fillBytes(0xFF);
  drawIcon(t, *Icon::create(noAlpha, mask8(1, 1, 0)), 0, 0, 1, 1);
  EXPECT_EQ(t.pixel(0, 0), rgb(9, 8, 7));
}

TEST(DrawIcon, EnlargesToBlocksShrinksBySamplingAndClips) {
  Bitmap colour(2, 2, PixelFormat::Pf24);
  colour.setPixel(0, 0, rgb(1, 0, 0));
  colour.setPixel(1, 0, rgb(2, 0, 0));
  colour.setPixel(0, 1, rgb(3, 0, 0));
  colour.setPixel(1, 1, rgb(4, 0, 0));
  auto icon = Icon::create(colour, mask8(2, 2, 0));
  Bitmap big(8, 8, PixelFormat::Pf24);
  // Drawing the 2 by 2 icon at 6 by 6 from (1, 1) makes each source pixel a 3 by 3 block. Target x
  // 1 to 3 sample source column (x - 1) * 2 / 6 = 0, and x 4 to 6 sample column 1. Pixel (7, 7)
  // lies outside and stays black.
  drawIcon(big, *icon, 1, 1, 6, 6);
  EXPECT_EQ(big.pixel(1, 1), rgb(1, 0, 0));
  EXPECT_EQ(big.pixel(3, 3), rgb(1, 0, 0));
  EXPECT_EQ(big.pixel(4, 3), rgb(2, 0, 0));
  EXPECT_EQ(big.pixel(6, 6), rgb(4, 0, 0));
  EXPECT_EQ(big.pixel(7, 7), 0u);

  Bitmap clipped(8, 8, PixelFormat::Pf24);
  // Each source pixel covers a 4 by 4 quadrant, and the clip keeps only the top-right one, which
  // holds source (1, 0).
  drawIconClipped(clipped, *icon, 0, 0, 8, 8, {4, 0, 8, 4});
  EXPECT_EQ(clipped.pixel(3, 0), 0u);
  EXPECT_EQ(clipped.pixel(4, 0), rgb(2, 0, 0));
  EXPECT_EQ(clipped.pixel(4, 4), 0u);

  Bitmap small(1, 1, PixelFormat::Pf24);
  // Shrinking to one pixel samples source (0, 0).
  drawIcon(small, *icon, 0, 0, 1, 1);
  EXPECT_EQ(small.pixel(0, 0), rgb(1, 0, 0));
}

}  // namespace
}  // namespace quorlen
