#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/palette.h"
#include "platform/pixel_format.h"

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
  if (sameLayout(format, format_)) {
    format_ = format;
    notePalette();
    return;
  }
  // Row by row through B, G, R, A: a 32-bit pixel of a source without alpha gets alpha 0, the
  // palette formats the nearest colour of their standard palette.
  Bitmap out(width_, height_, format);
  const IndexMapper mapper(out);
  std::vector<std::uint8_t> scratch;
  for (int y = 0; y < height_ && format != PixelFormat::None; ++y)
    convertRow(*this, out, y, mapper, scratch);
  *this = std::move(out);
}

Color Bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const Bgra v = readPixel(*this, x, y, 255);
  return rgb(v.r, v.g, v.b);
}

void Bitmap::setPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const Bgra v{std::uint8_t(blueOf(c)), std::uint8_t(greenOf(c)), std::uint8_t(redOf(c)), 0};
  writePixel(layoutOf(format_), scanLine(y), x, v, false, IndexMapper(*this));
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
