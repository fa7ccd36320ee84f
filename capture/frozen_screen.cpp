/*
 * Cuts grab areas out of a frozen desktop picture, measures the virtual desktop and paints the
 * dotted focus frame that both grab surfaces draw. grabFrozenArea maps desktop coordinates to
 * picture pixels by the ratio of picture size to geometry size, copies the covered pixels, then
 * scales them back to desktop size, so a picture taken in device pixels still gives a result of
 * exactly the area's size.
 */
#include "capture/frozen_screen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "platform/draw.h"
#include "platform/qt/qimage_view.h"

namespace quorlen {

Bitmap bitmapOfImage(const QImage& image) {
  if (image.isNull()) return {};
  return fromQImage(image.convertToFormat(QImage::Format_RGB32), PixelFormat::Pf32);
}

std::optional<Bitmap> grabFrozenArea(const FrozenScreen& screen, Rect area) {
  if (area.width() < 0 || area.height() < 0) return std::nullopt;
  const Rect& g = screen.geometry;
  if (screen.picture.empty() || g.width() <= 0 || g.height() <= 0) return std::nullopt;
  Bitmap out(area.width(), area.height(), PixelFormat::Pf32);
  // The part of the area that the picture covers, in desktop coordinates.
  const Rect part{std::max(area.left, g.left), std::max(area.top, g.top),
                  std::min(area.right, g.right), std::min(area.bottom, g.bottom)};
  // An area lying wholly off the picture still returns a bitmap of the area's size, black with
  // alpha 0, rather than nothing.
  if (part.width() <= 0 || part.height() <= 0) return out;

  const double sx = double(screen.picture.width()) / g.width();
  const double sy = double(screen.picture.height()) / g.height();
  // Picture pixels of the part: at least one, never past the picture's edge.
  const int pw = screen.picture.width(), ph = screen.picture.height();
  auto toPicture = [](int v, double scale) { return int(v * scale + 0.5); };
  // On a 2x desktop with geometry starting at 0 and a picture twice as wide, sx is 2: part.left
  // 100 gives px0 200 and part.right 300 gives px1 600, a 400-pixel piece that is later scaled
  // down to 200.
  const int px0 = std::clamp(toPicture(part.left - g.left, sx), 0, pw - 1);
  const int py0 = std::clamp(toPicture(part.top - g.top, sy), 0, ph - 1);
  // The lower bound of px0 + 1 keeps at least one source pixel when rounding would collapse a thin
  // part.
  const int px1 = std::clamp(toPicture(part.right - g.left, sx), px0 + 1, pw);
  const int py1 = std::clamp(toPicture(part.bottom - g.top, sy), py0 + 1, ph);

  Bitmap source(px1 - px0, py1 - py0, PixelFormat::Pf32);
  blockCopy(screen.picture, source, -px0, -py0);
  QImage piece = toOpaqueQImage(source);
  // Scaling happens only when the picture is not 1:1 with desktop pixels; on a 1x desktop the
  // piece already has the part's size.
  if (piece.width() != part.width() || piece.height() != part.height())
    piece =
        piece.scaled(part.width(), part.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const Bitmap cut = bitmapOfImage(piece);
  // The piece goes at the part's offset inside the area, so uncovered edges keep the black,
  // zero-alpha fill.
  blockCopy(cut, out, part.left - area.left, part.top - area.top);
  return out;
}

Rect virtualDesktopGeometry() {
  QRect all;
  // The union is a bounding rectangle, so gaps between screens of different sizes are included.
  for (QScreen* s : QGuiApplication::screens()) all |= s->geometry();
  return Rect{all.x(), all.y(), all.x() + all.width(), all.y() + all.height()};
}

void paintDottedFrame(QPainter& painter, const QRect& r) {
  // One pixel wide, dots alternating black and white along the outline.
  auto dot = [&](int x, int y) {
    // Parity of x + y makes neighbouring dots on every edge differ.
    painter.fillRect(x, y, 1, 1, ((x + y) & 1) ? Qt::white : Qt::black);
  };
  if (r.width() <= 0 || r.height() <= 0) return;
  // rr and b are the last pixels inside, so a rectangle one pixel wide draws a single column.
  const int l = r.x(), t = r.y(), rr = r.x() + r.width() - 1, b = r.y() + r.height() - 1;
  for (int x = l; x <= rr; ++x) {
    dot(x, t);
    dot(x, b);
  }
  for (int y = t; y <= b; ++y) {
    dot(l, y);
    dot(rr, y);
  }
}

}  // namespace quorlen
