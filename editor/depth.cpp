/*
 * Converts the working colour image and its 8-bit mask (0 visible, 255 transparent) to the six
 * depth items, 0 to 5 for 1, 4, 8, 16, 24 and 32 bits. FinishDepth copies both images first. For
 * item 5 it turns the mask into an alpha channel; for the others ToDepthItem flattens alpha over
 * the canvas to 24 bits and converts to the item's format, using the palette options for items 0
 * to 2. RenderDepthPreview runs the same steps on copies and draws the result centred over a tiled
 * background.
 */
#include "editor/depth.h"

#include <cstring>
#include <vector>

#include "editor/preview.h"
#include "editor/size_page.h"
#include "platform/pixel_format.h"

namespace quorlen {

namespace {

bool is32(const Bitmap& bm) { return bm.bits() == 32; }

// Changes only the format, not the size.
void MakeMask8(Bitmap& mask) {
  if (mask.bits() != 8) mask.setFormat(PixelFormat::Pf8);
}

}  // namespace

int DepthItemForFormat(PixelFormat f, int previous) {
  switch (f) {
    case PixelFormat::Pf1: return 0;
    case PixelFormat::Pf4: return 1;
    case PixelFormat::Pf8: return 2;
    case PixelFormat::Pf16: return 3;
    case PixelFormat::Pf24: return 4;
    case PixelFormat::Pf32: return 5;
    default: return previous;
  }
}

// Opacity only matters when a 32-bit image is flattened, i.e. any item but 5.
bool OpacityControlsVisible(const Bitmap& xorBmp, int selectedDepth) {
  return is32(xorBmp) && selectedDepth != 5;
}

void CopyBitmap(Bitmap& out, const Bitmap& in) { out = in; }

void FlattenAlpha(Bitmap& outColour, const Bitmap& inColour, int threshold, Bitmap& outMask,
                  Color canvas) {
  // The alpha is read from the in colour, which must survive the format change of the out one.
  Bitmap aliasCopy;
  const Bitmap* in = &inColour;
  if (&outColour == &inColour) {
    aliasCopy = inColour;
    in = &aliasCopy;
  }
  outColour.setFormat(PixelFormat::Pf24);
  MakeMask8(outMask);
  // Without alpha to flatten, the colour is still 24 bits now and the mask keeps its pixels.
  if (!is32(*in) || threshold == -1 || !hasAlpha(*in)) return;
  if (outColour.width() != in->width() || outColour.height() != in->height()) return;
  // A mask of the wrong size is replaced by an all-visible one.
  if (outMask.width() != in->width() || outMask.height() != in->height())
    outMask = MakeMask(in->width(), in->height(), 0);
  const unsigned bg[3] = {unsigned(blueOf(canvas)), unsigned(greenOf(canvas)),
                          unsigned(redOf(canvas))};
  for (int y = 0; y < in->height(); ++y) {
    const std::uint8_t* src = in->scanLine(y);
    std::uint8_t* dst = outColour.scanLine(y);
    std::uint8_t* m = outMask.scanLine(y);
    for (int x = 0; x < in->width(); ++x) {
      const std::uint8_t* p = src + std::size_t(x) * 4;
      std::uint8_t* o = dst + std::size_t(x) * 3;
      const unsigned a = p[3];
      // Kept pixels are blended over the canvas: a = 128, p = 200 on 255 gives 100 + 127 = 227.
      // The rest become black and hidden, so threshold 0 keeps every pixel.
      if (int(a) >= threshold) {
        for (int k = 0; k < 3; ++k) o[k] = std::uint8_t(p[k] * a / 255 + bg[k] * (255 - a) / 255);
        m[x] = 0;
      } else {
        o[0] = o[1] = o[2] = 0;
        m[x] = 255;
      }
    }
  }
}

void ToMonochrome(Bitmap& out, const Bitmap& in) {
  const int w = in.width();
  Bitmap mono(w, in.height(), PixelFormat::Pf1);
  std::vector<std::uint8_t> bgra(std::size_t(w) * 4), white(static_cast<std::size_t>(w));
  for (int y = 0; y < in.height(); ++y) {
    readRow(in, y, 0, w, 0, bgra.data());
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &bgra[std::size_t(x) * 4];
      // Only pure black becomes index 0; any non-zero channel gives 1.
      white[std::size_t(x)] = (p[0] | p[1] | p[2]) != 0;
    }
    packIndices(1, white.data(), w, mono.scanLine(y));
  }
  out = std::move(mono);
}

void ToRgb565(Bitmap& out, const Bitmap& in) {
  // The output is reallocated only when its size or depth differs.
  if (out.width() != in.width() || out.height() != in.height() || out.bits() != 16)
    out = Bitmap(in.width(), in.height(), PixelFormat::Pf16);
  std::vector<std::uint8_t> bgra(std::size_t(in.width()) * 4);
  for (int y = 0; y < in.height(); ++y) {
    readRow(in, y, 0, in.width(), 0, bgra.data());
    writeRow(out, y, 0, in.width(), bgra.data(), false, IndexMapper());
  }
}

void MaskToAlpha(Bitmap& outColour, const Bitmap& inColour, Bitmap& outMask, const Bitmap& inMask) {
  // A 32-bit source leaves both outputs untouched; FinishDepth still sets the 32-bit format
  // afterwards.
  if (is32(inColour)) return;
  outColour.setFormat(PixelFormat::Pf32);
  MakeMask8(outMask);
  const bool maskOk = inMask.width() == outColour.width() &&
                      inMask.height() == outColour.height() && inMask.bits() == 8;
  for (int y = 0; y < outColour.height(); ++y) {
    std::uint8_t* row = outColour.scanLine(y);
    const std::uint8_t* m = maskOk ? inMask.scanLine(y) : nullptr;
    for (int x = 0; x < outColour.width(); ++x)
      row[std::size_t(x) * 4 + 3] = (m && m[x] == 255) ? 0 : 255;
  }
}

namespace {

// Depth items 0 to 4: `colour`, a copy of `source`, flattened over the canvas and converted to
// the item's depth.
void ToDepthItem(Bitmap& colour, const Bitmap& source, Bitmap& mask, int item, int opacityThreshold,
                 Color canvas, const PaletteOptions& palette) {
  FlattenAlpha(colour, source, opacityThreshold, mask, canvas);
  // The palette options replace the plain conversions for items 0 to 2 only.
  if (item >= 0 && item <= 2 && palette.any()) {
    QuantizeDepthItem(colour, mask, item, palette);
    return;
  }
  switch (item) {
    case 0: {
      const Bitmap scratch = colour;
      ToMonochrome(colour, scratch);
      break;
    }
    case 1: colour.setFormat(PixelFormat::Pf4); break;
    case 2: colour.setFormat(PixelFormat::Pf8); break;
    case 3: {
      const Bitmap scratch = colour;
      // A fresh 16-bit bitmap of the same size lets ToRgb565 write without reallocating.
      colour = Bitmap(scratch.width(), scratch.height(), PixelFormat::Pf16);
      ToRgb565(colour, scratch);
      break;
    }
    default: colour.setFormat(PixelFormat::Pf24); break;
  }
}

}  // namespace

void FinishDepth(Bitmap& colour, Bitmap& mask, int selectedDepth, int opacityThreshold,
                 Color canvas, const PaletteOptions& palette) {
  // The conversions take separate input and output images, so they read from these copies.
  const Bitmap colourCopy = colour;
  const Bitmap maskCopy = mask;
  if (selectedDepth == 5) {
    MaskToAlpha(colour, colourCopy, mask, maskCopy);
    colour.setFormat(PixelFormat::Pf32);
    return;
  }
  // An item outside 0..5 leaves both images as they are.
  if (selectedDepth < 0 || selectedDepth > 5) return;
  ToDepthItem(colour, colourCopy, mask, selectedDepth, opacityThreshold, canvas, palette);
}

void RenderDepthPreview(const Bitmap& colour, const Bitmap& mask, int selectedDepth,
                        int opacityThreshold, Color canvas, const Bitmap& tile, Bitmap& preview,
                        const PaletteOptions& palette) {
  // A missing or under-24-bit preview is replaced by a 256 x 256 24-bit one.
  if (preview.empty() || preview.bits() < 24) preview = Bitmap(256, 256, PixelFormat::Pf24);
  Bitmap colourCopy = colour;
  Bitmap maskCopy = mask;
  // Item 5 only changes the format, so a 24-bit image shows through its mask.
  if (selectedDepth == 5)
    colourCopy.setFormat(PixelFormat::Pf32);
  else if (selectedDepth >= 0 && selectedDepth < 5)
    ToDepthItem(colourCopy, colour, maskCopy, selectedDepth, opacityThreshold, canvas, palette);
  TileBackground(preview, tile);
  const int w = colour.width(), h = colour.height();
  // Centres the image, truncating odd margins; the size comes from the unconverted colour image.
  DrawPreviewIcon(preview, maskCopy, colourCopy, (preview.width() - w) / 2,
                  (preview.height() - h) / 2, w, h);
}

}  // namespace quorlen
