/*
 * These tests check the drawing routines: stretch in Default mode, which ANDs pixels together when
 * shrinking and repeats them when enlarging, and in Halftone mode, which averages by covered area,
 * against worked cases and a brute-force average. They also check clipping, inversion and
 * out-of-source reads, format-converting block copies and mask ANDs, and the filled and framed
 * shapes, ellipses, inversions and lines. Rectangles are given as left, top, right, bottom, with
 * right and bottom exclusive.
 */
#include "platform/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/palette.h"

namespace quorlen {
namespace {

// An 8-bit bitmap with every byte set to v, used as a mask.
Bitmap mask8(int w, int h, std::uint8_t v) {
  Bitmap m(w, h, PixelFormat::Pf8);
  m.fillBytes(v);
  return m;
}

TEST(Stretch, DefaultShrinkAndsEveryDroppedPixelSoOneOpaquePixelStaysOpaque) {
  // A 6x6 white mask with a single black pixel in the covered area of each target pixel but one.
  Bitmap m = mask8(6, 6, 255);
  m.scanLine(1)[2] = 0;  // falls on target (1, 0)
  m.scanLine(5)[5] = 0;  // falls on target (2, 2)
  // The 7 fill shows that every target pixel gets written.
  Bitmap out = mask8(3, 3, 7);
  stretch(m, out, {0, 0, 3, 3}, StretchMode::Default);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      bool opaque = (x == 1 && y == 0) || (x == 2 && y == 2);
      EXPECT_EQ(out.scanLine(y)[x], opaque ? 0 : 255) << x << "," << y;
    }
}

TEST(Stretch, DefaultShrinkAndsBytesOfColourPixels) {
  Bitmap src(2, 1, PixelFormat::Pf24);
  src.setPixel(0, 0, rgb(0xF0, 0x0F, 0xFF));
  src.setPixel(1, 0, rgb(0x3C, 0xFF, 0x81));
  Bitmap out(1, 1, PixelFormat::Pf24);
  stretch(src, out, {0, 0, 1, 1}, StretchMode::Default);
  // Byte by byte: 0xF0 & 0x3C = 0x30, 0x0F & 0xFF = 0x0F, and 0xFF & 0x81 = 0x81.
  EXPECT_EQ(out.pixel(0, 0), rgb(0x30, 0x0F, 0x81));
}

TEST(Stretch, DefaultEnlargeRepeatsPixelsAtUnevenFactors) {
  Bitmap src(3, 1, PixelFormat::Pf32);
  for (int x = 0; x < 3; ++x) {
    src.setPixel(x, 0, rgb(10 * (x + 1), 0, 0));
    src.setAlpha(x, 0, std::uint8_t(100 + x));
  }
  Bitmap out(7, 2, PixelFormat::Pf32);
  stretch(src, out, {0, 0, 7, 2}, StretchMode::Default);
  // Integer division, for example 3 x 3 / 7 = 1 and 5 x 3 / 7 = 2, gives the three sources 3, 2
  // and 2 copies.
  const int expectSrc[7] = {0, 0, 0, 1, 1, 2, 2};  // x * 3 / 7
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(out.pixel(x, y), rgb(10 * (expectSrc[x] + 1), 0, 0)) << x;
      EXPECT_EQ(out.alpha(x, y), 100 + expectSrc[x]) << "alpha is stretched as a channel";
    }
}

TEST(Stretch, HalftoneAveragesByCoveredArea) {
  struct Case {
    const char* name;
    std::vector<int> src;
    std::vector<int> expect;
  };
  // For 3 to 2, target 0 covers source 0 to 1.5: (0 x 1 + 90 x 0.5) / 1.5 = 30. Target 1 gives (90
  // x 0.5 + 180) / 1.5 = 150. Halving 0 and 255 gives 127.5, which rounds to 128.
  const Case cases[] = {
      {"halve, rounds to nearest", {0, 255}, {128}},
      {"3 to 2, partial overlap", {0, 90, 180}, {30, 150}},
      {"2 to 4, each source over two", {40, 80}, {40, 40, 80, 80}},
      {"2 to 3, middle straddles", {0, 90}, {0, 45, 90}},
      {"same size copies", {1, 2, 3}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    Bitmap src(int(c.src.size()), 1, PixelFormat::Pf24);
    // Green is held at 77 to show that each channel is averaged on its own.
    for (int x = 0; x < src.width(); ++x) src.setPixel(x, 0, rgb(c.src[x], 77, 0));
    Bitmap out(int(c.expect.size()), 1, PixelFormat::Pf24);
    stretch(src, out, {0, 0, out.width(), 1}, StretchMode::Halftone);
    for (int x = 0; x < out.width(); ++x) {
      EXPECT_EQ(redOf(out.pixel(x, 0)), c.expect[x]) << c.name << " x=" << x;
      EXPECT_EQ(greenOf(out.pixel(x, 0)), 77) << c.name << " x=" << x;
    }
  }
}

TEST(Stretch, HalftoneMatchesABruteForceAreaAverage) {
  std::mt19937 rng(7);
  struct Size {
    int sw, sh, dw, dh;
  };
  for (Size s : {Size{256, 256, 48, 48}, Size{37, 23, 48, 16}, Size{48, 48, 256, 256}}) {
    Bitmap src(s.sw, s.sh, PixelFormat::Pf32);
    for (std::size_t i = 0; i < src.dataSize(); ++i) src.data()[i] = std::uint8_t(rng());
    Bitmap out(s.dw, s.dh, PixelFormat::Pf32);
    stretch(src, out, {0, 0, s.dw, s.dh}, StretchMode::Halftone);
    // Length of the overlap of two intervals, or 0 when they do not meet.
    auto overlap = [](double a0, double a1, double b0, double b1) {
      return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
    };
    for (int y = 0; y < s.dh; y += 5)
      for (int x = 0; x < s.dw; x += 3) {
        // The source rectangle that target pixel (x, y) covers, in fractional source pixels. Each
        // source pixel is weighted by its overlap area.
        const double x0 = double(x) * s.sw / s.dw, x1 = double(x + 1) * s.sw / s.dw;
        const double y0 = double(y) * s.sh / s.dh, y1 = double(y + 1) * s.sh / s.dh;
        for (int c = 0; c < 4; ++c) {
          double sum = 0, area = 0;
          for (int sy = int(y0); sy < s.sh && sy < y1; ++sy)
            for (int sx = int(x0); sx < s.sw && sx < x1; ++sx) {
              double wgt = overlap(x0, x1, sx, sx + 1) * overlap(y0, y1, sy, sy + 1);
              sum += wgt * src.scanLine(sy)[sx * 4 + c];
              area += wgt;
            }
          // A tolerance of 0.5 allows for rounding to the nearest byte. Only every third column
          // and fifth row are checked.
          EXPECT_NEAR(out.scanLine(y)[x * 4 + c], sum / area, 0.5001)
              << s.sw << "->" << s.dw << " at " << x << "," << y << " ch " << c;
        }
      }
  }
}

TEST(Stretch, HalftoneOntoPaletteImageMapsTheAverageColour) {
  Bitmap src(2, 1, PixelFormat::Pf8);  // halftone palette: 0 black, 255 white
  src.scanLine(0)[0] = 0;
  src.scanLine(0)[1] = 255;
  Bitmap out(1, 1, PixelFormat::Pf8);
  stretch(src, out, {0, 0, 1, 1}, StretchMode::Halftone);
  // Black and white average to grey 128, which is mapped to the nearest halftone entry.
  EXPECT_EQ(out.scanLine(0)[0], nearestHalftone(128, 128, 128));
  EXPECT_NE(out.scanLine(0)[0], 255) << "a half-covered mask pixel is not transparent";
}

TEST(Stretch, ClipsToTargetInvertsAndReadsOutsideSourceAsZero) {
  Bitmap src(2, 2, PixelFormat::Pf24);
  src.fillBytes(0x10);
  Bitmap out(4, 4, PixelFormat::Pf24);
  out.fillBytes(0xAA);
  // The 2x2 source is stretched to 4x4 at x -2 to 2 and y 2 to 6, then clipped to x 0 to 1 and y 2
  // to 3. Inverting 0x10 gives 0xEF.
  stretch(src, out, {-2, 2, 2, 6}, StretchMode::Default, /*invert=*/true);
  EXPECT_EQ(out.pixel(0, 2), rgb(0xEF, 0xEF, 0xEF));
  EXPECT_EQ(out.pixel(1, 3), rgb(0xEF, 0xEF, 0xEF));
  EXPECT_EQ(out.pixel(2, 2), rgb(0xAA, 0xAA, 0xAA));
  EXPECT_EQ(out.pixel(0, 1), rgb(0xAA, 0xAA, 0xAA));

  Bitmap part(2, 1, PixelFormat::Pf24);
  // Source x 2 lies outside the 2-wide source and reads as zero, which is black.
  stretchPart(src, {1, 0, 3, 1}, part, {0, 0, 2, 1}, StretchMode::Default);
  EXPECT_EQ(part.pixel(0, 0), rgb(0x10, 0x10, 0x10));
  EXPECT_EQ(part.pixel(1, 0), 0u);
}

TEST(Blocks, CopyConvertsAcrossFormatsAndAndCombinesAMask) {
  Bitmap src(2, 1, PixelFormat::Pf24);
  src.setPixel(0, 0, rgb(255, 0, 0));
  src.setPixel(1, 0, rgb(253, 253, 253));
  Bitmap eight(3, 1, PixelFormat::Pf8);
  // The copy lands at x 1 and leaves index 0 at x 0. Red maps to the red palette index, and 253
  // grey maps to index 255.
  blockCopy(src, eight, 1, 0);
  EXPECT_EQ(eight.scanLine(0)[0], 0);
  EXPECT_EQ(eight.pixel(1, 0), rgb(255, 0, 0));
  EXPECT_EQ(eight.scanLine(0)[2], 255) << "near-white maps to white";

  Bitmap target(3, 1, PixelFormat::Pf32);
  target.fillBytes(0x77);
  Bitmap mask = mask8(2, 1, 255);
  mask.scanLine(0)[1] = 0;
  // A mask byte of 255 keeps all four target bytes, alpha included. A byte of 0 clears the pixel
  // and its alpha.
  blockAnd(mask, target, 1, 0);
  EXPECT_EQ(target.pixel(1, 0), rgb(0x77, 0x77, 0x77));
  EXPECT_EQ(target.alpha(1, 0), 0x77);
  EXPECT_EQ(target.pixel(2, 0), 0u);
  EXPECT_EQ(target.alpha(2, 0), 0);
  EXPECT_EQ(target.pixel(0, 0), rgb(0x77, 0x77, 0x77)) << "outside the source is untouched";
}

TEST(Blocks, SameFormatCopiesAndAndsKeepEveryPixelAtOddOffsets) {
  for (PixelFormat f : {PixelFormat::Pf1, PixelFormat::Pf4, PixelFormat::Pf8, PixelFormat::Pf16,
                        PixelFormat::Pf24, PixelFormat::Pf32}) {
    Bitmap src(7, 3, f);
    std::mt19937 rng(unsigned(bitsOf(f)));
    for (std::size_t i = 0; i < src.dataSize(); ++i) src.data()[i] = std::uint8_t(rng());
    Bitmap target(12, 5, f);
    target.fillBytes(0xFF);
    // Offsets 3 and 1 place the 1 and 4-bit pixels mid-byte. ANDing into an all-ones target must
    // give the same bits as copying.
    blockCopy(src, target, 3, 1);
    Bitmap anded(12, 5, f);
    anded.fillBytes(0xFF);
    blockAnd(src, anded, 3, 1);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 12; ++x) {
        const bool inside = x >= 3 && x < 10 && y >= 1 && y < 4;
        const Color expect = inside ? src.pixel(x - 3, y - 1) : rgb(255, 255, 255);
        ASSERT_EQ(target.pixel(x, y), expect) << bitsOf(f) << " bits at " << x << "," << y;
        ASSERT_EQ(anded.pixel(x, y), expect) << "AND with all ones, " << bitsOf(f) << " bits";
        if (inside) {
          ASSERT_EQ(target.alpha(x, y), src.alpha(x - 3, y - 1));
        }
      }
  }
}

TEST(Shapes, FillAndFrameStayInsideTheRectangle) {
  Bitmap bm(10, 10, PixelFormat::Pf32);
  // The rectangle is clipped at the top-left and ends before (2, 2), so only (0, 0) to (1, 1) are
  // filled.
  fillRect(bm, {-3, -3, 2, 2}, rgb(1, 2, 3), 200);
  EXPECT_EQ(bm.pixel(1, 1), rgb(1, 2, 3));
  EXPECT_EQ(bm.alpha(1, 1), 200);
  EXPECT_EQ(bm.pixel(2, 2), 0u);
  fillRect(bm, {0, 0, 1, 1}, rgb(9, 9, 9));
  EXPECT_EQ(bm.alpha(0, 0), 200) << "alpha kept without an explicit alpha";

  Bitmap f(8, 8, PixelFormat::Pf24);
  // A width-2 frame in a box covering 1 to 6 paints columns and rows 1, 2, 5 and 6. Inside it, (3,
  // 3) stays clear, and (7, 7) lies beyond the exclusive edge.
  frameRect(f, {1, 1, 7, 7}, rgb(255, 0, 0), 2);
  EXPECT_EQ(f.pixel(1, 1), rgb(255, 0, 0));
  EXPECT_EQ(f.pixel(2, 4), rgb(255, 0, 0));
  EXPECT_EQ(f.pixel(3, 3), 0u);
  EXPECT_EQ(f.pixel(7, 7), 0u);
  EXPECT_EQ(f.pixel(0, 0), 0u);
}

TEST(Shapes, EllipseIsInscribedAndSymmetric) {
  Bitmap bm(7, 7, PixelFormat::Pf24);
  // The ellipse fills the 5x5 box from 1 to 5. The loop below checks that it is mirrored left to
  // right and across the diagonal.
  fillEllipse(bm, {1, 1, 6, 6}, rgb(255, 255, 255));
  EXPECT_EQ(bm.pixel(3, 3), rgb(255, 255, 255));
  EXPECT_EQ(bm.pixel(1, 3), rgb(255, 255, 255));
  EXPECT_EQ(bm.pixel(1, 1), 0u) << "corners of the box stay outside";
  EXPECT_EQ(bm.pixel(0, 3), 0u);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(bm.pixel(x, y), bm.pixel(6 - x, y));
      EXPECT_EQ(bm.pixel(x, y), bm.pixel(y, x));
    }
  Bitmap one(3, 3, PixelFormat::Pf24);
  fillEllipse(one, {1, 1, 2, 2}, rgb(255, 255, 255));
  EXPECT_EQ(one.pixel(1, 1), rgb(255, 255, 255)) << "a 1x1 ellipse is its pixel";
}

TEST(Shapes, InversionsTouchEachPixelOnceAndUndoThemselves) {
  for (PixelFormat f : {PixelFormat::Pf1, PixelFormat::Pf4, PixelFormat::Pf8, PixelFormat::Pf16,
                        PixelFormat::Pf24, PixelFormat::Pf32}) {
    Bitmap bm(9, 9, f);
    std::mt19937 rng(3);
    for (std::size_t i = 0; i < bm.dataSize(); ++i) bm.data()[i] = std::uint8_t(rng());
    const Bitmap before = bm;
    // Where the horizontal and vertical bands meet, a double inversion would restore the pixel.
    // The corner must change, and applying the same call twice must undo it.
    invertFrame(bm, {1, 1, 8, 8}, 2);
    EXPECT_NE(bm.pixel(1, 1), before.pixel(1, 1)) << "corner inverted once, not twice";
    EXPECT_EQ(bm.pixel(4, 4), before.pixel(4, 4));
    invertFrame(bm, {1, 1, 8, 8}, 2);
    invertEllipse(bm, {0, 0, 9, 9});
    invertEllipse(bm, {0, 0, 9, 9});
    // The rectangle reaches past the 9x9 bitmap and is clipped.
    invertRect(bm, {3, 3, 20, 20});
    invertRect(bm, {3, 3, 20, 20});
    EXPECT_TRUE(bm == before) << bitsOf(f);
  }
  Bitmap bm(2, 1, PixelFormat::Pf8);
  invertRect(bm, {0, 0, 1, 1});
  // At 8 bits, inversion flips the index bits, so black index 0 becomes white index 255.
  EXPECT_EQ(bm.pixel(0, 0), rgb(255, 255, 255)) << "black index 0 inverts to white 255";
}

TEST(Shapes, LineDrawsBothEnds) {
  Bitmap bm(6, 6, PixelFormat::Pf24);
  drawLine(bm, {0, 0}, {5, 2}, rgb(0, 255, 0));
  EXPECT_EQ(bm.pixel(0, 0), rgb(0, 255, 0));
  EXPECT_EQ(bm.pixel(5, 2), rgb(0, 255, 0));
  int count = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) count += bm.pixel(x, y) != 0;
  // The line from (0, 0) to (5, 2) is longer across than down, so it gives one pixel per column: 6
  // in all.
  EXPECT_EQ(count, 6);
  Bitmap thick(6, 6, PixelFormat::Pf24);
  // A single point drawn 3 wide fills the 3x3 square around (2, 2).
  drawLine(thick, {2, 2}, {2, 2}, rgb(1, 1, 1), 3);
  EXPECT_EQ(thick.pixel(1, 1), rgb(1, 1, 1));
  EXPECT_EQ(thick.pixel(3, 3), rgb(1, 1, 1));
  EXPECT_EQ(thick.pixel(4, 4), 0u);
}

}  // namespace
}  // namespace quorlen
