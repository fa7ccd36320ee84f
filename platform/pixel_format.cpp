/*
 * Implements the per-layout pixel rules and their row forms. layoutOf maps a bitmap format to a
 * layout, and readPixel and readRow expand any layout to B, G, R, A bytes. writePixel and writeRow
 * pack those bytes back, using an IndexMapper to find palette indices for indexed layouts.
 * convertRow joins reading and writing through a scratch row, with a shortcut that maps 24- and
 * 32-bit rows straight to indices. packIndices and writeIndex share the same
 * most-significant-bit-first packing.
 */
#include "platform/pixel_format.h"

#include <algorithm>
#include <cstring>

#include "platform/palette.h"

namespace quorlen {

// Pf32, Device and None all give Bgra32. No format maps to Rgb555, which arises only where a
// caller passes that layout itself.
PixelLayout layoutOf(PixelFormat f) {
  switch (f) {
    case PixelFormat::Pf1: return PixelLayout::Index1;
    case PixelFormat::Pf4: return PixelLayout::Index4;
    case PixelFormat::Pf8: return PixelLayout::Index8;
    case PixelFormat::Pf16: return PixelLayout::Rgb565;
    case PixelFormat::Pf24: return PixelLayout::Bgr24;
    case PixelFormat::Pf32:
    case PixelFormat::Device:
    case PixelFormat::None: break;
  }
  return PixelLayout::Bgra32;
}

namespace {

// Any layout other than Index8 and Index4 gives 1.
int indexBits(PixelLayout l) {
  return l == PixelLayout::Index8 ? 8 : l == PixelLayout::Index4 ? 4 : 1;
}

}  // namespace

void packIndices(int bits, const std::uint8_t* indices, int count, std::uint8_t* row) {
  if (count <= 0) return;
  if (bits == 8) {
    std::memcpy(row, indices, std::size_t(count));
    return;
  }
  if (bits == 4) {
    int x = 0;
    // Indices are packed in pairs, high nibble first. With count 3, byte 0 becomes idx0 << 4 |
    // idx1, and byte 1 takes idx2 in its high nibble while keeping its low nibble.
    for (; x + 1 < count; x += 2)
      row[x >> 1] = std::uint8_t(((indices[x] & 0xF) << 4) | (indices[x + 1] & 0xF));
    if (x < count) row[x >> 1] = std::uint8_t(((indices[x] & 0xF) << 4) | (row[x >> 1] & 0x0F));
    return;
  }
  int x = 0;
  // Whole bytes of eight indices are built and stored at once, using only the low bit of each
  // index. The leftover pixels go through writeIndex, so the other bits of the last byte keep
  // their value.
  for (; x + 8 <= count; x += 8) {
    std::uint8_t byte = 0;
    for (int k = 0; k < 8; ++k) byte |= std::uint8_t((indices[x + k] & 1) << (7 - k));
    row[x >> 3] = byte;
  }
  for (; x < count; ++x) writeIndex(1, row, x, indices[x]);
}

// Only the palette's address is stored, so the palette must outlive the mapper, and any change to
// it shows in later lookups.
IndexMapper::IndexMapper(int bits, const std::vector<PaletteEntry>& palette, bool standard)
    : bits_(bits), palette_(&palette), standard_(standard) {}

// bits_ is 0 above 8 bits, so none of the standard lookups apply and operator() searches the
// palette.
IndexMapper::IndexMapper(const Bitmap& target)
    : bits_(target.bits() <= 8 ? target.bits() : 0),
      palette_(&target.palette()),
      standard_(target.standardPalette()) {}

unsigned IndexMapper::operator()(int r, int g, int b) const {
  // The precomputed lookups serve only a standard palette at 8, 4 or 1 bits; anything else
  // searches the palette, and a mapper without a palette returns 0.
  if (standard_) {
    if (bits_ == 8) return nearestHalftone(r, g, b);
    if (bits_ == 4) return nearestStandard16(r, g, b);
    if (bits_ == 1) return nearestMonochrome(r, g, b);
  }
  return palette_ ? nearestInPalette(*palette_, r, g, b) : 0;
}

void IndexMapper::row(const std::uint8_t* bgr, int step, int count, std::uint8_t* out) const {
  // bgr[2] is read as red and bgr[0] as blue. Step 3 walks 24-bit rows, and step 4 walks B, G, R,
  // A rows, skipping the fourth byte.
  for (int x = 0; x < count; ++x, bgr += step)
    out[x] = std::uint8_t((*this)(bgr[2], bgr[1], bgr[0]));
}

Bgra readPixel(PixelLayout l, const std::uint8_t* row, int x,
               const std::vector<PaletteEntry>* palette, std::uint8_t missingAlpha) {
  switch (l) {
    case PixelLayout::Bgra32: {
      // Only this layout returns a stored alpha; every other layout gives missingAlpha.
      const std::uint8_t* p = row + std::size_t(x) * 4;
      return Bgra{p[0], p[1], p[2], p[3]};
    }
    case PixelLayout::Bgr24: {
      const std::uint8_t* p = row + std::size_t(x) * 3;
      return Bgra{p[0], p[1], p[2], missingAlpha};
    }
    case PixelLayout::Rgb565: return unpack565(loadWord(row + std::size_t(x) * 2), missingAlpha);
    case PixelLayout::Rgb555: {
      const unsigned w = loadWord(row + std::size_t(x) * 2);
      // The 5-bit channels widen as in unpack565: 31 becomes 255 and 16 becomes 132.
      const unsigned r5 = (w >> 10) & 31, g5 = (w >> 5) & 31, b5 = w & 31;
      return Bgra{std::uint8_t((b5 << 3) | (b5 >> 2)), std::uint8_t((g5 << 3) | (g5 >> 2)),
                  std::uint8_t((r5 << 3) | (r5 >> 2)), missingAlpha};
    }
    case PixelLayout::Index1:
    case PixelLayout::Index4:
    case PixelLayout::Index8: {
      const unsigned idx = readIndex(indexBits(l), row, x);
      // A missing palette, or an index past its end, reads as black instead of indexing out of
      // range.
      if (!palette || idx >= palette->size()) return Bgra{0, 0, 0, missingAlpha};
      const PaletteEntry& e = (*palette)[idx];
      return Bgra{e.b, e.g, e.r, missingAlpha};
    }
  }
  return Bgra{0, 0, 0, missingAlpha};
}

void writePixel(PixelLayout l, std::uint8_t* row, int x, Bgra v, bool takeAlpha,
                const IndexMapper& mapper) {
  switch (l) {
    case PixelLayout::Bgra32: {
      std::uint8_t* p = row + std::size_t(x) * 4;
      p[0] = v.b;
      p[1] = v.g;
      p[2] = v.r;
      // Without takeAlpha the target's fourth byte keeps its value; a 24-bit pixel has no alpha at
      // all.
      if (takeAlpha) p[3] = v.a;
      return;
    }
    case PixelLayout::Bgr24: {
      std::uint8_t* p = row + std::size_t(x) * 3;
      p[0] = v.b;
      p[1] = v.g;
      p[2] = v.r;
      return;
    }
    case PixelLayout::Rgb565: storeWord(row + std::size_t(x) * 2, pack565(v.b, v.g, v.r)); return;
    case PixelLayout::Rgb555: storeWord(row + std::size_t(x) * 2, pack555(v.b, v.g, v.r)); return;
    case PixelLayout::Index1:
    case PixelLayout::Index4:
    // The mapper takes r, g, b in that order, and writeIndex keeps the other bits of the byte.
    case PixelLayout::Index8: writeIndex(indexBits(l), row, x, mapper(v.r, v.g, v.b)); return;
  }
}

void readRow(PixelLayout l, const std::uint8_t* row, int x0, int count,
             const std::vector<PaletteEntry>* palette, std::uint8_t missingAlpha,
             std::uint8_t* bgra) {
  if (count <= 0) return;
  switch (l) {
    case PixelLayout::Bgra32:
      // Bgra32 rows are already in output order, so a straight copy is enough.
      std::memcpy(bgra, row + std::size_t(x0) * 4, std::size_t(count) * 4);
      return;
    case PixelLayout::Bgr24: {
      const std::uint8_t* s = row + std::size_t(x0) * 3;
      for (int i = 0; i < count; ++i, s += 3, bgra += 4) {
        bgra[0] = s[0];
        bgra[1] = s[1];
        bgra[2] = s[2];
        bgra[3] = missingAlpha;
      }
      return;
    }
    default:
      for (int i = 0; i < count; ++i, bgra += 4) {
        const Bgra v = readPixel(l, row, x0 + i, palette, missingAlpha);
        // The four bytes of v are copied in field order b, g, r, a.
        std::memcpy(bgra, &v, 4);
      }
      return;
  }
}

void writeRow(PixelLayout l, std::uint8_t* row, int x0, int count, const std::uint8_t* bgra,
              bool takeAlpha, const IndexMapper& mapper) {
  if (count <= 0) return;
  switch (l) {
    case PixelLayout::Bgra32:
    case PixelLayout::Bgr24: {
      const std::size_t step = l == PixelLayout::Bgra32 ? 4 : 3;
      // Only a 32-bit row that takes alpha is copied whole. Otherwise B, G, R are copied pixel by
      // pixel, and a 32-bit row keeps its alpha bytes.
      if (step == 4 && takeAlpha) {
        std::memcpy(row + std::size_t(x0) * 4, bgra, std::size_t(count) * 4);
        return;
      }
      for (std::uint8_t* t = row + std::size_t(x0) * step; count > 0;
           --count, t += step, bgra += 4) {
        t[0] = bgra[0];
        t[1] = bgra[1];
        t[2] = bgra[2];
      }
      return;
    }
    case PixelLayout::Rgb565:
    case PixelLayout::Rgb555: {
      const bool six = l == PixelLayout::Rgb565;
      std::uint8_t* t = row + std::size_t(x0) * 2;
      for (int i = 0; i < count; ++i, t += 2, bgra += 4)
        storeWord(t, six ? pack565(bgra[0], bgra[1], bgra[2]) : pack555(bgra[0], bgra[1], bgra[2]));
      return;
    }
    // 8-bit indices are written straight into the row from x0.
    case PixelLayout::Index8: mapper.row(bgra, 4, count, row + x0); return;
    case PixelLayout::Index4:
    case PixelLayout::Index1: {
      std::vector<std::uint8_t> idx(static_cast<std::size_t>(count));
      mapper.row(bgra, 4, count, idx.data());
      const int bits = indexBits(l);
      // packIndices always starts at pixel 0, so it serves only x0 == 0. Any other start goes
      // index by index; with x0 = 1 in a 4-bit row, for example, the high nibble of byte 0 must be
      // kept.
      if (x0 == 0) {
        packIndices(bits, idx.data(), count, row);
        return;
      }
      for (int i = 0; i < count; ++i) writeIndex(bits, row, x0 + i, idx[std::size_t(i)]);
      return;
    }
  }
}

Bgra readPixel(const Bitmap& bm, int x, int y, std::uint8_t missingAlpha) {
  return readPixel(layoutOf(bm.format()), bm.scanLine(y), x, &bm.palette(), missingAlpha);
}

void readRow(const Bitmap& bm, int y, int x0, int count, std::uint8_t missingAlpha,
             std::uint8_t* bgra) {
  readRow(layoutOf(bm.format()), bm.scanLine(y), x0, count, &bm.palette(), missingAlpha, bgra);
}

void writeRow(Bitmap& bm, int y, int x0, int count, const std::uint8_t* bgra, bool takeAlpha,
              const IndexMapper& mapper) {
  writeRow(layoutOf(bm.format()), bm.scanLine(y), x0, count, bgra, takeAlpha, mapper);
}

void convertRow(const Bitmap& src, Bitmap& dst, int y, const IndexMapper& mapper,
                std::vector<std::uint8_t>& scratch) {
  const int w = src.width();
  const int sb = src.bits(), db = dst.bits();
  // Shortcut for 24- or 32-bit to indexed: indices are mapped from the source bytes with step sb /
  // 8, skipping the B, G, R, A expansion. 8-bit targets are written directly, while 1- and 4-bit
  // targets map into scratch first and are then packed.
  if ((sb == 24 || sb == 32) && db <= 8) {
    if (db == 8) {
      mapper.row(src.scanLine(y), sb / 8, w, dst.scanLine(y));
      return;
    }
    scratch.resize(std::size_t(w));
    mapper.row(src.scanLine(y), sb / 8, w, scratch.data());
    packIndices(db, scratch.data(), w, dst.scanLine(y));
    return;
  }
  // Every other pair goes through B, G, R, A with missingAlpha 0 and takeAlpha true. A 24-bit
  // source therefore gives a 32-bit row with alpha 0, and a 32-bit source keeps its alpha. The
  // width comes from src alone.
  scratch.resize(std::size_t(w) * 4);
  readRow(src, y, 0, w, 0, scratch.data());
  writeRow(dst, y, 0, w, scratch.data(), true, mapper);
}

void invertPixel(PixelLayout l, std::uint8_t* row, int x) {
  switch (l) {
    case PixelLayout::Bgra32:
    case PixelLayout::Bgr24: {
      std::uint8_t* p = row + std::size_t(x) * (l == PixelLayout::Bgra32 ? 4 : 3);
      p[0] = std::uint8_t(~p[0]);
      p[1] = std::uint8_t(~p[1]);
      p[2] = std::uint8_t(~p[2]);
      return;
    }
    case PixelLayout::Rgb565:
    case PixelLayout::Rgb555:
      // Inverting both bytes of the word inverts every bit of every packed channel.
      row[x * 2] = std::uint8_t(~row[x * 2]);
      row[x * 2 + 1] = std::uint8_t(~row[x * 2 + 1]);
      return;
    case PixelLayout::Index1:
    case PixelLayout::Index4:
    case PixelLayout::Index8: {
      const int bits = indexBits(l);
      // XOR with all ones of the index width: a 4-bit index 3 becomes 12, and an 8-bit 0 becomes
      // 255.
      writeIndex(bits, row, x, readIndex(bits, row, x) ^ ((1u << bits) - 1));
      return;
    }
  }
}

bool hasAlpha(const Bitmap& bm) {
  // Any format other than 32 bits has no alpha. The scan stops at the first non-zero alpha byte,
  // so only a bitmap whose alpha is zero everywhere is read in full.
  if (bm.bits() != 32) return false;
  for (int y = 0; y < bm.height(); ++y) {
    const std::uint8_t* row = bm.scanLine(y);
    for (int x = 0; x < bm.width(); ++x)
      if (row[std::size_t(x) * 4 + 3] != 0) return true;
  }
  return false;
}

}  // namespace quorlen
