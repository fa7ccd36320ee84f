#pragma once
// Canvas operations on Bitmaps: stretching, block copies, fills, shapes and inversion.
// Coordinates outside the target are clipped silently.
#include "platform/bitmap.h"

namespace quorlen {

enum class StretchMode {
  Halftone,  // area-averaging box filter (smooth), on shrink and on enlarge
  Default,   // shrink: bitwise AND of the source pixels that fall on one target pixel;
             // enlarge: repeat pixels
};

// Stretches the whole of `src` onto rectangle `dst` of `target` (SRCCOPY). 24- and 32-bit images
// of the same format are resampled byte by byte (a 32-bit alpha byte like a colour channel); the
// default mode ANDs the palette indices of same-format images with the same palette (so an 8-bit
// mask stays 0 wherever any covered pixel was 0). Everything else goes through B, G, R, A values
// (A = 0 for sources without alpha) and the nearest palette entry of the target. Source pixels
// outside `src` read as 0. With `invert` the result is inverted (NOTSRCCOPY).
void stretch(const Bitmap& src, Bitmap& target, Rect dst, StretchMode mode, bool invert = false);
// Same, from the part `srcRect` of `src`.
void stretchPart(const Bitmap& src, Rect srcRect, Bitmap& target, Rect dst, StretchMode mode,
                 bool invert = false);

// Copies `src` unscaled with its top-left corner at (x, y) of `target`, all bytes of each pixel
// (BitBlt SRCCOPY). Formats must match, or `src` is converted through colour values.
void blockCopy(const Bitmap& src, Bitmap& target, int x, int y);
// target := target AND src, byte by byte, src placed at (x, y) (BitBlt SRCAND). An 8-bit `src`
// mask combines as black (0) / white (255) with every byte of a 24/32-bit target pixel.
void blockAnd(const Bitmap& src, Bitmap& target, int x, int y);

// Fills rectangle r with colour c (32-bit targets: alpha byte unchanged unless `alpha` >= 0).
void fillRect(Bitmap& target, Rect r, Color c, int alpha = -1);
// Outline of rectangle r, `penWidth` pixels wide, inside r.
void frameRect(Bitmap& target, Rect r, Color c, int penWidth = 1);
// Filled ellipse inscribed in r (outline and inside in colour c).
void fillEllipse(Bitmap& target, Rect r, Color c);
// Inverts (pmNot) the colour bytes of every pixel inside r / of the ellipse inscribed in r / of
// the outline of r with the given pen width. Applying the same call twice restores the pixels.
void invertRect(Bitmap& target, Rect r);
void invertEllipse(Bitmap& target, Rect r);
void invertFrame(Bitmap& target, Rect r, int penWidth);
// A straight line from p0 to p1 (both ends drawn), `width` pixels thick.
void drawLine(Bitmap& target, Point p0, Point p1, Color c, int width = 1);

}  // namespace quorlen
