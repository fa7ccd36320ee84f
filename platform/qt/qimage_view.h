#pragma once
// Conversions between our Bitmap and QImage, for showing bitmaps in widgets and for taking
// pictures from Qt (resources, the clipboard, the screen).
#include <QImage>

#include "platform/bitmap.h"

namespace quorlen {

// A QImage copy of `bitmap`: a 32-bit bitmap whose alpha bytes are not all 0 gives
// Format_ARGB32 (alpha kept, not premultiplied); a 32-bit bitmap with alpha 0 everywhere and
// every other format give Format_RGB32 (opaque). Palette formats go through their colours.
QImage toQImage(const Bitmap& bitmap);
// Like toQImage, but a 32-bit bitmap is always shown opaque (its alpha byte is ignored).
QImage toOpaqueQImage(const Bitmap& bitmap);

// A Bitmap copy of `image` in `format` (Pf24 or Pf32). For Pf32 the alpha byte is the image's
// alpha (255 for images without alpha), not premultiplied.
Bitmap fromQImage(const QImage& image, PixelFormat format = PixelFormat::Pf32);

}  // namespace quorlen
