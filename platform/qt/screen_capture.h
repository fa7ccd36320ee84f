#pragma once
// Reading the screen through Qt: an area of the virtual desktop as a 32-bit bitmap, or one pixel.
// Coordinates are global device-independent pixels. On a high-dpi screen the grabbed device pixels
// are scaled so the result has exactly the requested size. Where the platform cannot read the
// screen (Wayland, the offscreen platform) the functions return nothing rather than a black
// picture.
#include <optional>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace quorlen {

// The screen area r at exactly r.width() x r.height() pixels, 32-bit with alpha 255. Parts of r
// that lie on no screen stay black with alpha 0. Empty when r has a negative size or when no
// part of r could be read although it lies on a screen.
std::optional<Bitmap> grabScreenArea(Rect r);

// The colour of the screen at p, or nothing when it cannot be read.
std::optional<Color> readScreenPixel(Point p);

}  // namespace quorlen
