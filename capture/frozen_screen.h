#pragma once
// The screen taken once as a picture, for desktops whose screen a program may not read directly,
// and the dotted focus frame a grab draws.
#include <QImage>
#include <optional>

#include "platform/bitmap.h"
#include "platform/color.h"

class QPainter;
class QRect;

namespace quorlen {

// A picture of the whole desktop taken once, with the global device-independent rectangle it
// shows. Its pixels may be device pixels: a 2x desktop gives a picture twice that size.
struct FrozenScreen {
  Bitmap picture;
  Rect geometry;
};

// The colours of `image` as a 32-bit bitmap with alpha 255.
Bitmap bitmapOfImage(const QImage& image);

// The desktop area `area` (device-independent pixels) cut from `screen` at exactly the area's size,
// 32-bit: pixels the picture covers have alpha 255, pixels outside it stay black with alpha 0.
// Empty for a negative size or a picture without pixels.
std::optional<Bitmap> grabFrozenArea(const FrozenScreen& screen, Rect area);

// The bounding rectangle of every screen, in global device-independent pixels.
Rect virtualDesktopGeometry();

// Draws a dotted one-pixel outline of rectangle r (alternating black and white dots, so it shows
// on any background) with `painter`.
void paintDottedFrame(QPainter& painter, const QRect& r);

}  // namespace quorlen
