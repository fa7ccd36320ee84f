/*
 * Two ways of putting one bitmap's colours onto another. copyColours writes B, G, R with alpha 0
 * into a 32-bit target at an offset, clipped on every side, and can leave alone the target pixels
 * that a 32-bit source marks with alpha 0. composeOver blends a picture over a solid colour into a
 * new 24-bit bitmap.
 */
#include "platform/picture_copy.h"

#include <algorithm>
#include <cstdint>

namespace quorlen {

void copyColours(const Bitmap& src, Bitmap& target, int x0, int y0, bool deliveredOnly) {
  const bool src32 = src.format() == PixelFormat::Pf32 || src.format() == PixelFormat::Device;
  // Each loop starts at max(0, -offset) and stops at whichever edge comes first. With x0 = -3, a
  // 10-pixel source and a 5-pixel target, x runs 3..7 and lands on target columns 0..4.
  for (int y = std::max(0, -y0); y < src.height() && y0 + y < target.height(); ++y) {
    for (int x = std::max(0, -x0); x < src.width() && x0 + x < target.width(); ++x) {
      if (deliveredOnly && src32 && src.alpha(x, y) == 0) continue;
      const Color c = src.pixel(x, y);
      // Each pixel is written as 4 bytes, so the target must be 32-bit.
      std::uint8_t* p = target.scanLine(y0 + y) + std::size_t(x0 + x) * 4;
      p[0] = std::uint8_t(blueOf(c));
      p[1] = std::uint8_t(greenOf(c));
      p[2] = std::uint8_t(redOf(c));
      p[3] = 0;
    }
  }
}

Bitmap composeOver(const Bitmap& picture, Color background) {
  Bitmap out(picture.width(), picture.height(), PixelFormat::Pf24);
  const unsigned bb = unsigned(blueOf(background)), bg = unsigned(greenOf(background)),
                 br = unsigned(redOf(background));
  // Only Pf32 blends; Device and every other format count as opaque (a = 255) and keep their own
  // colour.
  const bool withAlpha = picture.format() == PixelFormat::Pf32;
  for (int y = 0; y < picture.height(); ++y) {
    std::uint8_t* d = out.scanLine(y);
    for (int x = 0; x < picture.width(); ++x, d += 3) {
      const Color c = picture.pixel(x, y);
      const unsigned a = withAlpha ? picture.alpha(x, y) : 255u;
      // Adding 127 rounds to the nearest value: c = 200, a = 128 over a background of 0 gives
      // (25600 + 127) / 255 = 100, and a = 0 gives the background exactly.
      d[0] = std::uint8_t((unsigned(blueOf(c)) * a + bb * (255 - a) + 127) / 255);
      d[1] = std::uint8_t((unsigned(greenOf(c)) * a + bg * (255 - a) + 127) / 255);
      d[2] = std::uint8_t((unsigned(redOf(c)) * a + br * (255 - a) + 127) / 255);
    }
  }
  return out;
}

}  // namespace quorlen
