#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/palette.h"
#include "platform/palette_index.h"

namespace quorlen {

int bitsOf(PixelFormat f) {
  switch (f) {
    case PixelFormat::Pf1: return 1;
    case PixelFormat::Pf4: return 4;
    case PixelFormat::Pf8: return 8;
    case PixelFormat::Pf16: return 16;
    case PixelFormat::Pf24: return 24;
    case PixelFormat::Pf32:
    case PixelFormat::Device: return 32;
    case PixelFormat::None: break;
  }
  return 0;
}

PixelFormat formatForBits(int bits) {
  switch (bits) {
    case 1: return PixelFormat::Pf1;
    case 4: return PixelFormat::Pf4;
    case 8: return PixelFormat::Pf8;
    case 16: return PixelFormat::Pf16;
    case 24: return PixelFormat::Pf24;
    case 32: return PixelFormat::Pf32;
    default: return PixelFormat::None;
  }
}

std::size_t rowStride(int bits, int width) {
  if (bits <= 0 || width <= 0) return 0;
  return std::size_t((std::uint64_t(bits) * std::uint64_t(width) + 31) / 32 * 4);
}

namespace {

const std::vector<PaletteEntry>* defaultPalette(PixelFormat f) {
  switch (f) {
    case PixelFormat::Pf1: return &monochromePalette();
    case PixelFormat::Pf4: return &standard16Palette();
    case PixelFormat::Pf8: return &halftonePalette();
    default: return nullptr;
  }
}

// Reads pixel x of a row as B, G, R, A (A = 255 for formats without alpha).
inline void readPixel(const Bitmap& bm, const std::uint8_t* row, int x, std::uint8_t& b,
                      std::uint8_t& g, std::uint8_t& r, std::uint8_t& a) {
  a = 255;
  switch (bm.format()) {
    case PixelFormat::Pf32:
    case PixelFormat::Device: {
      const std::uint8_t* p = row + std::size_t(x) * 4;
      b = p[0]; g = p[1]; r = p[2]; a = p[3];
      return;
    }
    case PixelFormat::Pf24: {
      const std::uint8_t* p = row + std::size_t(x) * 3;
      b = p[0]; g = p[1]; r = p[2];
      return;
    }
    case PixelFormat::Pf16: {
      unsigned w = row[x * 2] | (row[x * 2 + 1] << 8);
      unsigned r5 = (w >> 11) & 31, g6 = (w >> 5) & 63, b5 = w & 31;
      r = std::uint8_t((r5 << 3) | (r5 >> 2));
      g = std::uint8_t((g6 << 2) | (g6 >> 4));
      b = std::uint8_t((b5 << 3) | (b5 >> 2));
      return;
    }
    case PixelFormat::Pf8:
    case PixelFormat::Pf4:
    case PixelFormat::Pf1: {
      const unsigned idx = readPaletteIndex(bm.format(), row, x);
      const auto& pal = bm.palette();
      if (idx < pal.size()) { b = pal[idx].b; g = pal[idx].g; r = pal[idx].r; }
      else { b = g = r = 0; }
      return;
    }
    case PixelFormat::None: break;
  }
  b = g = r = 0;
}

unsigned nearestIndex(PixelFormat f, bool standard, const std::vector<PaletteEntry>& pal, int r,
                      int g, int b) {
  if (standard) {
    if (f == PixelFormat::Pf8) return nearestHalftone(r, g, b);
    if (f == PixelFormat::Pf4) return nearestStandard16(r, g, b);
    if (f == PixelFormat::Pf1) return nearestMonochrome(r, g, b);
  }
  return nearestInPalette(pal, r, g, b);
}

}  // namespace

Bitmap::Bitmap(int width, int height, PixelFormat format)
    : width_(std::max(0, width)), height_(std::max(0, height)), format_(format) {
  allocate();
}

void Bitmap::allocate() {
  if (width_ > kMaxBitmapSide || height_ > kMaxBitmapSide ||
      std::int64_t(width_) * height_ > kMaxBitmapPixels)
    throw std::length_error("bitmap too large");
  stride_ = rowStride(bits(), width_);
  data_.assign(stride_ * std::size_t(height_), 0);
  if (auto* p = defaultPalette(format_)) {
    if (palette_.size() != p->size()) palette_ = *p;
  } else {
    palette_.clear();
  }
  notePalette();
}

void Bitmap::notePalette() {
  const auto* p = defaultPalette(format_);
  standardPalette_ = p && palette_ == *p;
}

void Bitmap::setPalette(std::vector<PaletteEntry> p) {
  // Only palette formats carry one; it always has 2^bits entries.
  if (bits() == 0 || bits() > 8) return;
  p.resize(std::size_t(1) << bits());
  palette_ = std::move(p);
  notePalette();
}

void Bitmap::setSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_) return;
  // Build the new store first: a size over the limits throws and leaves this bitmap as it was.
  Bitmap out(width, height, format_);
  if (!palette_.empty()) {
    out.palette_ = palette_;
    out.notePalette();
  }
  // Copy the pixels of the common top-left area; the bits of a packed format's last byte that
  // lay beyond the old width are cleared, so every new pixel is 0.
  const int h = std::min(height, height_);
  const std::size_t usedBits = std::size_t(bits()) * std::size_t(std::min(width, width_));
  const std::size_t full = usedBits / 8, rest = usedBits % 8;
  for (int y = 0; y < h; ++y) {
    if (full) std::memcpy(out.scanLine(y), scanLine(y), full);  // a 0-wide store has no data
    if (rest) out.scanLine(y)[full] = std::uint8_t(scanLine(y)[full] & (0xFF << (8 - rest)));
  }
  *this = std::move(out);
}

void Bitmap::setFormat(PixelFormat format) {
  if (format == format_) return;
  if (format_ == PixelFormat::None || empty()) {
    format_ = format;
    palette_.clear();
    allocate();
    return;
  }
  // 32 <-> device are the same storage.
  bool same32 = bits() == 32 && bitsOf(format) == 32;
  if (same32) { format_ = format; notePalette(); return; }

  Bitmap out(width_, height_, format);
  const auto& pal = out.palette();
  // 32 <-> 24 bits: the colour bytes copied, alpha dropped or added as 0.
  if ((bits() == 32 && out.bits() == 24) || (bits() == 24 && out.bits() == 32)) {
    const bool widen = out.bits() == 32;
    for (int y = 0; y < height_; ++y) {
      const std::uint8_t* src = scanLine(y);
      std::uint8_t* dst = out.scanLine(y);
      if (widen) {
        for (int x = 0; x < width_; ++x, src += 3, dst += 4) {
          dst[0] = src[0]; dst[1] = src[1]; dst[2] = src[2]; dst[3] = 0;
        }
      } else {
        for (int x = 0; x < width_; ++x, src += 4, dst += 3) {
          dst[0] = src[0]; dst[1] = src[1]; dst[2] = src[2];
        }
      }
    }
    *this = std::move(out);
    return;
  }
  // 24 and 32 bits to a standard palette: whole rows through the row mapper, then packed.
  if ((bits() == 24 || bits() == 32) && out.bits() <= 8 && out.standardPalette_) {
    const int step = bits() / 8;
    std::vector<std::uint8_t> idx(static_cast<std::size_t>(width_));
    for (int y = 0; y < height_; ++y) {
      std::uint8_t* dst = out.scanLine(y);
      if (format == PixelFormat::Pf8) {  // one index a byte: mapped straight into the row
        nearestStandardRow(8, scanLine(y), step, width_, dst);
        continue;
      }
      nearestStandardRow(out.bits(), scanLine(y), step, width_, idx.data());
      if (format == PixelFormat::Pf4) {
        int x = 0;
        for (; x + 1 < width_; x += 2) dst[x >> 1] = std::uint8_t((idx[x] << 4) | idx[x + 1]);
        if (x < width_) dst[x >> 1] = std::uint8_t(idx[x] << 4);
      } else {
        for (int x = 0; x < width_; x += 8) {
          std::uint8_t byte = 0;
          for (int k = 0; k < 8 && x + k < width_; ++k) byte |= std::uint8_t(idx[x + k] << (7 - k));
          dst[x >> 3] = byte;
        }
      }
    }
    *this = std::move(out);
    return;
  }
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* src = scanLine(y);
    std::uint8_t* dst = out.scanLine(y);
    for (int x = 0; x < width_; ++x) {
      std::uint8_t b, g, r, a;
      readPixel(*this, src, x, b, g, r, a);
      switch (format) {
        case PixelFormat::Pf32:
        case PixelFormat::Device: {
          std::uint8_t* p = dst + std::size_t(x) * 4;
          p[0] = b; p[1] = g; p[2] = r; p[3] = 0;  // a format change adds alpha 0
          break;
        }
        case PixelFormat::Pf24: {
          std::uint8_t* p = dst + std::size_t(x) * 3;
          p[0] = b; p[1] = g; p[2] = r;
          break;
        }
        case PixelFormat::Pf16: {
          unsigned w = (unsigned(b) >> 3) | ((unsigned(g) >> 2) << 5) | ((unsigned(r) >> 3) << 11);
          dst[x * 2] = std::uint8_t(w & 0xFF);
          dst[x * 2 + 1] = std::uint8_t(w >> 8);
          break;
        }
        case PixelFormat::Pf8:
        case PixelFormat::Pf4:
        case PixelFormat::Pf1:
          writePaletteIndex(format, dst, x, nearestIndex(format, out.standardPalette_, pal, r, g, b));
          break;
        case PixelFormat::None: break;
      }
    }
  }
  *this = std::move(out);
}

Color Bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  std::uint8_t b, g, r, a;
  readPixel(*this, scanLine(y), x, b, g, r, a);
  return rgb(r, g, b);
}

void Bitmap::setPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* row = scanLine(y);
  int r = redOf(c), g = greenOf(c), b = blueOf(c);
  switch (format_) {
    case PixelFormat::Pf32:
    case PixelFormat::Device: {
      std::uint8_t* p = row + std::size_t(x) * 4;
      p[0] = std::uint8_t(b); p[1] = std::uint8_t(g); p[2] = std::uint8_t(r);
      break;
    }
    case PixelFormat::Pf24: {
      std::uint8_t* p = row + std::size_t(x) * 3;
      p[0] = std::uint8_t(b); p[1] = std::uint8_t(g); p[2] = std::uint8_t(r);
      break;
    }
    case PixelFormat::Pf16: {
      unsigned w = (unsigned(b) >> 3) | ((unsigned(g) >> 2) << 5) | ((unsigned(r) >> 3) << 11);
      row[x * 2] = std::uint8_t(w & 0xFF);
      row[x * 2 + 1] = std::uint8_t(w >> 8);
      break;
    }
    case PixelFormat::Pf8:
    case PixelFormat::Pf4:
    case PixelFormat::Pf1:
      writePaletteIndex(format_, row, x, nearestIndex(format_, standardPalette_, palette_, r, g, b));
      break;
    case PixelFormat::None: break;
  }
}

std::uint8_t Bitmap::alpha(int x, int y) const {
  if (bits() != 32 || x < 0 || y < 0 || x >= width_ || y >= height_) return 255;
  return scanLine(y)[std::size_t(x) * 4 + 3];
}

void Bitmap::setAlpha(int x, int y, std::uint8_t a) {
  if (bits() != 32 || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  scanLine(y)[std::size_t(x) * 4 + 3] = a;
}

void Bitmap::fillBytes(std::uint8_t value) { std::fill(data_.begin(), data_.end(), value); }

bool operator==(const Bitmap& a, const Bitmap& b) {
  if (a.width_ != b.width_ || a.height_ != b.height_ || a.format_ != b.format_) return false;
  if (a.palette_ != b.palette_) return false;
  // Compare only the bits that belong to pixels, not the row padding.
  std::size_t usedBits = std::size_t(a.bits()) * std::size_t(a.width_);
  std::size_t full = usedBits / 8, rest = usedBits % 8;
  for (int y = 0; y < a.height_; ++y) {
    const std::uint8_t* ra = a.scanLine(y);
    const std::uint8_t* rb = b.scanLine(y);
    if (std::memcmp(ra, rb, full) != 0) return false;
    if (rest) {
      std::uint8_t m = std::uint8_t(0xFF << (8 - rest));
      if ((ra[full] & m) != (rb[full] & m)) return false;
    }
  }
  return true;
}

}  // namespace quorlen
