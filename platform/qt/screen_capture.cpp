#include "platform/qt/screen_capture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>

namespace quorlen {
namespace {

// Copies `image` (already at the target size) into `out` at (dx, dy) as opaque 32-bit pixels.
void blitImage(const QImage& image, Bitmap& out, int dx, int dy) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const int ty = dy + y;
    if (ty < 0 || ty >= out.height()) continue;
    const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    std::uint8_t* dst = out.scanLine(ty);
    for (int x = 0; x < argb.width(); ++x) {
      const int tx = dx + x;
      if (tx < 0 || tx >= out.width()) continue;
      std::uint8_t* p = dst + std::size_t(tx) * 4;
      p[0] = std::uint8_t(qBlue(src[x]));
      p[1] = std::uint8_t(qGreen(src[x]));
      p[2] = std::uint8_t(qRed(src[x]));
      p[3] = 255;
    }
  }
}

}  // namespace

std::optional<Bitmap> grabScreenArea(Rect r) {
  if (r.width() < 0 || r.height() < 0) return std::nullopt;
  Bitmap out(r.width(), r.height(), PixelFormat::Pf32);
  if (out.empty()) return out;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;

  const QRect wanted(r.left, r.top, r.width(), r.height());
  bool onScreen = false, readSome = false;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect geometry = screen->geometry();
    const QRect part = wanted.intersected(geometry);
    if (part.isEmpty()) continue;
    onScreen = true;
    // Window 0 is the whole screen; the offsets are relative to the screen's own origin.
    const QPixmap pixmap = screen->grabWindow(0, part.x() - geometry.x(), part.y() - geometry.y(),
                                              part.width(), part.height());
    if (pixmap.isNull()) continue;
    QImage image = pixmap.toImage();
    if (image.isNull()) continue;
    // The pixmap holds device pixels; bring it to exactly the device-independent size.
    if (image.size() != part.size())
      image = image.scaled(part.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    blitImage(image, out, part.x() - r.left, part.y() - r.top);
    readSome = true;
  }
  if (onScreen && !readSome) return std::nullopt;
  return out;
}

std::optional<Color> readScreenPixel(Point p) {
  auto area = grabScreenArea(Rect{p.x, p.y, p.x + 1, p.y + 1});
  if (!area || area->alpha(0, 0) == 0) return std::nullopt;
  return area->pixel(0, 0);
}

}  // namespace quorlen
