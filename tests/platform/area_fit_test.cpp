// The proportion-keeping fit and the alpha-weighted area average fed row by row.
#include "platform/area_fit.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/draw.h"

namespace quorlen {
namespace {

// Fills every byte, row padding and alpha included, from a Mersenne Twister seeded with `seed`, so
// the same seed always gives the same bitmap.
Bitmap Noise(int w, int h, PixelFormat f, unsigned seed) {
  std::mt19937 rng(seed);
  Bitmap bm(w, h, f);
  for (std::size_t i = 0; i < bm.dataSize(); ++i) bm.data()[i] = std::uint8_t(rng());
  return bm;
}

// Worked case: 500x371 into 256x256 scales by 256/500 = 0.512, and 371 x 0.512 = 189.95 rounds to
// 190. When enlarge is false, a picture that already fits keeps its size.
TEST(FitInside, KeepsProportionsRoundingTheShorterSide) {
  struct Case {
    int sw, sh, W, H;
    bool enlarge;
    Size expect;
  } cases[] = {
      {500, 371, 256, 256, false, {256, 190}},  // 189.95 rounds up
      {640, 428, 256, 256, false, {256, 171}},
      {428, 640, 256, 256, false, {171, 256}},
      {300, 100, 256, 256, false, {256, 85}},
      {100, 100, 256, 256, false, {100, 100}},  // fits: kept
      {100, 50, 48, 48, true, {48, 24}},
      {16, 16, 48, 48, true, {48, 48}},  // enlarged
      {16, 32, 48, 48, false, {16, 32}},
      {5000, 1, 256, 256, false, {256, 1}},  // never below one pixel
      {64, 48, 16, 48, true, {16, 12}},      // the box's narrow side limits
  };
  for (const auto& c : cases)
    EXPECT_EQ(fitInside(c.sw, c.sh, c.W, c.H, c.enlarge), c.expect)
        << c.sw << "x" << c.sh << " in " << c.W << "x" << c.H;
}

TEST(CentredIn, HalvesEachSideSeparately) {
  // Each offset is half the box minus half the picture, each halved separately: 48/2 - 35/2 = 24 -
  // 17 = 7, where (48 - 35)/2 would give 6.
  EXPECT_EQ(centredIn(48, 48, 35, 20), (Point{7, 14}));  // 24 - 17, 24 - 10
  EXPECT_EQ(centredIn(47, 47, 20, 35), (Point{13, 6}));
  EXPECT_EQ(centredIn(16, 16, 16, 16), (Point{0, 0}));
}

TEST(AreaResampler, HalfTransparentEdgeNextToTransparentBlackKeepsItsColour) {
  // Colour (0, 100, 200) at alpha 128 beside transparent black, halved.
  Bitmap src(4, 2, PixelFormat::Pf32);
  for (int y = 0; y < 2; ++y) {
    std::uint8_t* p = src.scanLine(y);
    for (int x = 0; x < 4; x += 2) {
      p[x * 4 + 0] = 200;
      p[x * 4 + 1] = 100;
      p[x * 4 + 2] = 0;
      p[x * 4 + 3] = 128;
    }
  }
  // Each output pixel averages two source pixels. Alpha becomes (128 + 0)/2 = 64, while the colour
  // is weighted by alpha, so the transparent neighbour does not darken it.
  const Bitmap out = resampleArea(src, 2, 1);
  for (int x = 0; x < 2; ++x) {
    EXPECT_EQ(out.pixel(x, 0), rgb(0, 100, 200));
    EXPECT_EQ(out.alpha(x, 0), 64);
  }
  // Enlarging blends the edge's alpha, not its colour.
  const Bitmap big = resampleArea(src, 6, 2);
  EXPECT_EQ(big.pixel(1, 0), rgb(0, 100, 200));
  EXPECT_EQ(big.alpha(1, 0), 64);
  EXPECT_EQ(big.pixel(2, 0), 0u) << "fully transparent pixels are black";
  EXPECT_EQ(big.alpha(2, 0), 0);
}

TEST(AreaResampler, PicturesWithoutAlphaGiveThePlainAreaAverage) {
  // Opaque 32-bit pictures, 24-bit pictures and 32-bit pictures whose alpha is all 0 give the
  // halftone stretch's bytes (its alpha byte: 255, 0 and 0).
  struct Case {
    int sw, sh, dw, dh;
  } sizes[] = {{256, 256, 48, 48}, {37, 23, 16, 9}, {7, 5, 19, 11}, {300, 2, 256, 1}};
  for (const auto& s : sizes) {
    for (int kind = 0; kind < 3; ++kind) {
      Bitmap src = Noise(s.sw, s.sh, kind == 1 ? PixelFormat::Pf24 : PixelFormat::Pf32, 11);
      if (kind != 1)
        for (int y = 0; y < s.sh; ++y)
          for (int x = 0; x < s.sw; ++x) src.setAlpha(x, y, kind == 0 ? 255 : 0);
      Bitmap wide = src;
      // Widening a 24-bit copy adds alpha 0, which gives the expected alpha byte for kind 1.
      wide.setFormat(PixelFormat::Pf32);
      Bitmap expect(s.dw, s.dh, PixelFormat::Pf32);
      stretch(wide, expect, {0, 0, s.dw, s.dh}, StretchMode::Halftone);
      EXPECT_EQ(resampleArea(src, s.dw, s.dh), expect)
          << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh << " kind " << kind;
    }
  }
}

TEST(AreaResampler, RowsInAnyOrderGiveTheSameBytes) {
  Bitmap src = Noise(301, 97, PixelFormat::Pf32, 5);
  const Bitmap whole = resampleArea(src, 41, 13);
  AreaResampler r(301, 97, 41, 13, true);
  // Rows arrive from bottom to top, four bytes per pixel.
  for (int y = 96; y >= 0; --y) r.addRow(y, src.scanLine(y), 4);
  EXPECT_EQ(r.result(), whole);
  // Equal sizes copy every byte, alpha 0 included.
  EXPECT_EQ(resampleArea(src, 301, 97), src);
}

TEST(FitPictureInside, LargePicturesShrinkSmallOnesAreCopied) {
  const Bitmap src = Noise(600, 300, PixelFormat::Pf32, 9);
  // 600x300 fitted inside 256 halves the height along with the width: 256x128.
  const Bitmap fitted = fitPictureInside(src, 256);
  EXPECT_EQ(fitted.width(), 256);
  EXPECT_EQ(fitted.height(), 128);
  EXPECT_EQ(fitted, resampleArea(src, 256, 128));
  Bitmap pal(3, 2, PixelFormat::Pf8);
  pal.scanLine(0)[0] = 255;
  // A small 8-bit picture is not resized but comes back widened to 32 bits. Index 255 reads as
  // white, with alpha 0.
  const Bitmap copied = fitPictureInside(pal, 256);
  EXPECT_EQ(copied.bits(), 32);
  EXPECT_EQ(copied.pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(copied.alpha(0, 0), 0);
}

}  // namespace
}  // namespace quorlen
