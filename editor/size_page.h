#pragma once
// Size page pixel work: adopting the source's alpha channel, composing the source over the
// canvas colour, the size preview, pan limits and building the working colour image and mask.
//
// Masks are 8-bit images, 255 = transparent, 0 = opaque, carrying the halftone palette.
#include "platform/bitmap.h"
#include "platform/color.h"

namespace quorlen {

// A new 8-bit mask of the given size with the halftone palette, every byte `value`.
Bitmap MakeMask(int width, int height, std::uint8_t value);

// Alpha detection of an edit that starts from a picture. Makes `srcMask` an all-0 (opaque) 8-bit
// mask of the source's size. For a 32-bit `src`: if every alpha byte is 0, or `autoIdentify` is
// false, every alpha byte of `src` becomes 255 and the result is false; otherwise the result is
// true and `srcMask` becomes 255 where the alpha is exactly 0 and stays 0 elsewhere (alpha 255
// and partial alpha are opaque in the mask; `src` keeps its alpha). Other formats: false.
// The caller sets HasAlpha from the result (and makes XorBmp 32-bit for a 32-bit source).
bool DetectSourceAlpha(Bitmap& src, Bitmap& srcMask, bool autoIdentify);

// Builds `srcView` (same size and format as `src`): `background` everywhere, with the icon of
// `src` and `srcMask` drawn over it (a 32-bit source blended by its alpha); for a 32-bit source
// every pixel then takes the source's alpha byte.
void ComposeSource(const Bitmap& src, const Bitmap& srcMask, Color background, Bitmap& srcView);

struct SizeChoice {
  int width = 32;       // W, 0..256
  int height = 32;      // H, 0..256
  bool stretch = true;  // "Stretch"
  bool smooth = true;   // "Smoothness" (only used while stretching)
  int panX = 0;         // offset of the unstretched source
  int panY = 0;
  bool keepProportions = true;  // "Keep proportions" (only used while stretching)
};

// Where a stretched sw x sh source lies in the W x H icon: the whole icon, or with "Keep
// proportions" the source fitted inside it and centred (the rest are margins).
Rect StretchTarget(int sw, int sh, const SizeChoice& choice);

// The size page's preview, W x H in `srcView`'s format: `srcView` stretched onto its target
// (halftone with smoothing, default mode without) with `canvas` in the margins, or unstretched
// at (panX, panY) over `canvas`.
void RenderSizePreview(const Bitmap& srcView, const SizeChoice& choice, Color canvas,
                       Bitmap& preview);

// One pan step on mouse release: pan + (release - press), then limited to
// -sw .. W horizontally and -sh .. H vertically.
Point PanStep(Point pan, Point press, Point release, int sw, int sh, int W, int H);

// Builds `xorBmp` (W x H) and `andBmp` (W x H, 8-bit) from the source, as "Next >>" does.
// `xorBmp` keeps its pixel format (24 or 32 bits); with no format yet it takes `srcView`'s.
// Stretched, onto StretchTarget (margins transparent and black): mask from `srcMask`, colour
// ANDed with the resampled opaque mask. A 32-bit image keeps the source's own colours at every
// alpha: with smoothing they are averaged weighted by alpha and the alpha is averaged too
// (resampleArea), without smoothing the default mode resamples `src` and the alpha is taken by
// nearest neighbour. A 24-bit image takes `srcView`'s colours (the source over the canvas), with
// the mask clean-up of a smooth shrink. Unstretched: `src` and `srcMask` placed at the pan
// offset over black / transparent.
void MakeWorkingImages(const Bitmap& src, const Bitmap& srcMask, const Bitmap& srcView,
                       const SizeChoice& choice, Bitmap& xorBmp, Bitmap& andBmp);

// "Next >>" is kept disabled while a side is 0 (no icon is defined then).
inline bool SizeAllowsNext(int width, int height) { return width > 0 && height > 0; }

}  // namespace quorlen
