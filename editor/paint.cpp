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

std::string ZoomItemText(int index) { return std::to_string(index + 1) + "X"; }

int ProposeZoomItem(int clientW, int clientH, int iconW, int iconH) {
  if (iconW <= 0 || iconH <= 0) return -1;
  const int z = std::min(clientH / iconH, clientW / iconW);
  return (z >= 1 && z <= kZoomItemCount) ? z - 1 : -1;
}

double ZoomFromText(std::string_view text) {
  if (text.size() < 2) return 4.0;
  const std::string number(text.substr(0, text.size() - 1));
  char* end = nullptr;
  const double v = std::strtod(number.c_str(), &end);
  if (end == number.c_str() || *end != '\0') return 4.0;
  return v < 1.0 ? 4.0 : v;
}

int ZoomedSide(int side, double zoom) { return int(double(side) * zoom); }

void PaintDot(Bitmap& colour, Bitmap& mask, int x, int y, int s, bool transparent,
              std::int32_t brushColor, std::uint8_t opacity) {
  const int bits = colour.bits();
  if ((bits != 24 && bits != 32) || mask.bits() != 8 || mask.width() != colour.width() ||
      mask.height() != colour.height())
    return;
  const std::size_t bpp = std::size_t(bits / 8);
  const std::uint8_t B = std::uint8_t(brushColor >> 16), G = std::uint8_t(brushColor >> 8),
                     R = std::uint8_t(brushColor);
  ForEachBrushPixel(x, y, s, BrushShape::Square, colour.width(), colour.height(),
                    [&](int px, int py) {
                      std::uint8_t* p = colour.scanLine(py) + std::size_t(px) * bpp;
                      std::uint8_t& m = mask.scanLine(py)[px];
                      if (transparent) {
                        m = 255;
                        std::memset(p, 0, bpp);
                        return;
                      }
                      m = 0;
                      if (brushColor != kAlphaOnlyColor) {
                        p[0] = B; p[1] = G; p[2] = R;
                      }
                      if (bpp == 4) p[3] = opacity;
                    });
}

Point ViewToIcon(int X, int Y, double zoom) {
  if (zoom <= 0) return Point{X, Y};
  return Point{int(double(X) / zoom), int(double(Y) / zoom)};
}

HoverFootprint FootprintFor(int ix, int iy, int s, BrushShape shape, double zoom) {
  return HoverFootprint{int(double(ix) * zoom), int(double(iy) * zoom), int(double(s) * zoom),
                        shape};
}

namespace {

bool AnyAlpha32(const Bitmap& bm) {
  if (bm.bits() != 32) return false;
  for (int y = 0; y < bm.height(); ++y) {
    const std::uint8_t* row = bm.scanLine(y);
    for (int x = 0; x < bm.width(); ++x)
      if (row[std::size_t(x) * 4 + 3] != 0) return true;
  }
  return false;
}

// x / 255 for 0 <= x <= 255 * 255, without a division.
inline unsigned Div255(unsigned x) { return (x * 32897u) >> 23; }

// One run of view columns showing the same icon pixel.
struct Span {
  int x0, x1;
  enum Kind : std::uint8_t { Replace, Xor, Blend } kind;
  std::uint8_t c[3];
  std::uint8_t a;
};

// The icon drawing rule on a 24-bit viewport for a 24/32-bit colour image and an 8-bit mask: the
// same pixels the platform's icon drawing gives. Each icon row is turned once into runs of view
// columns (one per icon pixel); an opaque run is a plain fill, a transparent black run leaves the
// tile, and a view row that only shows opaque runs is a copy of the row above it when both show
// the same icon row.
void DrawIconFast(Bitmap& vp, const Bitmap& colour, const Bitmap& mask, int x, int y, int w,
                  int h) {
  const int iw = colour.width(), ih = colour.height();
  const Rect r{std::max(x, 0), std::max(y, 0), std::min(x + w, vp.width()),
               std::min(y + h, vp.height())};
  if (r.right <= r.left || r.bottom <= r.top) return;
  const bool blend = AnyAlpha32(colour);
  const std::size_t cb = std::size_t(colour.bits() / 8);

  // Column runs: view columns [x0, x1) sample icon column sx.
  struct Run { int x0, x1, sx; };
  std::vector<Run> runs;
  for (int tx = r.left; tx < r.right; ++tx) {
    const int sx = int(std::int64_t(tx - x) * iw / w);
    if (!runs.empty() && runs.back().sx == sx) runs.back().x1 = tx + 1;
    else runs.push_back(Run{tx, tx + 1, sx});
  }

  std::vector<Span> spans(runs.size());
  int spanRow = -1;
  bool rowOpaque = false;
  for (int ty = r.top; ty < r.bottom; ++ty) {
    const int sy = int(std::int64_t(ty - y) * ih / h);
    std::uint8_t* row = vp.scanLine(ty);
    if (sy == spanRow && rowOpaque && ty > r.top) {
      std::memcpy(row + std::size_t(r.left) * 3, vp.scanLine(ty - 1) + std::size_t(r.left) * 3,
                  std::size_t(r.width()) * 3);
      continue;
    }
    if (sy != spanRow) {
      spanRow = sy;
      rowOpaque = true;
      const std::uint8_t* crow = colour.scanLine(sy);
      const std::uint8_t* mrow = mask.scanLine(sy);
      for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::uint8_t* c = crow + std::size_t(runs[i].sx) * cb;
        Span& sp = spans[i];
        sp.x0 = runs[i].x0;
        sp.x1 = runs[i].x1;
        sp.c[0] = c[0]; sp.c[1] = c[1]; sp.c[2] = c[2];
        sp.a = cb == 4 ? c[3] : 255;
        if (blend) sp.kind = sp.a == 255 ? Span::Replace : Span::Blend;
        else sp.kind = mrow[runs[i].sx] == 255 ? Span::Xor : Span::Replace;
        if (sp.kind != Span::Replace) rowOpaque = false;
      }
    }
    for (const Span& sp : spans) {
      std::uint8_t* t = row + std::size_t(sp.x0) * 3;
      const int n = sp.x1 - sp.x0;
      switch (sp.kind) {
        case Span::Replace:
          for (int i = 0; i < n; ++i, t += 3) { t[0] = sp.c[0]; t[1] = sp.c[1]; t[2] = sp.c[2]; }
          break;
        case Span::Xor:
          if ((sp.c[0] | sp.c[1] | sp.c[2]) == 0) break;  // transparent black: the tile shows
          for (int i = 0; i < n; ++i, t += 3) { t[0] ^= sp.c[0]; t[1] ^= sp.c[1]; t[2] ^= sp.c[2]; }
          break;
        case Span::Blend: {
          if (sp.a == 0 && (sp.c[0] | sp.c[1] | sp.c[2]) == 0) break;
          const unsigned na = 255u - sp.a;
          const unsigned k0 = sp.c[0] * unsigned(sp.a), k1 = sp.c[1] * unsigned(sp.a),
                         k2 = sp.c[2] * unsigned(sp.a);
          for (int i = 0; i < n; ++i, t += 3) {
            t[0] = std::uint8_t(Div255(k0 + t[0] * na));
            t[1] = std::uint8_t(Div255(k1 + t[1] * na));
            t[2] = std::uint8_t(Div255(k2 + t[2] * na));
          }
          break;
        }
      }
    }
  }
}

}  // namespace

void DrawZoomedIcon(const Bitmap& colour, const Bitmap& mask, const Bitmap& tile, double zoom,
                    Rect visible, const HoverFootprint* hover, Bitmap& viewport) {
  const int vw = std::max(0, visible.width()), vh = std::max(0, visible.height());
  if (viewport.width() != vw || viewport.height() != vh || viewport.bits() != 24)
    viewport = Bitmap(vw, vh, PixelFormat::Pf24);
  if (viewport.empty()) return;
  TileBackgroundPart(viewport, tile, visible);
  const int zw = ZoomedSide(mask.width(), zoom), zh = ZoomedSide(mask.height(), zoom);
  const int cbits = colour.bits();
  if ((cbits == 24 || cbits == 32) && mask.bits() == 8 && mask.width() == colour.width() &&
      mask.height() == colour.height() && zw > 0 && zh > 0) {
    DrawIconFast(viewport, colour, mask, -visible.left, -visible.top, zw, zh);
  } else if (!mask.empty() && !colour.empty() && zw > 0 && zh > 0) {
    if (std::optional<Icon> icon = Icon::create(colour, mask))
      drawIconClipped(viewport, *icon, -visible.left, -visible.top, zw, zh, Rect{0, 0, vw, vh});
  }
  if (hover)
    InvertBrushShape(viewport, hover->x - visible.left, hover->y - visible.top, hover->half,
                     hover->shape);
}

void DrawZoomedIcon(const Bitmap& colour, const Bitmap& mask, const Bitmap& tile, double zoom,
                    const HoverFootprint* hover, Bitmap& view) {
  DrawZoomedIcon(colour, mask, tile, zoom,
                 Rect{0, 0, ZoomedSide(mask.width(), zoom), ZoomedSide(mask.height(), zoom)},
                 hover, view);
}

void RenderBrushSwatch(Bitmap& swatch, std::int32_t swatchColor, int opacity, bool colourIs32,
                       bool onlyOpacity, const Bitmap& image12) {
  if (swatch.empty() || swatch.bits() != 24) {
    const int w = swatch.empty() ? 16 : swatch.width(), h = swatch.empty() ? 16 : swatch.height();
    swatch = Bitmap(w, h, PixelFormat::Pf24);
  }
  const bool none = swatchColor == kAlphaOnlyColor;
  const unsigned K[3] = {none ? 255u : unsigned((swatchColor >> 16) & 0xFF),
                         none ? 255u : unsigned((swatchColor >> 8) & 0xFF),
                         none ? 255u : unsigned(swatchColor & 0xFF)};
  const unsigned a = unsigned(std::clamp(opacity, 0, 255));
  for (int y = 0; y < swatch.height(); ++y) {
    std::uint8_t* row = swatch.scanLine(y);
    for (int x = 0; x < swatch.width(); ++x) {
      std::uint8_t* p = row + std::size_t(x) * 3;
      if (colourIs32 && a < 255) {
        const unsigned P = unsigned(blueOf(image12.pixel(x, y)));
        for (int k = 0; k < 3; ++k) p[k] = std::uint8_t((K[k] * a + P * (255 - a)) / 255);
      } else {
        for (int k = 0; k < 3; ++k) p[k] = std::uint8_t(K[k]);
      }
    }
  }
  if (onlyOpacity) {
    const int w = swatch.width(), h = swatch.height();
    drawLine(swatch, Point{0, 0}, Point{w, h}, rgb(255, 0, 0), 2);
    drawLine(swatch, Point{w, 0}, Point{0, h}, rgb(255, 0, 0), 2);
  }
}

}  // namespace quorlen
