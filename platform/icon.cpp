#include "platform/icon.h"

#include <algorithm>
#include <cstring>

#include "platform/palette.h"
#include "platform/pixel_format.h"

namespace quorlen {
namespace {

// Whether a mask pixel is pure white: index 255 of an 8-bit mask, or the colour white.
bool whiteMaskPixel(const Bitmap& mask, int x, int y) {
  if (mask.format() == PixelFormat::Pf8 && mask.scanLine(y)[x] == 255) return true;
  return mask.pixel(x, y) == rgb(255, 255, 255);
}

bool getBit(const Bitmap& bm, int x, int y) { return readIndex(1, bm.scanLine(y), x) != 0; }

// Icon colour of pixel (sx, sy) as B, G, R (and its alpha byte for a 32-bit image, else 0).
Bgra iconColour(const Icon& icon, int sx, int sy) {
  if (icon.monochrome()) {
    // The XOR half of a monochrome icon's mask: bit 1 is white, 0 black.
    const std::uint8_t v = getBit(icon.mask(), sx, sy + icon.height()) ? 0xFF : 0;
    return Bgra{v, v, v, 0};
  }
  return readPixel(icon.colour(), sx, sy, 0);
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
    for (int x = 0; x < w; ++x) writeIndex(1, bits.scanLine(y), x, whiteMaskPixel(mask, x, y));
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
  packWhiteMask(mask, std::min(colour.width(), mask.width()),
                std::min(colour.height(), mask.height()), icon.mask_);
  return icon;
}

int Icon::width() const { return mask_.width(); }

int Icon::height() const { return monochrome() ? mask_.height() / 2 : mask_.height(); }

bool Icon::alphaBlended() const { return !monochrome() && hasAlpha(colour_); }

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
         std::min({x + w, clip.right, target.width()}),
         std::min({y + h, clip.bottom, target.height()})};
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
        if (blend)
          drawBlendedPixel(row, c, c[3]);
        else
          drawMaskedPixel(row, c, readIndex(1, mrow, sx) ? 0xFF : 0x00);
      }
    }
    return;
  }

  // Any other target or colour image, pixel by pixel through B, G, R.
  const PixelLayout layout = layoutOf(target.format());
  const IndexMapper mapper(target);
  for (int ty = r.top; ty < r.bottom; ++ty) {
    const int sy = int(std::int64_t(ty - y) * ih / h);
    std::uint8_t* row = target.scanLine(ty);
    for (int tx = r.left; tx < r.right; ++tx) {
      const int sx = sxOf[std::size_t(tx - r.left)];
      std::uint8_t c[4], t[4];
      const Bgra shown = iconColour(icon, sx, sy),
                 before = readPixel(layout, row, tx, &target.palette(), 0);
      std::memcpy(c, &shown, 4);
      std::memcpy(t, &before, 4);
      if (blend)
        drawBlendedPixel(t, c, c[3]);
      else
        drawMaskedPixel(t, c, icon.maskBit(sx, sy) ? 0xFF : 0x00);
      writePixel(layout, row, tx, Bgra{t[0], t[1], t[2], 0}, false, mapper);
    }
  }
}

void drawIcon(Bitmap& target, const Icon& icon, int x, int y, int w, int h) {
  drawIconClipped(target, icon, x, y, w, h, Rect{0, 0, target.width(), target.height()});
}

}  // namespace quorlen
