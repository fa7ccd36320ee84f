#include "editor/transparency.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor/preview.h"
#include "editor/size_page.h"
#include "platform/draw.h"
#include "platform/pixel_format.h"

namespace quorlen {

void ApplyTransparency(const Bitmap& viewCopy, const Bitmap& region,
                       const TransparencyChoice& choice, Bitmap& xorBmp, Bitmap& andBmp) {
  const int W = viewCopy.width(), H = viewCopy.height();
  const bool xor32 = xorBmp.bits() == 32;
  const PixelFormat f = xor32 ? xorBmp.format() : PixelFormat::Pf24;
  if (xorBmp.width() != W || xorBmp.height() != H || xorBmp.format() != f) xorBmp = Bitmap(W, H, f);
  if (andBmp.width() != W || andBmp.height() != H || andBmp.bits() != 8) andBmp = MakeMask(W, H, 0);
  const std::size_t b = xor32 ? 4 : 3;
  const int keyB = blueOf(choice.key), keyG = greenOf(choice.key), keyR = redOf(choice.key);
  const int T = choice.similarity;
  const bool useRegion = region.width() == W && region.height() == H && region.bits() == 8;
  const int vb = viewCopy.bits();
  // A pixel is made transparent when the key test passes: |channel - key| < T for each channel.
  auto keyed = [&](int B, int G, int R) {
    return (std::abs(B - keyB) < T) & (std::abs(G - keyG) < T) & (std::abs(R - keyR) < T);
  };
  // Branch-free: keep is 0xFF for a pixel that stays and 0 for one made transparent, so the
  // colour is masked to black, the mask byte is its complement and the alpha equals keep.
  std::vector<std::uint8_t> bgra(std::size_t(W) * 4);
  for (int y = 0; y < H; ++y) {
    readRow(viewCopy, y, 0, W, 0, bgra.data());
    const std::uint8_t* reg = useRegion ? region.scanLine(y) : nullptr;
    std::uint8_t* out = xorBmp.scanLine(y);
    std::uint8_t* m = andBmp.scanLine(y);
    for (int x = 0; x < W; ++x) {
      const std::uint8_t* p = &bgra[std::size_t(x) * 4];
      const bool transparent = choice.enabled & (!reg || reg[x] == 0) & keyed(p[0], p[1], p[2]);
      const std::uint8_t keep = std::uint8_t(transparent ? 0x00 : 0xFF);
      std::uint8_t* o = out + std::size_t(x) * b;
      m[x] = std::uint8_t(~keep);
      o[0] = p[0] & keep;
      o[1] = p[1] & keep;
      o[2] = p[2] & keep;
      if (b == 4) o[3] = keep;
    }
  }
  // What the size page left outside the picture (the margins of a picture that keeps its
  // proportions, the area an unstretched picture does not cover) has alpha 0 in a 32-bit view
  // copy (whose picture pixels have alpha): it stays transparent whatever the key colour.
  if (vb == 32 && xor32 && hasAlpha(viewCopy)) {
    for (int y = 0; y < H; ++y) {
      const std::uint8_t* in = viewCopy.scanLine(y);
      std::uint8_t* out = xorBmp.scanLine(y);
      std::uint8_t* m = andBmp.scanLine(y);
      for (int x = 0; x < W; ++x)
        if (in[std::size_t(x) * 4 + 3] == 0) {
          std::memset(out + std::size_t(x) * 4, 0, 4);
          m[x] = 255;
        }
    }
  }
}

Point CentredOffset(int viewW, int viewH, int W, int H) {
  return Point{(viewW - W) / 2, (viewH - H) / 2};
}

void RenderTransparencyView(Bitmap& view, const Bitmap& tile, const Bitmap& xorBmp,
                            const Bitmap& andBmp) {
  TileBackground(view, tile);
  const Point off = CentredOffset(view.width(), view.height(), xorBmp.width(), xorBmp.height());
  DrawPreviewIcon(view, andBmp, xorBmp, off.x, off.y, xorBmp.width(), xorBmp.height());
}

void DrawBrushShape(Bitmap& canvas, int x, int y, int s, BrushShape shape, Color c) {
  if (canvas.bits() == 8) {
    const std::uint8_t v = std::uint8_t(redOf(c));
    ForEachBrushPixel(x, y, s, shape, canvas.width(), canvas.height(),
                      [&](int px, int py) { canvas.scanLine(py)[px] = v; });
    return;
  }
  ForEachBrushPixel(x, y, s, shape, canvas.width(), canvas.height(),
                    [&](int px, int py) { canvas.setPixel(px, py, c); });
}

void InvertBrushShape(Bitmap& canvas, int x, int y, int s, BrushShape shape) {
  const int bits = canvas.bits();
  if (bits == 24 || bits == 32 || bits == 8) {
    const std::size_t bpp = std::size_t(bits / 8);
    const std::size_t n = bits == 8 ? 1 : 3;
    ForEachBrushPixel(x, y, s, shape, canvas.width(), canvas.height(), [&](int px, int py) {
      std::uint8_t* p = canvas.scanLine(py) + std::size_t(px) * bpp;
      for (std::size_t k = 0; k < n; ++k) p[k] = std::uint8_t(~p[k]);
    });
    return;
  }
  ForEachBrushPixel(x, y, s, shape, canvas.width(), canvas.height(), [&](int px, int py) {
    canvas.setPixel(px, py, ~canvas.pixel(px, py) & 0xFFFFFF);
  });
}

void PaintBrushShape(Bitmap& region, int x, int y, int s, BrushShape shape, std::uint8_t value) {
  if (region.bits() != 8) return;
  ForEachBrushPixel(x, y, s, shape, region.width(), region.height(),
                    [&](int px, int py) { region.scanLine(py)[px] = value; });
}

void RenderMagnifier(const Bitmap& source, int x, int y, Bitmap& out) {
  if (out.width() != kMagnifierSide || out.height() != kMagnifierSide || out.bits() != 24)
    out = Bitmap(kMagnifierSide, kMagnifierSide, PixelFormat::Pf24);
  else
    out.fillBytes(0);
  const int half = kMagnifierSpan / 2;
  if (!source.empty())
    stretchPart(source, Rect{x - half, y - half, x + half, y + half}, out,
                Rect{0, 0, kMagnifierSide - 1, kMagnifierSide - 1}, StretchMode::Default);
  for (int i = 0; i < kMagnifierSide; ++i) {
    std::uint8_t* p = out.scanLine(kMagnifierCross) + std::size_t(i) * 3;
    p[0] = std::uint8_t(~p[0]);
    p[1] = std::uint8_t(~p[1]);
    p[2] = std::uint8_t(~p[2]);
    // Two separate inverting lines: the crossing pixel is inverted twice and shows its own colour.
    std::uint8_t* q = out.scanLine(i) + std::size_t(kMagnifierCross) * 3;
    q[0] = std::uint8_t(~q[0]);
    q[1] = std::uint8_t(~q[1]);
    q[2] = std::uint8_t(~q[2]);
  }
}

Point MagnifierPoint(int x, int y, int pictureW, int pictureH, int sliderW, int sliderH) {
  return Point{sliderW != 0 ? int(std::int64_t(x) * pictureW / sliderW) : x,
               sliderH != 0 ? int(std::int64_t(y) * pictureH / sliderH) : y};
}

}  // namespace quorlen
