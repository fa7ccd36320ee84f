// The stretch and format conversion loops are tuned for speed (separable passes, sums in the
// narrowest integers, division by multiply and shift, lookups instead of searches); these
// tests hold them to straightforward reference computations on random pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>
#include <random>

#include "platform/bitmap.h"
#include "platform/draw.h"
#include "platform/palette.h"
#include "platform/pixel_format.h"

namespace quorlen {
namespace {

Bitmap noise(int w, int h, PixelFormat f, unsigned seed) {
  Bitmap bm(w, h, f);
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < bm.dataSize(); ++i) bm.data()[i] = std::uint8_t(rng());
  return bm;
}

// The area average of a 32-bit source, one channel at a time: destination pixel (x, y) covers
// the source rectangle [x * sw / dw, (x + 1) * sw / dw) x [y * sh / dh, ...), each source pixel
// weighted by its overlap, rounded to nearest (halves up).
std::uint8_t areaAverage(const Bitmap& src, int dw, int dh, int x, int y, int c) {
  const std::int64_t sw = src.width(), sh = src.height();
  std::uint64_t sum = 0;
  for (std::int64_t sy = 0; sy < sh; ++sy) {
    const std::int64_t wy = std::max<std::int64_t>(
        0, std::min((y + 1) * sh, (sy + 1) * dh) - std::max(y * sh, sy * dh));
    if (!wy) continue;
    for (std::int64_t sx = 0; sx < sw; ++sx) {
      const std::int64_t wx = std::max<std::int64_t>(
          0, std::min((x + 1) * sw, (sx + 1) * dw) - std::max(x * sw, sx * dw));
      sum += std::uint64_t(wx * wy) * src.scanLine(int(sy))[sx * 4 + c];
    }
  }
  const std::uint64_t total = std::uint64_t(sw * sh);
  return std::uint8_t((sum + total / 2) / total);
}

TEST(FastStretch, HalftoneIsTheExactAreaAverage) {
  // Shrinks and enlarges on each axis, mixed ones, odd sizes, a source taller than the 16-bit
  // first-pass sums allow (300 rows), and sources whose pixel counts (2^21, 3000^2) sit at and
  // beyond the largest divisor taken by multiply and shift.
  const struct {
    int sw, sh, dw, dh;
  } cases[] = {
      {256, 256, 48, 48}, {48, 48, 256, 256}, {37, 53, 11, 90}, {90, 11, 53, 37},
      {7, 300, 5, 3},     {300, 7, 3, 11},    {1, 1, 9, 4},     {13, 13, 13, 5},
      {2048, 1024, 2, 1}, {3000, 3000, 1, 1},
  };
  unsigned seed = 1;
  for (const auto& k : cases) {
    const Bitmap src = noise(k.sw, k.sh, PixelFormat::Pf32, seed++);
    Bitmap dst(k.dw, k.dh, PixelFormat::Pf32);
    stretch(src, dst, {0, 0, k.dw, k.dh}, StretchMode::Halftone);
    for (int y = 0; y < k.dh; ++y)
      for (int x = 0; x < k.dw; ++x)
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(dst.scanLine(y)[x * 4 + c], areaAverage(src, k.dw, k.dh, x, y, c))
              << k.sw << "x" << k.sh << " -> " << k.dw << "x" << k.dh << " at " << x << "," << y
              << " channel " << c;
  }
}

TEST(FastStretch, DefaultModeAndsShrunkPixelsAndRepeatsEnlargedOnes) {
  const struct { int sw, sh, dw, dh; } cases[] = {{64, 48, 10, 7}, {10, 7, 64, 48}, {9, 40, 30, 6}};
  unsigned seed = 20;
  for (const auto& k : cases) {
    const Bitmap src = noise(k.sw, k.sh, PixelFormat::Pf24, seed++);
    Bitmap dst(k.dw, k.dh, PixelFormat::Pf24);
    stretch(src, dst, {0, 0, k.dw, k.dh}, StretchMode::Default);
    auto span = [](int i, int s, int d, int& a, int& b) {
      if (d >= s) {
        a = int(std::int64_t(i) * s / d);
        b = a + 1;
      } else {
        a = int(std::int64_t(i) * s / d);
        b = int(std::int64_t(i + 1) * s / d);
      }
    };
    for (int y = 0; y < k.dh; ++y)
      for (int x = 0; x < k.dw; ++x) {
        int x0, x1, y0, y1;
        span(x, k.sw, k.dw, x0, x1);
        span(y, k.sh, k.dh, y0, y1);
        for (int c = 0; c < 3; ++c) {
          std::uint8_t want = 0xFF;
          for (int sy = y0; sy < y1; ++sy)
            for (int sx = x0; sx < x1; ++sx) want &= src.scanLine(sy)[sx * 3 + c];
          ASSERT_EQ(dst.scanLine(y)[x * 3 + c], want) << x << "," << y;
        }
      }
  }
}

TEST(FastStretch, BetweenTwentyFourAndThirtyTwoBitsLikeWithinOneFormat) {
  // 24 -> 32 reads the source as 32-bit pixels with alpha 0; 32 -> 24 drops the alpha.
  for (StretchMode mode : {StretchMode::Halftone, StretchMode::Default}) {
    const Bitmap src24 = noise(30, 22, PixelFormat::Pf24, 40),
                 src32 = noise(30, 22, PixelFormat::Pf32, 41);
    Bitmap widened = src24;
    widened.setFormat(PixelFormat::Pf32);
    Bitmap got32(17, 40, PixelFormat::Pf32), want32(17, 40, PixelFormat::Pf32);
    stretch(src24, got32, {0, 0, 17, 40}, mode);
    stretch(widened, want32, {0, 0, 17, 40}, mode);
    EXPECT_TRUE(got32 == want32);

    Bitmap got24(17, 40, PixelFormat::Pf24), full(17, 40, PixelFormat::Pf32);
    stretch(src32, got24, {0, 0, 17, 40}, mode);
    stretch(src32, full, {0, 0, 17, 40}, mode);
    full.setFormat(PixelFormat::Pf24);
    EXPECT_TRUE(got24 == full);
  }
}

TEST(FastStretch, IntoPartOfTheTargetAndOntoItself) {
  // Into an inner rectangle (the rest untouched), past the target's edge (clipped), and a
  // bitmap stretched onto itself (the source is read whole before it is written).
  const Bitmap src = noise(40, 30, PixelFormat::Pf32, 50);
  Bitmap alone(25, 18, PixelFormat::Pf32);
  stretch(src, alone, {0, 0, 25, 18}, StretchMode::Halftone);
  for (const Rect at : {Rect{3, 4, 28, 22}, Rect{-5, 10, 20, 28}}) {
    Bitmap target = noise(30, 24, PixelFormat::Pf32, 51);
    const Bitmap before = target;
    stretch(src, target, at, StretchMode::Halftone);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 30; ++x) {
        const bool inside = x >= at.left && x < at.right && y >= at.top && y < at.bottom;
        const std::uint8_t* want =
            inside ? alone.scanLine(y - at.top) + (x - at.left) * 4 : before.scanLine(y) + x * 4;
        ASSERT_EQ(0, std::memcmp(target.scanLine(y) + x * 4, want, 4)) << x << "," << y;
      }
  }
  Bitmap self = src;
  stretch(self, self, {0, 0, 25, 18}, StretchMode::Halftone);
  for (int y = 0; y < 18; ++y)
    ASSERT_EQ(0, std::memcmp(self.scanLine(y), alone.scanLine(y), 25 * 4)) << y;
}

// Index of the nearest palette entry by squared distance, the first on ties.
unsigned searchNearest(const std::vector<PaletteEntry>& pal, int r, int g, int b) {
  unsigned best = 0;
  long bestD = -1;
  for (std::size_t i = 0; i < pal.size(); ++i) {
    const long dr = pal[i].r - r, dg = pal[i].g - g, db = pal[i].b - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = unsigned(i);
    }
  }
  return best;
}

TEST(FastConversion, PaletteFormatsTakeTheNearestColour) {
  // Random colours plus the greys, where the halftone palette's cube and ramp compete.
  for (PixelFormat source : {PixelFormat::Pf24, PixelFormat::Pf32, PixelFormat::Pf16}) {
    Bitmap src = noise(97, 61, source, 5);
    for (int v = 0; v < 256 && source != PixelFormat::Pf16; ++v)
      src.setPixel(v % 97, 60, rgb(v, v, std::min(255, v + 1)));
    for (PixelFormat f : {PixelFormat::Pf8, PixelFormat::Pf4, PixelFormat::Pf1}) {
      Bitmap out = src;
      out.setFormat(f);
      const auto& pal = out.palette();
      const int bits = out.bits();
      for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
          const Color c = src.pixel(x, y);
          const std::uint8_t* row = out.scanLine(y);
          const unsigned idx = bits == 8   ? row[x]
                               : bits == 4 ? (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF
                                           : (row[x >> 3] >> (7 - (x & 7))) & 1;
          ASSERT_EQ(idx, searchNearest(pal, redOf(c), greenOf(c), blueOf(c)))
              << "bits " << bits << " at " << x << "," << y;
        }
    }
  }
}

TEST(FastConversion, RowMapperAgreesWithTheSearchOnALatticeAndNearTheGreys) {
  // A lattice through the colour cube plus every grey and its near neighbours, where the cube
  // and the grey ramp of the halftone palette take turns being nearest.
  std::vector<std::uint8_t> bgr;
  auto add = [&](int r, int g, int b) {
    bgr.push_back(std::uint8_t(b));
    bgr.push_back(std::uint8_t(g));
    bgr.push_back(std::uint8_t(r));
  };
  for (int r = 0; r < 256; r += 7)
    for (int g = 1; g < 256; g += 7)
      for (int b = 2; b < 256; b += 7) add(r, g, b);
  for (int v = 0; v < 256; ++v)
    for (int d = -3; d <= 3; ++d) {
      const int w = std::clamp(v + d, 0, 255);
      add(v, v, w);
      add(v, w, v);
      add(w, v, v);
      add(v, w, std::clamp(v - d, 0, 255));
    }
  const int count = int(bgr.size() / 3);
  std::vector<std::uint8_t> idx(bgr.size() / 3);
  const struct {
    int bits;
    const std::vector<PaletteEntry>& pal;
  } palettes[] = {{8, halftonePalette()}, {4, standard16Palette()}, {1, monochromePalette()}};
  for (const auto& p : palettes) {
    IndexMapper(p.bits, p.pal, true).row(bgr.data(), 3, count, idx.data());
    for (int i = 0; i < count; ++i) {
      const int b = bgr[3 * std::size_t(i)], g = bgr[3 * std::size_t(i) + 1],
                r = bgr[3 * std::size_t(i) + 2];
      ASSERT_EQ(idx[std::size_t(i)], searchNearest(p.pal, r, g, b))
          << p.bits << " bits: " << r << "," << g << "," << b;
    }
  }
}

}  // namespace
}  // namespace quorlen
