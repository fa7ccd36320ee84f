// The pixel layer's row converters and the routines built on them, held against the rules for a
// single pixel over odd widths (1, 7, 9, 15, 33: every depth pads its rows) at every depth.
#include "platform/pixel_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/dib.h"
#include "platform/draw.h"
#include "platform/icon.h"
#include "platform/palette.h"

namespace quorlen {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidths[] = {1, 7, 9, 15, 33};
// Both 16-bit layouts are listed so that 555 and 565 packing are each exercised.
constexpr PixelLayout kLayouts[] = {PixelLayout::Index1, PixelLayout::Index4, PixelLayout::Index8,
                                    PixelLayout::Rgb555, PixelLayout::Rgb565, PixelLayout::Bgr24,
                                    PixelLayout::Bgra32};
constexpr PixelFormat kFormats[] = {PixelFormat::Pf1,  PixelFormat::Pf4,  PixelFormat::Pf8,
                                    PixelFormat::Pf16, PixelFormat::Pf24, PixelFormat::Pf32};

// Maps each layout to its bits per pixel. The final 0 is reached only for a value outside the
// listed layouts.
int bitsOf(PixelLayout l) {
  switch (l) {
    case PixelLayout::Index1: return 1;
    case PixelLayout::Index4: return 4;
    case PixelLayout::Index8: return 8;
    case PixelLayout::Rgb555:
    case PixelLayout::Rgb565: return 16;
    case PixelLayout::Bgr24: return 24;
    case PixelLayout::Bgra32: return 32;
  }
  return 0;
}

// Draws n bytes from a fixed-seed generator, keeping the low 8 bits of each draw, so every failure
// can be reproduced from its seed.
Bytes noise(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = std::uint8_t(rng());
  return b;
}

// A bitmap of random bytes; palette formats get a palette of their own (not the standard one)
// unless `standard`.
Bitmap noiseBitmap(int w, int h, PixelFormat f, unsigned seed, bool standard = false) {
  Bitmap bm(w, h, f);
  // dataSize covers the row padding too, so the padding bytes are random as well.
  const Bytes b = noise(bm.dataSize(), seed);
  std::memcpy(bm.data(), b.data(), b.size());
  if (!standard && bm.bits() <= 8) {
    // A palette of 2^bits entries, for example 16 at 4 bits, with a random colour and a zero
    // fourth byte in each.
    std::vector<PaletteEntry> pal(std::size_t(1) << bm.bits());
    const Bytes p = noise(pal.size() * 3, seed + 1);
    for (std::size_t i = 0; i < pal.size(); ++i) pal[i] = {p[3 * i], p[3 * i + 1], p[3 * i + 2], 0};
    bm.setPalette(pal);
  }
  return bm;
}

TEST(PixelFormat, PackingsAndIndices) {
  // The arguments are in blue, green, red order, so red lands in the top five bits.
  EXPECT_EQ(pack565(0, 0, 255), 0xF800);
  EXPECT_EQ(pack565(0, 255, 0), 0x07E0);
  EXPECT_EQ(pack565(255, 0, 0), 0x001F);
  EXPECT_EQ(pack565(255, 255, 255), 0xFFFF);
  // 0x08, 0x84 and 0xFF keep their top five bits: 1, 16 and 31.
  EXPECT_EQ(pack555(0x08, 0x84, 0xFF), (31 << 10) | (16 << 5) | 1);
  // Widening repeats the high bits: the extremes stay extremes.
  EXPECT_EQ(unpack565(0xFFFF, 7), (Bgra{255, 255, 255, 7}));
  // Green 0x84 keeps six bits, 33, which widen to (33 << 2) | (33 >> 4) = 134 = 0x86. Blue 0x08
  // and red 0x10 come back unchanged.
  EXPECT_EQ(unpack565(pack565(0x08, 0x84, 0x10), 0), (Bgra{0x08, 0x86, 0x10, 0}));
  // Every 37th 16-bit word must survive unpacking and repacking.
  for (unsigned w = 0; w < 0x10000; w += 37) {
    const Bgra v = unpack565(w, 0);
    EXPECT_EQ(pack565(v.b, v.g, v.r), w);
  }
}

TEST(PixelRows, ReadRowIsReadPixelAtOddWidthsInEveryLayout) {
  // A short palette: indices beyond it read as black.
  std::vector<PaletteEntry> pal(10);
  for (std::size_t i = 0; i < pal.size(); ++i)
    pal[i] = {std::uint8_t(i * 20), std::uint8_t(i * 7), 99, 0};
  unsigned seed = 1;
  for (PixelLayout l : kLayouts)
    for (int w : kWidths)
      for (int x0 : {0, 1, 3})
        for (std::uint8_t missing : {0, 255}) {
          // The row is sized for w + x0 pixels, so reading w pixels from x0 stays inside it.
          const Bytes row = noise(rowStride(bitsOf(l), w + x0), seed++);
          Bytes got(std::size_t(w) * 4), want(std::size_t(w) * 4);
          // Both values of missing, 0 and 255, are tried, so the row reader and the pixel reader
          // must agree for either.
          readRow(l, row.data(), x0, w, &pal, missing, got.data());
          for (int x = 0; x < w; ++x) {
            const Bgra v = readPixel(l, row.data(), x0 + x, &pal, missing);
            std::memcpy(&want[std::size_t(x) * 4], &v, 4);
          }
          ASSERT_EQ(got, want) << "bits " << bitsOf(l) << " width " << w << " from " << x0;
        }
}

TEST(PixelRows, WriteRowIsWritePixelAtOddWidthsInEveryLayout) {
  // The random 8-bit palette of a 1 by 1 bitmap supplies the custom palette, cut down to 2^bits
  // entries.
  Bitmap custom = noiseBitmap(1, 1, PixelFormat::Pf8, 7);
  unsigned seed = 100;
  for (PixelLayout l : kLayouts)
    for (bool standard : {true, false}) {
      const int bits = bitsOf(l);
      const std::vector<PaletteEntry>& standardPal = bits == 8   ? halftonePalette()
                                                     : bits == 4 ? standard16Palette()
                                                                 : monochromePalette();
      std::vector<PaletteEntry> own = custom.palette();
      // At 16 bits and above the list is emptied, since those layouts use no palette.
      own.resize(bits <= 8 ? std::size_t(1) << bits : 0);
      // The mapper gets a depth only for palette layouts, and the third argument is true only for
      // a standard palette at such a depth.
      const IndexMapper mapper(bits <= 8 ? bits : 0, standard ? standardPal : own,
                               standard && bits <= 8);
      for (int w : kWidths)
        for (int x0 : {0, 1, 3})
          for (bool takeAlpha : {true, false}) {
            // The row has room for two pixels beyond the write, and its random contents let any
            // stray or missing bit change show up as a difference.
            const Bytes before = noise(rowStride(bits, w + x0 + 2), seed++);
            const Bytes bgra = noise(std::size_t(w) * 4, seed++);
            Bytes got = before, want = before;
            writeRow(l, got.data(), x0, w, bgra.data(), takeAlpha, mapper);
            for (int x = 0; x < w; ++x) {
              Bgra v;
              std::memcpy(&v, &bgra[std::size_t(x) * 4], 4);
              writePixel(l, want.data(), x0 + x, v, takeAlpha, mapper);
            }
            ASSERT_EQ(got, want) << "bits " << bits << " standard " << standard << " width " << w
                                 << " at " << x0 << " alpha " << takeAlpha;
          }
    }
}

TEST(PixelRows, PackIndicesIsWriteIndex) {
  unsigned seed = 300;
  for (int bits : {1, 4, 8})
    for (int w : kWidths) {
      const Bytes indices = noise(std::size_t(w), seed++);
      // An extra trailing byte catches packing that writes past the row.
      const Bytes before = noise(rowStride(bits, w) + 1, seed++);
      Bytes got = before, want = before;
      packIndices(bits, indices.data(), w, got.data());
      for (int x = 0; x < w; ++x) writeIndex(bits, want.data(), x, indices[std::size_t(x)]);
      ASSERT_EQ(got, want) << "bits " << bits << " width " << w;
    }
}

// Format changes (and every converted row) take each pixel through B, G, R, A: alpha 0 into a
// 32-bit pixel from a format without alpha, the nearest standard colour into a palette format.
TEST(PixelRows, FormatChangesFollowThePixelRule) {
  unsigned seed = 500;
  for (PixelFormat from : kFormats)
    for (PixelFormat to : kFormats)
      for (int w : kWidths) {
        if (from == to) continue;
        const Bitmap src = noiseBitmap(w, 2, from, seed++);
        Bitmap got = src;
        got.setFormat(to);
        Bitmap want(w, 2, to);
        // The mapper is built from the target bitmap, so palette targets use its standard palette.
        const IndexMapper mapper(want);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < w; ++x)
            writePixel(layoutOf(to), want.scanLine(y), x, readPixel(src, x, y, 0), true, mapper);
        ASSERT_TRUE(got == want) << bitsOf(from) << " -> " << bitsOf(to) << " bits, width " << w;
      }
}

// The stretch gathers the source and scatters into the target row by row; at the source's own
// size nothing is resampled, so every pixel follows the single-pixel rule (inverted when asked,
// alpha and all).
TEST(PixelRows, StretchGatherAndScatterFollowThePixelRule) {
  unsigned seed = 700;
  for (PixelFormat from : kFormats)
    for (PixelFormat to : kFormats)
      for (int w : kWidths)
        for (bool invert : {false, true}) {
          const Bitmap src = noiseBitmap(w, 3, from, seed++);
          // The target is 3 pixels wider and 2 rows taller than the source and uses standard
          // palettes. The rectangle {2, 1, 2 + w, 4} is exactly w by 3, so no resampling happens.
          const Bitmap before = noiseBitmap(w + 3, 5, to, seed++, true);
          Bitmap got = before, want = before;
          stretch(src, got, Rect{2, 1, 2 + w, 4}, StretchMode::Halftone, invert);
          const IndexMapper mapper(want);
          for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x) {
              Bgra v = readPixel(src, x, y, 0);
              if (invert)
                v = Bgra{std::uint8_t(~v.b), std::uint8_t(~v.g), std::uint8_t(~v.r),
                         std::uint8_t(~v.a)};
              // The source row y lands at target row y + 1 and column x + 2, matching the
              // rectangle's corner.
              writePixel(layoutOf(to), want.scanLine(y + 1), x + 2, v, true, mapper);
            }
          ASSERT_TRUE(got == want) << bitsOf(from) << " -> " << bitsOf(to) << " bits, width " << w
                                   << " invert " << invert;
        }
}

TEST(PixelRows, DibRowsAtEveryDepthFollowThePixelRule) {
  unsigned seed = 900;
  for (PixelFormat from : kFormats)
    for (int w : kWidths)
      for (const auto& [bits, five65] : {std::pair{16, false}, std::pair{16, true},
                                         std::pair{24, false}, std::pair{32, false}}) {
        const Bitmap src = noiseBitmap(w, 3, from, seed++);
        // dibRows gives bottom-up rows, so source row y is expected at stored row 2 - y, each
        // padded to rowStride.
        const DibRows dib = dibRows(src, bits, five65);
        const PixelLayout l = bits == 32   ? PixelLayout::Bgra32
                              : bits == 24 ? PixelLayout::Bgr24
                              : five65     ? PixelLayout::Rgb565
                                           : PixelLayout::Rgb555;
        const std::size_t stride = rowStride(bits, w);
        Bytes want(stride * 3, 0);
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < w; ++x) {
            writePixel(l, want.data() + std::size_t(2 - y) * stride, x, readPixel(src, x, y, 0),
                       true, IndexMapper());
          }
        ASSERT_EQ(dib.rows, want) << bitsOf(from) << " -> " << bits << " bits, width " << w;
      }
}

TEST(PixelRows, InvertingTwiceRestoresAndLeavesAlpha) {
  for (PixelLayout l : kLayouts)
    for (int w : kWidths) {
      const Bytes before = noise(rowStride(bitsOf(l), w), unsigned(w));
      Bytes row = before;
      for (int x = 0; x < w; ++x) invertPixel(l, row.data(), x);
      const Bgra a = readPixel(l, before.data(), w - 1, nullptr, 0),
                 b = readPixel(l, row.data(), w - 1, nullptr, 0);
      if (!isIndexed(l)) {
        // In direct-colour layouts, inversion gives each channel 255 minus its old value.
        EXPECT_EQ(int(b.r), 255 - a.r) << bitsOf(l);
      }
      if (l == PixelLayout::Bgra32) {
        EXPECT_EQ(b.a, a.a);
      }
      for (int x = 0; x < w; ++x) invertPixel(l, row.data(), x);
      ASSERT_EQ(row, before) << bitsOf(l) << " width " << w;
    }
}

// Icons drawn on targets of every format, at their size, enlarged and shrunk, give what the
// drawing rule gives pixel by pixel, whichever path draws them.
TEST(IconRule, DrawIconFollowsTheRuleForEveryFormat) {
  unsigned seed = 1100;
  for (PixelFormat cf : {PixelFormat::Pf1, PixelFormat::Pf4, PixelFormat::Pf8, PixelFormat::Pf16,
                         PixelFormat::Pf24, PixelFormat::Pf32})
    for (bool alpha : {false, true})
      for (int side : kWidths) {
        if (alpha && cf != PixelFormat::Pf32) continue;
        Bitmap colour = noiseBitmap(side, side, cf, seed++);
        // With every alpha byte cleared, the 32-bit icon falls back to the mask rule.
        if (cf == PixelFormat::Pf32 && !alpha)
          for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) colour.setAlpha(x, y, 0);
        Bitmap mask(side, side, PixelFormat::Pf8);
        const Bytes holes = noise(std::size_t(side) * side, seed++);
        for (int y = 0; y < side; ++y)
          for (int x = 0; x < side; ++x)
            mask.scanLine(y)[x] = holes[std::size_t(y * side + x)] & 1 ? 255 : 0;
        const Icon icon = *Icon::create(colour, mask);
        const bool blend = icon.alphaBlended();
        for (PixelFormat tf : kFormats)
          for (const int size : {side, side * 3 / 2, std::max(1, side * 2 / 3)}) {
            Bitmap got = noiseBitmap(size + 2, size + 2, tf, seed++, true), want = got;
            drawIcon(got, icon, 1, 1, size, size);
            const IndexMapper mapper(want);
            for (int ty = 1; ty <= size; ++ty)
              for (int tx = 1; tx <= size; ++tx) {
                // The nearest source pixel is found by truncation. For side 7 drawn at 10, target
                // column 10 samples (10 - 1) * 7 / 10 = 6.
                const int sx = (tx - 1) * side / size, sy = (ty - 1) * side / size;
                const Bgra c = readPixel(colour, sx, sy, 0);
                Bgra t = readPixel(want, tx, ty, 0);
                const unsigned a = c.a;
                auto rule = [&](std::uint8_t tv, std::uint8_t cv) {
                  // Blending truncates, as drawIcon's own blend does.
                  if (blend) return std::uint8_t((cv * a + tv * (255 - a)) / 255);
                  // Mask rule: keep the target channel where the mask bit is set, clear it where
                  // it is not, then XOR in the colour.
                  return std::uint8_t((tv & (icon.maskBit(sx, sy) ? 0xFF : 0)) ^ cv);
                };
                // The target's own alpha is carried over unchanged.
                t = Bgra{rule(t.b, c.b), rule(t.g, c.g), rule(t.r, c.r), t.a};
                writePixel(layoutOf(tf), want.scanLine(ty), tx, t, false, mapper);
              }
            ASSERT_TRUE(got == want) << bitsOf(layoutOf(cf)) << "-bit icon of " << side << " on "
                                     << bitsOf(layoutOf(tf)) << " bits at " << size;
          }
      }
}

TEST(PixelFormat, AlphaCountsWhereAny32BitByteIsSet) {
  // A fresh 32-bit bitmap has no alpha, and setting one byte in the last pixel is enough to change
  // that.
  Bitmap b(9, 7, PixelFormat::Pf32);
  EXPECT_FALSE(hasAlpha(b));
  b.setAlpha(8, 6, 1);
  EXPECT_TRUE(hasAlpha(b));
  Bitmap c(9, 7, PixelFormat::Pf24);
  c.fillBytes(255);
  // A 24-bit bitmap never counts as having alpha, even when every byte is 255.
  EXPECT_FALSE(hasAlpha(c));
}

}  // namespace
}  // namespace quorlen
