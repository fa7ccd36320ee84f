#include "editor/transparency.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "editor/preview.h"
#include "editor/size_page.h"
#include "platform/draw.h"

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
  for (int y = 0; y < H; ++y) {
    const std::uint8_t* in = vb >= 24 ? viewCopy.scanLine(y) : nullptr;
    const std::uint8_t* reg = useRegion ? region.scanLine(y) : nullptr;
    std::uint8_t* out = xorBmp.scanLine(y);
    std::uint8_t* m = andBmp.scanLine(y);
    if (in) {
      // Branch-free: keep is 0xFF for a pixel that stays and 0 for one made transparent, so the
      // colour is masked to black, the mask byte is its complement and the alpha equals keep.
      const std::size_t step = std::size_t(vb / 8);
      int x = 0;
#if defined(__SSE2__)
      if (step == 4 && b == 4) {
        // Four 32-bit pixels at a time: |p - key| per byte from two saturating subtractions,
        // "< T" as "minus (T - 1) saturates to 0" (T above 255 passes every byte, T of 0 or less
        // none, like the scalar test), the alpha byte forced to pass, then all four bytes of a
        // pixel must pass.
        const __m128i key = _mm_set1_epi32(int(std::uint32_t(keyB) | std::uint32_t(keyG) << 8 |
                                               std::uint32_t(keyR) << 16));
        const __m128i limit = _mm_set1_epi8(char(std::uint8_t(std::clamp(T - 1, 0, 255))));
        const __m128i enabled = _mm_set1_epi32(choice.enabled && T > 0 ? -1 : 0);
        const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
        const __m128i ones = _mm_set1_epi32(-1), zero = _mm_setzero_si128();
        for (; x + 4 <= W; x += 4) {
          const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + std::size_t(x) * 4));
          const __m128i d = _mm_or_si128(_mm_subs_epu8(px, key), _mm_subs_epu8(key, px));
          const __m128i within = _mm_or_si128(_mm_cmpeq_epi8(_mm_subs_epu8(d, limit), zero), alphaBytes);
          __m128i transparent = _mm_and_si128(_mm_cmpeq_epi32(within, ones), enabled);
          if (reg) {
            std::uint32_t r4;
            std::memcpy(&r4, reg + x, 4);
            const __m128i r8 = _mm_cvtsi32_si128(int(r4));
            const __m128i r32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(r8, zero), zero);
            transparent = _mm_and_si128(transparent, _mm_cmpeq_epi32(r32, zero));
          }
          const __m128i kept = _mm_andnot_si128(transparent, _mm_or_si128(px, alphaBytes));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(x) * 4), kept);
          const __m128i m8 = _mm_packs_epi16(_mm_packs_epi32(transparent, zero), zero);
          const std::uint32_t m4 = std::uint32_t(_mm_cvtsi128_si32(m8));
          std::memcpy(m + x, &m4, 4);
        }
      }
#endif
      for (; x < W; ++x) {
        const std::uint8_t* p = in + std::size_t(x) * step;
        const bool transparent = choice.enabled & (!reg || reg[x] == 0) & keyed(p[0], p[1], p[2]);
        const std::uint8_t keep = std::uint8_t(transparent ? 0x00 : 0xFF);
        std::uint8_t* o = out + std::size_t(x) * b;
        m[x] = std::uint8_t(~keep);
        o[0] = p[0] & keep; o[1] = p[1] & keep; o[2] = p[2] & keep;
        if (b == 4) o[3] = keep;
      }
      continue;
    }
    for (int x = 0; x < W; ++x) {
      const Color c = viewCopy.pixel(x, y);
      const int B = blueOf(c), G = greenOf(c), R = redOf(c);
      const bool transparent = choice.enabled && (!reg || reg[x] == 0) && keyed(B, G, R);
      std::uint8_t* o = out + std::size_t(x) * b;
      if (transparent) {
        m[x] = 255;
        o[0] = o[1] = o[2] = 0;
        if (b == 4) o[3] = 0;
      } else {
        m[x] = 0;
        o[0] = std::uint8_t(B); o[1] = std::uint8_t(G); o[2] = std::uint8_t(R);
        if (b == 4) o[3] = 255;
      }
    }
  }
  // What the size page left outside the picture (the margins of a picture that keeps its
  // proportions, the area an unstretched picture does not cover) has alpha 0 in a 32-bit view
  // copy (whose picture pixels have alpha): it stays transparent whatever the key colour.
  if (vb == 32 && xor32 && AnyAlpha(viewCopy)) {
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
  ForEachBrushPixel(x, y, s, shape, canvas.width(), canvas.height(),
                    [&](int px, int py) { canvas.setPixel(px, py, ~canvas.pixel(px, py) & 0xFFFFFF); });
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
    p[0] = std::uint8_t(~p[0]); p[1] = std::uint8_t(~p[1]); p[2] = std::uint8_t(~p[2]);
    // Two separate inverting lines: the crossing pixel is inverted twice and shows its own colour.
    std::uint8_t* q = out.scanLine(i) + std::size_t(kMagnifierCross) * 3;
    q[0] = std::uint8_t(~q[0]); q[1] = std::uint8_t(~q[1]); q[2] = std::uint8_t(~q[2]);
  }
}

Point MagnifierPoint(int x, int y, int pictureW, int pictureH, int sliderW, int sliderH) {
  return Point{sliderW != 0 ? int(std::int64_t(x) * pictureW / sliderW) : x,
               sliderH != 0 ? int(std::int64_t(y) * pictureH / sliderH) : y};
}

}  // namespace quorlen
