#pragma once
// Transparency page pixel work: the key-colour transparency with a similarity and a region of
// forced-opaque pixels, the square/circle brush blocks and their inverted outline, and the
// magnifier.
#include "platform/bitmap.h"
#include "platform/color.h"

namespace quorlen {

struct TransparencyChoice {
  bool enabled = false;  // "Transparent"
  Color key = 0;         // key colour 0x00BBGGRR
  int similarity = 1;    // T, 1..255
};

// Rebuilds `xorBmp` and `andBmp` (W x H of `viewCopy`) from the view copy. A pixel is
// transparent when the choice is enabled, `region` is 0 there, and each of |B - key B|,
// |G - key G|, |R - key R| is below T; it becomes black (alpha 0) with mask 255. Every other
// pixel takes the view copy's B, G, R (alpha 255) with mask 0. `xorBmp` stays 32-bit when it
// is 32-bit, otherwise it is made 24-bit. `region` may be empty (treated as all 0).
// When a 32-bit view copy uses its alpha, its pixels of alpha 0 (what the size page left outside
// the picture) are always transparent.
void ApplyTransparency(const Bitmap& viewCopy, const Bitmap& region,
                       const TransparencyChoice& choice, Bitmap& xorBmp, Bitmap& andBmp);

// Where an icon of W x H sits in a view of viewW x viewH: ((viewW - W) / 2, (viewH - H) / 2),
// halved with truncation toward zero.
Point CentredOffset(int viewW, int viewH, int W, int H);

// The result view of the page: `view` tiled with `tile` and the icon drawn at CentredOffset.
void RenderTransparencyView(Bitmap& view, const Bitmap& tile, const Bitmap& xorBmp,
                            const Bitmap& andBmp);

enum class BrushShape { Square = 0, Circle = 1 };

// The pixels a brush block of half-size s covers at (x, y): columns x - s .. x + s - 1 and rows
// y - s .. y + s - 1 (a filled square, or the filled circle inscribed in it: pixel centres within
// distance s of the box centre (x, y)); for s = 0 the single pixel (x, y); for s < 0 nothing.
// Calls f(px, py) for each covered pixel inside 0 <= px < width, 0 <= py < height.
template <class F>
void ForEachBrushPixel(int x, int y, int s, BrushShape shape, int width, int height, F&& f) {
  if (s < 0) return;
  if (s == 0) {
    if (x >= 0 && y >= 0 && x < width && y < height) f(x, y);
    return;
  }
  const int y0 = y - s < 0 ? 0 : y - s, y1 = y + s > height ? height : y + s;
  const int x0 = x - s < 0 ? 0 : x - s, x1 = x + s > width ? width : x + s;
  const long long r2 = 4LL * s * s;
  for (int py = y0; py < y1; ++py) {
    const long long dy = 2LL * (py - y) + 1;
    for (int px = x0; px < x1; ++px) {
      if (shape == BrushShape::Circle) {
        const long long dx = 2LL * (px - x) + 1;
        if (dx * dx + dy * dy > r2) continue;
      }
      f(px, py);
    }
  }
}

// Sets the covered pixels of `canvas` to colour `c`. On an 8-bit canvas the byte written is
// the red byte of `c` (pass 0 for black, 0xFFFFFF for white).
void DrawBrushShape(Bitmap& canvas, int x, int y, int s, BrushShape shape, Color c);
// Inverts the colour bytes of the covered pixels (pen mode "not"); applying it twice restores.
void InvertBrushShape(Bitmap& canvas, int x, int y, int s, BrushShape shape);

// Region painting: writes `value` (0 = follow the key colour / inside, 255 = forced opaque /
// outside) into the 8-bit `region` over the block at icon pixel (x, y).
void PaintBrushShape(Bitmap& region, int x, int y, int s, BrushShape shape, std::uint8_t value);

constexpr int kMagnifierSide = 128;
constexpr int kMagnifierSpan = 14;
constexpr int kMagnifierCross = 67;

// The 128 x 128 magnifier (24-bit) for the point (x, y) of `source`: black, then the 14 x 14
// source rectangle (x - 7, y - 7)-(x + 7, y + 7) stretched over it without smoothing (parts
// outside the source stay black), then row 67 and column 67 inverted.
void RenderMagnifier(const Bitmap& source, int x, int y, Bitmap& out);

// Magnifier source point for a pointer at (x, y): x * pictureW / sliderW, y * pictureH / sliderH
// (integer, truncated); a slider at 0 gives the point unchanged.
Point MagnifierPoint(int x, int y, int pictureW, int pictureH, int sliderW, int sliderH);

}  // namespace quorlen
