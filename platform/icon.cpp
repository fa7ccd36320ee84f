#include "platform/icon.h"

#include <algorithm>
#include <cstring>

#include "platform/palette.h"

namespace quorlen {
namespace {

bool is32(const Bitmap& bm) { return bm.bits() == 32; }

// Whether a mask pixel is pure white: index 255 of an 8-bit mask, or the colour white.
bool whiteMaskPixel(const Bitmap& mask, int x, int y) {
  if (mask.format() == PixelFormat::Pf8 && mask.scanLine(y)[x] == 255) return true;
  return mask.pixel(x, y) == rgb(255, 255, 255);
}

void setBit(Bitmap& bm, int x, int y, bool on) {
  std::uint8_t& byte = bm.scanLine(y)[x >> 3];
  const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
  if (on) byte |= bit;
  else byte &= std::uint8_t(~bit);
}

bool getBit(const Bitmap& bm, int x, int y) {
  return (bm.scanLine(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

bool anyAlpha(const Bitmap& colour) {
  if (!is32(colour)) return false;
  for (int y = 0; y < colour.height(); ++y) {
    const std::uint8_t* row = colour.scanLine(y);
    for (int x = 0; x < colour.width(); ++x)
      if (row[std::size_t(x) * 4 + 3] != 0) return true;
  }
  return false;
}

// Icon colour of pixel (sx, sy) as B, G, R (and its alpha byte for a 32-bit image).
void iconColour(const Icon& icon, int sx, int sy, std::uint8_t out[4]) {
  if (icon.monochrome()) {
    // The XOR half of a monochrome icon's mask: bit 1 is white, 0 black.
    const std::uint8_t v = getBit(icon.mask(), sx, sy + icon.height()) ? 0xFF : 0;
    out[0] = out[1] = out[2] = v;
    out[3] = 0;
    return;
  }
  const Bitmap& c = icon.colour();
  if (c.bits() == 32) {
    std::memcpy(out, c.scanLine(sy) + std::size_t(sx) * 4, 4);
  } else if (c.bits() == 24) {
    std::memcpy(out, c.scanLine(sy) + std::size_t(sx) * 3, 3);
    out[3] = 0;
  } else {
    const Color v = c.pixel(sx, sy);
    out[0] = std::uint8_t(blueOf(v));
    out[1] = std::uint8_t(greenOf(v));
    out[2] = std::uint8_t(redOf(v));
    out[3] = 0;
  }
}

// Packs the white pixels of mask rows [0, h) x [0, w) as set bits into `bits` (a Pf1 bitmap at
// least that large, cleared): an 8-bit mask through a per-index table, others per pixel.
void packWhiteMask(const Bitmap& mask, int w, int h, Bitmap& bits) {
  if (mask.format() == PixelFormat::Pf8) {
    bool white[256];
    const auto& pal = mask.palette();
    for (int i = 0; i < 256; ++i)
      white[i] = i == 255 || (std::size_t(i) < pal.size() && pal[std::size_t(i)].r == 255 &&
                              pal[std::size_t(i)].g == 255 && pal[std::size_t(i)].b == 255);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* src = mask.scanLine(y);
      std::uint8_t* dst = bits.scanLine(y);
      for (int x = 0; x < w; x += 8) {
        std::uint8_t byte = 0;
        const int n = std::min(8, w - x);
        for (int k = 0; k < n; ++k) byte |= std::uint8_t(white[src[x + k]] << (7 - k));
        dst[x >> 3] = byte;
      }
    }
    return;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) setBit(bits, x, y, whiteMaskPixel(mask, x, y));
}

}  // namespace

std::optional<Icon> Icon::create(const Bitmap& colour, const Bitmap& mask) {
  if (mask.empty()) return std::nullopt;
  Icon icon;
  if (colour.empty()) {
    // Monochrome: AND rows on top, XOR rows below, both kept as bits.
    if (mask.height() < 2 || mask.height() % 2 != 0) return std::nullopt;
    icon.mask_ = Bitmap(mask.width(), mask.height(), PixelFormat::Pf1);
    packWhiteMask(mask, mask.width(), mask.height(), icon.mask_);
    return icon;
  }
  // The icon takes the colour image's size; mask pixels it lacks count as opaque.
  icon.colour_ = colour;
  icon.mask_ = Bitmap(colour.width(), colour.height(), PixelFormat::Pf1);
  packWhiteMask(mask, std::min(colour.width(), mask.width()), std::min(colour.height(), mask.height()),
                icon.mask_);
  return icon;
}

int Icon::width() const { return mask_.width(); }

int Icon::height() const { return monochrome() ? mask_.height() / 2 : mask_.height(); }

bool Icon::alphaBlended() const { return !monochrome() && anyAlpha(colour_); }

bool Icon::maskBit(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return false;
  return getBit(mask_, x, y);
}

void drawIconClipped(Bitmap& target, const Icon& icon, int x, int y, int w, int h, Rect clip) {
  if (icon.empty() || target.empty()) return;
  const int iw = icon.width(), ih = icon.height();
  if (w <= 0) w = iw;
  if (h <= 0) h = ih;
  Rect r{std::max({x, clip.left, 0}), std::max({y, clip.top, 0}),
         std::min({x + w, clip.right, target.width()}), std::min({y + h, clip.bottom, target.height()})};
  if (r.right <= r.left || r.bottom <= r.top) return;

  const bool blend = icon.alphaBlended();
  const int tb = target.bits();
  const bool direct = tb == 24 || tb == 32;
  const std::size_t tbpp = direct ? std::size_t(tb / 8) : 0;

  // Each target pixel samples icon pixel ((tx - x) * iw / w, (ty - y) * ih / h): a block per
  // icon pixel when enlarging, every n-th pixel when shrinking.
  std::vector<int> sxOf(std::size_t(r.width()));
  for (int tx = r.left; tx < r.right; ++tx)
    sxOf[std::size_t(tx - r.left)] = int(std::int64_t(tx - x) * iw / w);

  const Bitmap& colour = icon.colour();
  const int cb = icon.monochrome() ? 0 : colour.bits();
  if (direct && (cb == 24 || cb == 32)) {
    // The common case: 24- or 32-bit colour onto a 24- or 32-bit target, straight from the rows.
    const std::size_t cbpp = std::size_t(cb / 8);
    for (int ty = r.top; ty < r.bottom; ++ty) {
      const int sy = int(std::int64_t(ty - y) * ih / h);
      const std::uint8_t* crow = colour.scanLine(sy);
      const std::uint8_t* mrow = icon.mask().scanLine(sy);
      std::uint8_t* row = target.scanLine(ty) + std::size_t(r.left) * tbpp;
      for (int i = 0; i < r.width(); ++i, row += tbpp) {
        const int sx = sxOf[std::size_t(i)];
        const std::uint8_t* c = crow + std::size_t(sx) * cbpp;
        if (blend) {
          const unsigned a = c[3];
          for (int k = 0; k < 3; ++k) row[k] = std::uint8_t((c[k] * a + row[k] * (255 - a)) / 255);
        } else {
          const std::uint8_t m = ((mrow[sx >> 3] >> (7 - (sx & 7))) & 1) ? 0xFF : 0x00;
          for (int k = 0; k < 3; ++k) row[k] = std::uint8_t((row[k] & m) ^ c[k]);
        }
      }
    }
    return;
  }

  for (int ty = r.top; ty < r.bottom; ++ty) {
    const int sy = int(std::int64_t(ty - y) * ih / h);
    std::uint8_t* row = target.scanLine(ty);
    for (int tx = r.left; tx < r.right; ++tx) {
      const int sx = sxOf[std::size_t(tx - r.left)];
      std::uint8_t c[4];
      iconColour(icon, sx, sy, c);
      std::uint8_t t[3];
      if (direct) {
        std::memcpy(t, row + std::size_t(tx) * tbpp, 3);
      } else {
        const Color v = target.pixel(tx, ty);
        t[0] = std::uint8_t(blueOf(v)); t[1] = std::uint8_t(greenOf(v)); t[2] = std::uint8_t(redOf(v));
      }
      if (blend) {
        const unsigned a = c[3];
        for (int k = 0; k < 3; ++k) t[k] = std::uint8_t((c[k] * a + t[k] * (255 - a)) / 255);
      } else {
        const std::uint8_t m = icon.maskBit(sx, sy) ? 0xFF : 0x00;
        for (int k = 0; k < 3; ++k) t[k] = std::uint8_t((t[k] & m) ^ c[k]);
      }
      if (direct) std::memcpy(row + std::size_t(tx) * tbpp, t, 3);
      else target.setPixel(tx, ty, rgb(t[2], t[1], t[0]));
    }
  }
}

void drawIcon(Bitmap& target, const Icon& icon, int x, int y, int w, int h) {
  drawIconClipped(target, icon, x, y, w, h, Rect{0, 0, target.width(), target.height()});
}

}  // namespace quorlen
