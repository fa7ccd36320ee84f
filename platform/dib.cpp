#include "platform/dib.h"

#include <cstring>

#include "platform/pixel_format.h"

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

  // True-colour depths: the stored bytes when the layout is the same, else row by row through
  // B, G, R, A (alpha 0 for a 32-bit row from a depth without alpha).
  const bool same = bitmap.bits() == bits && (bits != 16 || rgb565);
  const PixelLayout layout = bits == 32   ? PixelLayout::Bgra32
                             : bits == 24 ? PixelLayout::Bgr24
                             : rgb565     ? PixelLayout::Rgb565
                                          : PixelLayout::Rgb555;
  const std::size_t used = std::size_t(w) * std::size_t(bits / 8);
  std::vector<std::uint8_t> bgra(same ? 0 : std::size_t(w) * 4);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* dst = rows.data() + std::size_t(h - 1 - y) * stride;
    std::memset(dst + used, 0, stride - used);
    if (same) {
      std::memcpy(dst, bitmap.scanLine(y), used);
      continue;
    }
    readRow(bitmap, y, 0, w, 0, bgra.data());
    writeRow(layout, dst, 0, w, bgra.data(), true, IndexMapper());
  }
  return true;
}

}  // namespace quorlen
