#pragma once
// Colour depth page pixel work: flattening partial transparency over the canvas colour,
// monochrome and 5-6-5 conversions, mask-to-alpha, the preview and the finishing conversion.
#include <array>
#include <string_view>

#include "editor/adaptive_palette.h"
#include "platform/bitmap.h"
#include "platform/color.h"

namespace quorlen {

// The depth list items, index = SelectedDepth (0: 1 bit ... 5: 32 bits).
inline constexpr std::array<std::string_view, 6> kDepthItemTexts = {
    "1 bit  ( 2    colors)", "4 bits ( 16   colors)", "8 bits ( 256  colors)",
    "16bits ( True colors)", "24bits ( True colors)", "32bits ( True colors)"};
inline constexpr std::array<int, 6> kDepthItemBits = {1, 4, 8, 16, 24, 32};

// The list item for a colour image of format `f` (1 bit: 0 ... 32 bits: 5); any other format
// keeps `previous`.
int DepthItemForFormat(PixelFormat f, int previous);

// "Remove partial transparency " and the opacity slider are shown only while the colour image
// is 32-bit and the chosen depth is not 32 bits.
bool OpacityControlsVisible(const Bitmap& xorBmp, int selectedDepth);

// out := same size, format and pixels (and palette) as in.
void CopyBitmap(Bitmap& out, const Bitmap& in);

// Makes `outColour` 24-bit (alpha dropped) and `outMask` 8-bit (content kept). Then, only if
// `inColour` is 32-bit with some non-zero alpha and threshold != -1: each pixel with A >= threshold
// becomes B*A/255 + bgB*(255-A)/255 (each product divided separately; likewise G, R) over
// `canvas`, mask 0; each pixel with A < threshold becomes black, mask 255.
// `outColour` must hold a copy of `inColour` (it may be the same object).
void FlattenAlpha(Bitmap& outColour, const Bitmap& inColour, int threshold, Bitmap& outMask,
                  Color canvas);

// out := 1-bit black/white: white where any of the in pixel's B, G, R is non-zero.
void ToMonochrome(Bitmap& out, const Bitmap& in);
// out := 16-bit 5-6-5 words (blue >> 3) + ((green >> 2) << 5) + ((red >> 3) << 11) of in's
// 24- or 32-bit pixels; out is sized like in.
void ToRgb565(Bitmap& out, const Bitmap& in);
// Only when `inColour` is not 32-bit: `outColour` (a copy of it) becomes 32-bit, `outMask` 8-bit,
// and each alpha byte := 0 where `inMask` is 255, else 255.
void MaskToAlpha(Bitmap& outColour, const Bitmap& inColour, Bitmap& outMask, const Bitmap& inMask);

// The conversion of the depth page for item `selectedDepth` (0..5): `colour` and `mask` are the
// working images and are converted in place ("Finish"). Item 5 turns a non-32-bit image into a
// 32-bit one with alpha from the mask; the others flatten alpha with `opacityThreshold`
// (-1 = off) over `canvas` and change the format (nearest colour, no dithering, unless `palette`
// asks for an adaptive palette or dithering at items 0 to 2).
void FinishDepth(Bitmap& colour, Bitmap& mask, int selectedDepth, int opacityThreshold,
                 Color canvas, const PaletteOptions& palette = {});

// The depth preview: `preview` (its size is kept; 24-bit) tiled with `tile`, then the working
// images converted as the preview does (item 5 only changes the format, so a 24-bit image
// shows through its mask) drawn centred. The working images are not changed.
void RenderDepthPreview(const Bitmap& colour, const Bitmap& mask, int selectedDepth,
                        int opacityThreshold, Color canvas, const Bitmap& tile, Bitmap& preview,
                        const PaletteOptions& palette = {});

}  // namespace quorlen
