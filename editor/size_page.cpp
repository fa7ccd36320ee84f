/*
 * Turns a loaded source picture into the icon's working images for a chosen size: a colour image
 * (xorBmp) and an 8-bit mask (andBmp) where 255 is transparent and 0 opaque. DetectSourceAlpha
 * makes the source mask from alpha and may rewrite the source's alpha in place. ComposeSource
 * renders source and mask over a background colour, and RenderSizePreview shows that view
 * stretched or panned on a canvas. PanStep moves and bounds the pan used by the unstretched
 * placement. MakeWorkingImages takes the source, the mask and the composed view together to build
 * the final pair.
 */
#include "editor/size_page.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/area_fit.h"
#include "platform/draw.h"
#include "platform/icon.h"
#include "platform/palette.h"
#include "platform/pixel_format.h"

namespace quorlen {

namespace {

bool is32(const Bitmap& bm) { return bm.bits() == 32; }

// Resamples an 8-bit mask byte for byte (averaging in the halftone mode, AND on shrink in the
// default mode), optionally inverting the result. The bytes travel as grey 24-bit pixels so the
// stretch works on the values themselves, not on palette colours.
Bitmap StretchMask(const Bitmap& mask, int W, int H, StretchMode mode, bool invert) {
  // Starts all opaque, so an empty mask or a zero size returns an opaque W x H result.
  Bitmap out = MakeMask(W, H, 0);
  if (mask.empty() || W <= 0 || H <= 0) return out;
  Bitmap grey(mask.width(), mask.height(), PixelFormat::Pf24);
  for (int y = 0; y < mask.height(); ++y) {
    const std::uint8_t* m = mask.scanLine(y);
    std::uint8_t* g = grey.scanLine(y);
    // All three channels carry the byte, so reading back the first channel below gives the
    // resampled value.
    for (int x = 0; x < mask.width(); ++x) g[x * 3] = g[x * 3 + 1] = g[x * 3 + 2] = m[x];
  }
  Bitmap scaled(W, H, PixelFormat::Pf24);
  stretch(grey, scaled, Rect{0, 0, W, H}, mode, invert);
  for (int y = 0; y < H; ++y) {
    const std::uint8_t* g = scaled.scanLine(y);
    std::uint8_t* m = out.scanLine(y);
    for (int x = 0; x < W; ++x) m[x] = g[x * 3];
  }
  return out;
}

// Copies `src` unscaled to (px, py) of `target`, clipped, all bytes of each pixel (palette
// formats and differing formats go through colour values, 32-bit alpha where both have it).
void PlaceUnscaled(const Bitmap& src, Bitmap& target, int px, int py) {
  // Clipping example: px -5, source width 20, target width 16 gives columns 0 to 14, taken from
  // source columns 5 to 19.
  const int x0 = std::max(0, px), y0 = std::max(0, py);
  const int x1 = std::min(target.width(), px + src.width());
  const int y1 = std::min(target.height(), py + src.height());
  if (x1 <= x0 || y1 <= y0) return;
  const int bits = target.bits();
  // The row copy needs whole bytes per pixel and the same palette; anything else goes through
  // pixel values.
  if (bits == src.bits() && bits >= 8 && src.palette() == target.palette()) {
    const std::size_t bpp = std::size_t(bits / 8);
    for (int y = y0; y < y1; ++y)
      std::memcpy(target.scanLine(y) + std::size_t(x0) * bpp,
                  src.scanLine(y - py) + std::size_t(x0 - px) * bpp, std::size_t(x1 - x0) * bpp);
    return;
  }
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      target.setPixel(x, y, src.pixel(x - px, y - py));
      // In a 32-bit target the alpha is copied as a step of its own, from the source's alpha.
      if (is32(target)) target.setAlpha(x, y, src.alpha(x - px, y - py));
    }
}

}  // namespace

Bitmap MakeMask(int width, int height, std::uint8_t value) {
  Bitmap m(width, height, PixelFormat::Pf8);
  // A value of 0 skips the fill.
  if (value != 0) m.fillBytes(value);
  return m;
}

bool DetectSourceAlpha(Bitmap& src, Bitmap& srcMask, bool autoIdentify) {
  // The mask is reset to the source size and all opaque on every path, including the false
  // returns.
  srcMask = MakeMask(src.width(), src.height(), 0);
  if (!is32(src)) return false;
  // Without usable alpha, or with auto-identify off, every alpha byte of the source is set to 255,
  // so later blending treats all pixels as opaque.
  if (!hasAlpha(src) || !autoIdentify) {
    for (int y = 0; y < src.height(); ++y) {
      std::uint8_t* row = src.scanLine(y);
      for (int x = 0; x < src.width(); ++x) row[std::size_t(x) * 4 + 3] = 255;
    }
    return false;
  }
  for (int y = 0; y < src.height(); ++y) {
    const std::uint8_t* row = src.scanLine(y);
    std::uint8_t* m = srcMask.scanLine(y);
    for (int x = 0; x < src.width(); ++x) {
      const std::uint8_t a = row[std::size_t(x) * 4 + 3];
      // Only alpha 0 (mask 255) and alpha 255 (mask 0) set the mask; a partial alpha such as 128
      // stays opaque there and is left to blending.
      if (a == 0 || a == 255) m[x] = std::uint8_t(255 - a);
    }
  }
  return true;
}

void ComposeSource(const Bitmap& src, const Bitmap& srcMask, Color background, Bitmap& srcView) {
  const int w = src.width(), h = src.height();
  PixelFormat f = src.format();
  // Formats other than 32-bit and Device become 24-bit, so palette sources get a direct-colour
  // view.
  if (f != PixelFormat::Pf32 && f != PixelFormat::Device) f = PixelFormat::Pf24;
  if (srcView.width() != w || srcView.height() != h || srcView.format() != f)
    srcView = Bitmap(w, h, f);
  if (src.empty()) return;
  // The icon drawing rule over the background, pixel by pixel.
  const bool blend = hasAlpha(src);
  const std::size_t vb = std::size_t(srcView.bits() / 8);
  const std::uint8_t bg[3] = {std::uint8_t(blueOf(background)), std::uint8_t(greenOf(background)),
                              std::uint8_t(redOf(background))};
  const bool maskOk = srcMask.width() == w && srcMask.height() == h && srcMask.bits() == 8;
  // One row of the source as four bytes per pixel, refilled for each row.
  std::vector<std::uint8_t> in(std::size_t(w) * 4);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = srcView.scanLine(y);
    readRow(src, y, 0, w, 255, in.data());
    const std::uint8_t* m = maskOk ? srcMask.scanLine(y) : nullptr;
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* c = &in[std::size_t(x) * 4];
      std::uint8_t* o = out + std::size_t(x) * vb;
      // Every pixel starts from the background colour, then the blend or the mask rule is applied
      // onto it.
      std::memcpy(o, bg, 3);
      // Mask 255 keeps the background under the XOR with the colour; mask 0 lets the colour
      // replace it.
      if (blend)
        drawBlendedPixel(o, c, c[3]);
      else
        drawMaskedPixel(o, c, (m && m[x] == 255) ? 0xFF : 0x00);
      // A 32-bit view keeps the source's alpha byte.
      if (vb == 4) o[3] = c[3];
    }
  }
}

Rect StretchTarget(int sw, int sh, const SizeChoice& choice) {
  const int W = std::max(0, choice.width), H = std::max(0, choice.height);
  // Without proportions, or with any zero side, the stretch fills the whole W x H.
  if (!choice.keepProportions || sw <= 0 || sh <= 0 || W == 0 || H == 0) return Rect{0, 0, W, H};
  const Size s = fitInside(sw, sh, W, H, /*enlarge=*/true);
  const Point p = centredIn(W, H, s.width, s.height);
  return Rect{p.x, p.y, p.x + s.width, p.y + s.height};
}

void RenderSizePreview(const Bitmap& srcView, const SizeChoice& choice, Color canvas,
                       Bitmap& preview) {
  const int W = std::max(0, choice.width), H = std::max(0, choice.height);
  PixelFormat f = srcView.format() == PixelFormat::None ? PixelFormat::Pf24 : srcView.format();
  if (preview.width() != W || preview.height() != H || preview.format() != f)
    preview = Bitmap(W, H, f);
  if (preview.empty()) return;
  if (choice.stretch) {
    const Rect target = StretchTarget(srcView.width(), srcView.height(), choice);
    // The canvas is only painted when the fitted rectangle leaves margins; a full-size stretch
    // covers every pixel.
    if (target != Rect{0, 0, W, H}) fillRect(preview, Rect{0, 0, W, H}, canvas, 255);
    stretch(srcView, preview, target, choice.smooth ? StretchMode::Halftone : StretchMode::Default);
  } else {
    // Unstretched, the canvas shows wherever the source, placed at the pan offset, does not reach.
    fillRect(preview, Rect{0, 0, W, H}, canvas, 255);
    PlaceUnscaled(srcView, preview, choice.panX, choice.panY);
  }
}

Point PanStep(Point pan, Point press, Point release, int sw, int sh, int W, int H) {
  // E.g. pan (0, 0), press (10, 10), release (25, 5) gives (15, -5).
  Point p{pan.x + (release.x - press.x), pan.y + (release.y - press.y)};
  // The clamps allow the picture to slide fully out of view on either side but no further, e.g. sw
  // 32 and x -40 give -32.
  if (p.x < -sw) p.x = -sw;
  if (p.y < -sh) p.y = -sh;
  if (p.x > W) p.x = W;
  if (p.y > H) p.y = H;
  return p;
}

void MakeWorkingImages(const Bitmap& src, const Bitmap& srcMask, const Bitmap& srcView,
                       const SizeChoice& choice, Bitmap& xorBmp, Bitmap& andBmp) {
  const int W = std::max(0, choice.width), H = std::max(0, choice.height);
  // The previous colour format is kept, else the view's format, else 24-bit.
  PixelFormat f = xorBmp.format();
  if (f == PixelFormat::None) f = srcView.format();
  if (f == PixelFormat::None) f = PixelFormat::Pf24;
  xorBmp = Bitmap(W, H, f);
  andBmp = MakeMask(W, H, 0);
  if (W == 0 || H == 0) return;
  const bool xor32 = is32(xorBmp);
  const int sw = src.width(), sh = src.height();

  if (choice.stretch) {
    // The source is resampled to the target's size w x h, then placed; margins stay
    // transparent (mask 255) and black.
    const Rect target = StretchTarget(sw, sh, choice);
    const int w = target.width(), h = target.height();
    // Smooth shrinking only counts when both sides shrink.
    const bool shrinkSmooth = choice.smooth && sw > w && sh > h;
    const StretchMode maskMode =
        (!xor32 && shrinkSmooth) ? StretchMode::Halftone : StretchMode::Default;
    // Opaque pixels as 255, then the colour is ANDed with it: transparent pixels turn black.
    const Bitmap opaque = StretchMask(srcMask, w, h, maskMode, true);
    // The plain mask, resampled in the same mode as the opaque one above.
    Bitmap mask = StretchMask(srcMask, w, h, maskMode, false);
    Bitmap colour;
    // Area resampling is used only when the source, the target format and the smooth option allow
    // 32-bit weighting.
    const bool weighted = xor32 && choice.smooth && is32(src);
    if (weighted) {
      colour = resampleArea(src, w, h);
      colour.setFormat(xorBmp.format());
    } else {
      colour = Bitmap(w, h, xorBmp.format());
      stretch(xor32 ? src : srcView, colour, Rect{0, 0, w, h},
              choice.smooth ? StretchMode::Halftone : StretchMode::Default);
    }
    const std::size_t bpp = std::size_t(colour.bits() / 8);
    for (int y = 0; y < h; ++y) {
      std::uint8_t* row = colour.scanLine(y);
      const std::uint8_t* m = opaque.scanLine(y);
      // Each byte is ANDed with the opaque mask, so in 32-bit images the alpha of transparent
      // pixels is zeroed too.
      for (int x = 0; x < w; ++x)
        for (std::size_t k = 0; k < bpp; ++k) row[std::size_t(x) * bpp + k] &= m[x];
    }
    if (xor32 && !weighted) {
      for (int y = 0; y < h; ++y) {
        // Nearest source row, e.g. h 16 from sh 64: y 3 reads row 12.
        const int sy = int(std::int64_t(y) * sh / h);
        std::uint8_t* row = colour.scanLine(y);
        for (int x = 0; x < w; ++x) {
          const int sx = int(std::int64_t(x) * sw / w);
          // Alpha comes from the nearest source pixel even after a halftone colour stretch,
          // replacing the ANDed byte.
          row[std::size_t(x) * 4 + 3] =
              is32(src) ? src.scanLine(sy)[std::size_t(sx) * 4 + 3] : src.alpha(sx, sy);
        }
      }
    } else if (!xor32 && shrinkSmooth) {
      for (int y = 0; y < h; ++y) {
        std::uint8_t* row = colour.scanLine(y);
        std::uint8_t* m = mask.scanLine(y);
        for (int x = 0; x < w; ++x) {
          // Averaging leaves values between 0 and 255: above 127 becomes transparent with black
          // colour, e.g. 200 gives 255; 127 or less becomes opaque, unless the colour is black,
          // which then becomes transparent.
          if (m[x] == 0 || m[x] == 255) continue;
          std::uint8_t* p = row + std::size_t(x) * bpp;
          if (m[x] > 127) {
            m[x] = 255;
            p[0] = p[1] = p[2] = 0;
          } else {
            m[x] = 0;
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) m[x] = 255;
          }
        }
      }
    }
    // A target covering the whole size is used as it is; otherwise the margins are made
    // transparent and the result is placed at the target's corner.
    if (target == Rect{0, 0, W, H}) {
      xorBmp = std::move(colour);
      andBmp = std::move(mask);
    } else {
      andBmp.fillBytes(255);
      PlaceUnscaled(mask, andBmp, target.left, target.top);
      PlaceUnscaled(colour, xorBmp, target.left, target.top);
    }
  } else {
    // Unstretched, everything outside the panned source is transparent, and the source mask and
    // pixels are copied unscaled at the pan offset.
    andBmp.fillBytes(255);
    PlaceUnscaled(srcMask, andBmp, choice.panX, choice.panY);
    PlaceUnscaled(src, xorBmp, choice.panX, choice.panY);
  }
}

}  // namespace quorlen
