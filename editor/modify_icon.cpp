/*
 * Builds the editor's colour image and 8-bit mask from an icon. A monochrome icon's picture is
 * read from the lower half of its double-height mask; any other icon's colour image is copied and
 * set to 32 or 24 bits. The mask is 255 wherever maskBit is set, and a 32-bit image gets alpha 255
 * - mask unless it has a pixel with alpha 0 and the icon is alpha-blended.
 */
#include "editor/modify_icon.h"

#include <algorithm>
#include <cstdint>

#include "editor/size_page.h"
#include "platform/pixel_format.h"

namespace quorlen {

IconImages ImagesOfIcon(const Icon& icon, int bitCount) {
  IconImages out;
  const Bitmap& andBits = icon.mask();
  int w = andBits.width();
  int h = andBits.height();
  if (icon.monochrome()) {
    // The platform's monochrome mask is double height: the transparency mask on top, the
    // image mask below. The top half is the mask; the bottom half is the picture.
    h /= 2;
    out.colour = Bitmap(w, h, PixelFormat::Pf24);
    out.colour.fillBytes(0);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* bits = andBits.scanLine(h + y);
      std::uint8_t* row = out.colour.scanLine(y);
      for (int x = 0; x < w; ++x)
        if (readIndex(1, bits, x)) std::fill_n(row + 3 * x, 3, std::uint8_t(255));
    }
  } else {
    out.colour = icon.colour();
    out.colour.setFormat(bitCount == 32 ? PixelFormat::Pf32 : PixelFormat::Pf24);
    w = out.colour.width();
    h = out.colour.height();
  }
  out.mask = MakeMask(w, h, 0);
  // Both loops also stop at the AND bitmap's size, so any colour pixels beyond it keep mask 0,
  // which is opaque.
  for (int y = 0; y < h && y < andBits.height(); ++y)
    for (int x = 0; x < w && x < andBits.width(); ++x)
      if (icon.maskBit(x, y)) out.mask.scanLine(y)[x] = 255;

  if (out.colour.format() == PixelFormat::Pf32) {
    bool anyTransparent = false;
    for (int y = 0; y < h && !anyTransparent; ++y)
      for (int x = 0; x < w; ++x)
        if (out.colour.scanLine(y)[4 * x + 3] == 0) {
          anyTransparent = true;
          break;
        }
    if (!anyTransparent || !icon.alphaBlended())
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          out.colour.scanLine(y)[4 * x + 3] = std::uint8_t(255 - out.mask.scanLine(y)[x]);
  }
  return out;
}

}  // namespace quorlen
