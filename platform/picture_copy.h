#pragma once
// Copying the colours of one picture onto another: the colours alone, as a screen copy onto a
// device picture leaves them, or laid over a background colour by their alpha.
#include "platform/bitmap.h"
#include "platform/color.h"

namespace quorlen {

// Copies the colours of `src` (any format) onto the 32-bit `target` with src's top-left corner
// at (x, y), clipped to the target. Every pixel written gets alpha 0. With `deliveredOnly`, the
// pixels of a 32-bit `src` whose alpha is 0 (the parts a screen grab did not deliver) are skipped
// and keep what the target held.
void copyColours(const Bitmap& src, Bitmap& target, int x, int y, bool deliveredOnly);

// `picture` (any format) laid over `background` by its alpha, as a 24-bit bitmap of its size:
// each channel (c * a + b * (255 - a) + 127) / 255. Only a 32-bit picture has alpha; any other
// is opaque.
Bitmap composeOver(const Bitmap& picture, Color background);

}  // namespace quorlen
