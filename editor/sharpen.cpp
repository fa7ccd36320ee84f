/*
 * Restores edge contrast that shrinking removes from small icons. SharpensSize decides when an
 * icon qualifies. SharpenVisible builds a map of the visible pixels, then runs an unsharp mask
 * that reads only visible neighbours. Hidden pixels therefore neither change nor pull colour into
 * the visible edges.
 */
#include "editor/sharpen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quorlen {

bool SharpensSize(int w, int h, int sw, int sh) {
  // E.g. 32 x 32 from a 64 x 64 picture is sharpened, 32 x 32 from 32 x 32 is not (nothing
  // shrunk), and 48 x 48 never is.
  return w > 0 && h > 0 && w <= kMaxSharpenedSide && h <= kMaxSharpenedSide && (sw > w || sh > h);
}

void SharpenVisible(Bitmap& colour, const Bitmap& mask) {
  const int bpp = colour.bits() / 8;
  if (bpp != 3 && bpp != 4) return;
  const int w = colour.width(), h = colour.height();
  // A mask that does not match in format or size is ignored, and visibility then rests on alpha
  // alone.
  const bool maskOk = mask.bits() == 8 && mask.width() == w && mask.height() == h;
  std::vector<std::uint8_t> shown(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = colour.scanLine(y) + std::size_t(x) * std::size_t(bpp);
      shown[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
          (!maskOk || mask.scanLine(y)[x] == 0) && (bpp == 3 || p[3] > 0);
    }
  // Blurring reads this unchanged copy; reading the image being written would feed already
  // sharpened pixels into their neighbours.
  const Bitmap before = colour;
  static constexpr int kWeight[3] = {1, 2, 1};
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = colour.scanLine(y);
    for (int x = 0; x < w; ++x) {
      if (!shown[std::size_t(y) * std::size_t(w) + std::size_t(x)]) continue;
      int sum[3] = {}, weight = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          if (!shown[std::size_t(ny) * std::size_t(w) + std::size_t(nx)]) continue;
          // The products give corners 1, edges 2 and the centre 4, 16 for a full neighbourhood.
          const int k = kWeight[dx + 1] * kWeight[dy + 1];
          const std::uint8_t* q = before.scanLine(ny) + std::size_t(nx) * std::size_t(bpp);
          for (int c = 0; c < 3; ++c) sum[c] += k * q[c];
          weight += k;
        }
      const std::uint8_t* o = before.scanLine(y) + std::size_t(x) * std::size_t(bpp);
      std::uint8_t* d = row + std::size_t(x) * std::size_t(bpp);
      for (int c = 0; c < 3; ++c) {
        // weight is at least 4, since the pixel itself is visible.
        const double blurred = double(sum[c]) / weight;
        // E.g. a channel of 100 with a blur of 80 becomes 100 + 0.6 * 20 = 112.
        const double v = o[c] + kSharpenAmount * (o[c] - blurred);
        d[c] = std::uint8_t(std::clamp(int(std::lround(v)), 0, 255));
      }
    }
  }
}

}  // namespace quorlen
