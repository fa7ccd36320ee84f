#pragma once
// Icon: a value type holding what a platform icon holds, a colour image and a 1-bit AND mask.
#include <cstdint>
#include <optional>

#include "platform/bitmap.h"

namespace quorlen {

class Icon {
 public:
  Icon() = default;
  // Like CreateIconIndirect: `colour` is kept as it is (any format, its own palette); `mask`
  // may be any format; a pure white mask pixel (255 in an 8-bit mask, white otherwise) becomes
  // AND bit 1, everything else 0. An empty colour image makes a monochrome icon whose mask
  // must be of double height (AND rows on top, XOR rows below).
  static std::optional<Icon> create(const Bitmap& colour, const Bitmap& mask);

  bool empty() const { return mask_.empty(); }
  int width() const;
  int height() const;
  bool monochrome() const { return colour_.empty(); }
  // True when drawing blends the colour image by its alpha: a 32-bit colour image with any
  // non-zero alpha byte. An alpha channel that is zero everywhere counts as absent: the mask
  // decides which pixels show.
  bool alphaBlended() const;

  // Copies out, like GetIconInfo: the colour bitmap (empty for a monochrome icon) and the 1-bit
  // mask (double height for a monochrome icon).
  const Bitmap& colour() const { return colour_; }
  const Bitmap& mask() const { return mask_; }
  // AND bit of pixel (x, y) of the (top half of the) mask.
  bool maskBit(int x, int y) const;

 private:
  Bitmap colour_;
  Bitmap mask_;  // Pf1, palette black/white
};

// The icon drawing rule for one pixel, on the B, G, R bytes `t` of the target and `c` of the
// icon's colour image. By the mask: t = (t AND m) XOR c, with m all ones where the AND bit is set
// and 0 elsewhere. By alpha, for a 32-bit colour image with any non-zero alpha byte:
// t = (c * a + t * (255 - a)) / 255. Every drawing of an icon goes through these two.
inline void drawMaskedPixel(std::uint8_t* t, const std::uint8_t* c, std::uint8_t m) {
  t[0] = std::uint8_t((t[0] & m) ^ c[0]);
  t[1] = std::uint8_t((t[1] & m) ^ c[1]);
  t[2] = std::uint8_t((t[2] & m) ^ c[2]);
}
// x / 255 for 0 <= x <= 255 * 255, by a multiply and a shift.
inline unsigned div255(unsigned x) { return (x * 32897u) >> 23; }
inline void drawBlendedPixel(std::uint8_t* t, const std::uint8_t* c, unsigned a) {
  const unsigned na = 255u - a;
  t[0] = std::uint8_t(div255(c[0] * a + t[0] * na));
  t[1] = std::uint8_t(div255(c[1] * a + t[1] * na));
  t[2] = std::uint8_t(div255(c[2] * a + t[2] * na));
}

// Draws `icon` onto `target` at (x, y) scaled to w x h like DrawIconEx(DI_NORMAL): each target
// pixel becomes (target AND mask) XOR colour; a 32-bit colour image with any non-zero alpha byte
// is instead blended over the target: out = (colour * a + target * (255 - a)) / 255. When
// enlarging, each icon pixel becomes a block; when shrinking, pixels are sampled. A width or
// height of 0 or less means the icon's own. 24- and 32-bit targets are drawn byte by byte (a
// 32-bit target's alpha byte is left as it was); other formats through colour values. A
// monochrome icon draws its XOR rows as white (1) and black (0).
void drawIcon(Bitmap& target, const Icon& icon, int x, int y, int w, int h);
// Same, only for the target pixels inside `clip` (for drawing the visible part of a big view).
void drawIconClipped(Bitmap& target, const Icon& icon, int x, int y, int w, int h, Rect clip);

}  // namespace quorlen
