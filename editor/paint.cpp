/*
 * Converts between zoom list items, zoom texts and zoom rates, and paints pen dots and pixel-exact
 * stroke lines into a colour image and its 8-bit mask. It also maps between view and icon
 * coordinates, draws any rectangle of the zoomed view with the hover outline inverted, and fills
 * the brush swatch. ViewToIcon and FootprintFor use the same zoom in opposite directions, so a
 * footprint starts at the top-left view corner of the icon pixel that a view point selects. The
 * two DrawZoomedIcon overloads share one path; the whole-view overload passes a rectangle starting
 * at (0, 0).
 */
#include "editor/paint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "editor/flood_fill.h"
#include "editor/preview.h"
#include "platform/draw.h"
#include "platform/icon.h"

namespace quorlen {

// Nothing limits the index, so 15 gives "16X".
std::string ZoomItemText(int index) { return std::to_string(index + 1) + "X"; }

int ProposeZoomItem(int clientW, int clientH, int iconW, int iconH) {
  // Rejecting sides of 0 or less keeps the divisions on the next line from dividing by zero.
  if (iconW <= 0 || iconH <= 0) return -1;
  // The smaller whole number of icons that fits each way decides, e.g. client 500 x 300 with a 32
  // x 32 icon: min(300 / 32, 500 / 32) = min(9, 15) = 9, so index 8 ("9X"); a 48-pixel icon in a
  // 40-pixel client gives 0 and so -1.
  const int z = std::min(clientH / iconH, clientW / iconW);
  return (z >= 1 && z <= kZoomItemCount) ? z - 1 : -1;
}

double ZoomFromText(std::string_view text) {
  if (text.size() < 2) return 4.0;
  // The last character is dropped without checking what it is.
  const std::string number(text.substr(0, text.size() - 1));
  char* end = nullptr;
  const double v = std::strtod(number.c_str(), &end);
  // Fails when strtod read nothing or stopped before the end, so "3aX" gives 4 while "12X" gives
  // 12.
  if (end == number.c_str() || *end != '\0') return 4.0;
  return v < 1.0 ? 4.0 : v;
}

// Truncates toward zero, e.g. 17 at zoom 1.5 is 25.5, giving 25.
int ZoomedSide(int side, double zoom) { return int(double(side) * zoom); }

void PaintDot(Bitmap& colour, Bitmap& mask, int x, int y, int s, bool transparent,
              std::int32_t brushColor, std::uint8_t opacity) {
  const int bits = colour.bits();
  // Returns without painting unless the colour image is 24 or 32 bit and the mask is 8 bit of
  // exactly the same size.
  if ((bits != 24 && bits != 32) || mask.bits() != 8 || mask.width() != colour.width() ||
      mask.height() != colour.height())
    return;
  const std::size_t bpp = std::size_t(bits / 8);
  // The colour keeps red in its low byte and blue in bits 16 to 23, while pixels store blue,
  // green, red, e.g. 0xFF8040 gives B 0xFF, G 0x80, R 0x40.
  const std::uint8_t B = std::uint8_t(brushColor >> 16), G = std::uint8_t(brushColor >> 8),
                     R = std::uint8_t(brushColor);
  ForEachBrushPixel(x, y, s, BrushShape::Square, colour.width(), colour.height(),
                    [&](int px, int py) {
                      std::uint8_t* p = colour.scanLine(py) + std::size_t(px) * bpp;
                      std::uint8_t& m = mask.scanLine(py)[px];
                      if (transparent) {
                        // Zeroing the colour bytes as well matters: with mask 255 the drawing rule
                        // gives (background AND 255) XOR 0, which leaves the background.
                        m = 255;
                        std::memset(p, 0, bpp);
                        return;
                      }
                      m = 0;
                      // With the alpha-only colour the colour bytes stay, and only the mask and
                      // the 32-bit alpha change.
                      if (brushColor != kAlphaOnlyColor) {
                        p[0] = B;
                        p[1] = G;
                        p[2] = R;
                      }
                      if (bpp == 4) p[3] = opacity;
                    });
}

std::vector<Point> StrokeLine(Point from, Point to) {
  // Integer Bresenham over the longer axis; 64-bit steps so far-apart points cannot overflow.
  const long long dx = std::llabs(static_cast<long long>(to.x) - from.x);
  // dy is kept negative so that err = dx + dy tracks both axes, e.g. (0,0) to (3,1): dx 3, dy -1,
  // err 2, which yields (0,0), (1,0), (2,1), (3,1).
  const long long dy = -std::llabs(static_cast<long long>(to.y) - from.y);
  const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
  std::vector<Point> line;
  // The loop gives max(dx, |dy|) + 1 points, so this reserve is exact.
  line.reserve(std::size_t(std::max(dx, -dy)) + 1);
  long long err = dx + dy;
  Point p = from;
  for (;;) {
    line.push_back(p);
    // Equal ends stop after the first push, giving a single point.
    if (p == to) break;
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      p.x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      p.y += sy;
    }
  }
  return line;
}

Point ViewToIcon(int X, int Y, double zoom) {
  // A zoom of 0 or less returns the view point unchanged instead of dividing by it.
  if (zoom <= 0) return Point{X, Y};
  // Truncation toward zero maps view points -1 to -3 at zoom 4 to icon pixel 0 as well, e.g. (13,
  // 7) becomes (3, 1).
  return Point{int(double(X) / zoom), int(double(Y) / zoom)};
}

HoverFootprint FootprintFor(int ix, int iy, int s, BrushShape shape, double zoom) {
  // At zoom 4, pixel (3, 1) with size 2 gives view corner (12, 4) and half 8.
  return HoverFootprint{int(double(ix) * zoom), int(double(iy) * zoom), int(double(s) * zoom),
                        shape};
}

void DrawZoomedIcon(const Bitmap& colour, const Bitmap& mask, const Bitmap& tile, double zoom,
                    Rect visible, const HoverFootprint* hover, Bitmap& viewport) {
  // A negative width or height becomes 0, which gives an empty viewport and the early return.
  const int vw = std::max(0, visible.width()), vh = std::max(0, visible.height());
  // The viewport is only reallocated when its size or format differs.
  if (viewport.width() != vw || viewport.height() != vh || viewport.bits() != 24)
    viewport = Bitmap(vw, vh, PixelFormat::Pf24);
  if (viewport.empty()) return;
  // The tile goes down first because the icon rule ANDs, XORs or blends with what is already
  // there.
  TileBackgroundPart(viewport, tile, visible);
  const int zw = ZoomedSide(mask.width(), zoom), zh = ZoomedSide(mask.height(), zoom);
  if (zw > 0 && zh > 0)
    DrawPreviewIcon(viewport, mask, colour, -visible.left, -visible.top, zw, zh);
  if (hover)
    InvertBrushShape(viewport, hover->x - visible.left, hover->y - visible.top, hover->half,
                     hover->shape);
}

void DrawZoomedIcon(const Bitmap& colour, const Bitmap& mask, const Bitmap& tile, double zoom,
                    const HoverFootprint* hover, Bitmap& view) {
  DrawZoomedIcon(colour, mask, tile, zoom,
                 Rect{0, 0, ZoomedSide(mask.width(), zoom), ZoomedSide(mask.height(), zoom)}, hover,
                 view);
}

void RenderBrushSwatch(Bitmap& swatch, std::int32_t swatchColor, int opacity, bool colourIs32,
                       bool onlyOpacity, const Bitmap& image12) {
  if (swatch.empty() || swatch.bits() != 24) {
    // An empty swatch becomes 16 x 16; otherwise a wrong format is replaced at the same size.
    const int w = swatch.empty() ? 16 : swatch.width(), h = swatch.empty() ? 16 : swatch.height();
    swatch = Bitmap(w, h, PixelFormat::Pf24);
  }
  const bool none = swatchColor == kAlphaOnlyColor;
  const unsigned K[3] = {none ? 255u : unsigned((swatchColor >> 16) & 0xFF),
                         none ? 255u : unsigned((swatchColor >> 8) & 0xFF),
                         none ? 255u : unsigned(swatchColor & 0xFF)};
  // Opacity outside 0 to 255 is clamped first, so the mixing weights stay non-negative.
  const unsigned a = unsigned(std::clamp(opacity, 0, 255));
  for (int y = 0; y < swatch.height(); ++y) {
    std::uint8_t* row = swatch.scanLine(y);
    for (int x = 0; x < swatch.width(); ++x) {
      std::uint8_t* p = row + std::size_t(x) * 3;
      if (colourIs32 && a < 255) {
        const unsigned P = unsigned(blueOf(image12.pixel(x, y)));
        // Integer division truncates, e.g. K 200, a 128, P 0 gives 25600 / 255 = 100.
        for (int k = 0; k < 3; ++k) p[k] = std::uint8_t((K[k] * a + P * (255 - a)) / 255);
      } else {
        for (int k = 0; k < 3; ++k) p[k] = std::uint8_t(K[k]);
      }
    }
  }
  if (onlyOpacity) {
    const int w = swatch.width(), h = swatch.height();
    // Drawn after the fill so the cross stays on top.
    drawLine(swatch, Point{0, 0}, Point{w, h}, rgb(255, 0, 0), 2);
    drawLine(swatch, Point{w, 0}, Point{0, h}, rgb(255, 0, 0), 2);
  }
}

}  // namespace quorlen
