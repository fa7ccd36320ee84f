#include "platform/dib.h"

#include <cstring>

namespace quorlen {

DibRows dibRows(const Bitmap& bitmap, int bits, bool rgb565) {
  DibRows out;
  if (bitmap.empty() || bitmap.format() == PixelFormat::None) return out;
  out.rows.resize(rowStride(bits, bitmap.width()) * std::size_t(bitmap.height()));
  if (!dibRowsInto(bitmap, bits, rgb565, out.rows, &out.colourTable)) return DibRows{};
  out.bits = bits;
  return out;
}

bool dibRowsInto(const Bitmap& bitmap, int bits, bool rgb565, std::span<std::uint8_t> rows,
                 std::vector<PaletteEntry>* colourTable) {
  if (bitmap.empty() || bitmap.format() == PixelFormat::None) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const int w = bitmap.width(), h = bitmap.height();
  const std::size_t stride = rowStride(bits, w);
  if (rows.size() != stride * std::size_t(h)) return false;
  if (colourTable) colourTable->clear();

  if (bits <= 8) {
    // Palette depths: a bitmap of that depth keeps its palette and indices; any other is
    // converted like a format change.
    const Bitmap* src = &bitmap;
    Bitmap converted;
    if (bitmap.bits() != bits) {
      converted = bitmap;
      converted.setFormat(formatForBits(bits));
      src = &converted;
    }
    if (colourTable) {
      *colourTable = src->palette();
      colourTable->resize(std::size_t(1) << bits);
      for (auto& e : *colourTable) e.reserved = 0;
    }
    const std::size_t used = rowStride(bits, w);
    for (int y = 0; y < h; ++y) {
      std::uint8_t* dst = rows.data() + std::size_t(h - 1 - y) * stride;
      std::memcpy(dst, src->scanLine(y), used);
      // Clear the bits beyond the last pixel of the row: padding is always 0.
      const std::size_t usedBits = std::size_t(bits) * std::size_t(w);
      const std::size_t full = usedBits / 8, rest = usedBits % 8;
      if (rest) dst[full] &= std::uint8_t(0xFF << (8 - rest));
      std::memset(dst + full + (rest ? 1 : 0), 0, stride - full - (rest ? 1 : 0));
    }
    return true;
  }

  const bool same = bitmap.bits() == bits && (bits != 16 || rgb565);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = bitmap.scanLine(y);
    std::uint8_t* dst = rows.data() + std::size_t(h - 1 - y) * stride;
    const std::size_t used = std::size_t(w) * std::size_t(bits / 8);
    std::memset(dst + used, 0, stride - used);
    if (same) {
      std::memcpy(dst, src, used);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      int b, g, r;
      if (bitmap.bits() == 24 || bitmap.bits() == 32) {
        const std::uint8_t* p = src + std::size_t(x) * std::size_t(bitmap.bytesPerPixel());
        b = p[0]; g = p[1]; r = p[2];
      } else {
        const Color c = bitmap.pixel(x, y);
        b = blueOf(c); g = greenOf(c); r = redOf(c);
      }
      switch (bits) {
        case 16: {
          const unsigned v = rgb565 ? (unsigned(b) >> 3) | ((unsigned(g) >> 2) << 5) | ((unsigned(r) >> 3) << 11)
                                    : (unsigned(b) >> 3) | ((unsigned(g) >> 3) << 5) | ((unsigned(r) >> 3) << 10);
          dst[x * 2] = std::uint8_t(v & 0xFF);
          dst[x * 2 + 1] = std::uint8_t(v >> 8);
          break;
        }
        case 24:
          dst[x * 3] = std::uint8_t(b); dst[x * 3 + 1] = std::uint8_t(g); dst[x * 3 + 2] = std::uint8_t(r);
          break;
        default:  // 32 from a depth without alpha: the fourth byte is 0
          dst[x * 4] = std::uint8_t(b); dst[x * 4 + 1] = std::uint8_t(g); dst[x * 4 + 2] = std::uint8_t(r);
          dst[x * 4 + 3] = 0;
          break;
      }
    }
  }
  return true;
}

}  // namespace quorlen
