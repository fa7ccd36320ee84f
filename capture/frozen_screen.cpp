#include "capture/frozen_screen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace quorlen {

namespace {

// The part (x, y, w, h) of `bitmap` as an opaque QImage; the part lies inside the bitmap.
QImage imageOfPart(const Bitmap& bitmap, int x0, int y0, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const Color c = bitmap.pixel(x0 + x, y0 + y);
      row[x] = qRgb(redOf(c), greenOf(c), blueOf(c));
    }
  }
  return image;
}

}  // namespace

Bitmap bitmapOfImage(const QImage& image) {
  if (image.isNull()) return {};
  const QImage argb = image.convertToFormat(QImage::Format_RGB32);
  Bitmap out(argb.width(), argb.height(), PixelFormat::Pf32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    std::uint8_t* dst = out.scanLine(y);
    for (int x = 0; x < argb.width(); ++x) {
      dst[4 * x + 0] = std::uint8_t(qBlue(src[x]));
      dst[4 * x + 1] = std::uint8_t(qGreen(src[x]));
      dst[4 * x + 2] = std::uint8_t(qRed(src[x]));
      dst[4 * x + 3] = 255;
    }
  }
  return out;
}

std::optional<Bitmap> grabFrozenArea(const FrozenScreen& screen, Rect area) {
  if (area.width() < 0 || area.height() < 0) return std::nullopt;
  const Rect& g = screen.geometry;
  if (screen.picture.empty() || g.width() <= 0 || g.height() <= 0) return std::nullopt;
  Bitmap out(area.width(), area.height(), PixelFormat::Pf32);
  // The part of the area that the picture covers, in desktop coordinates.
  const Rect part{std::max(area.left, g.left), std::max(area.top, g.top),
                  std::min(area.right, g.right), std::min(area.bottom, g.bottom)};
  if (part.width() <= 0 || part.height() <= 0) return out;

  const double sx = double(screen.picture.width()) / g.width();
  const double sy = double(screen.picture.height()) / g.height();
  // Picture pixels of the part: at least one, never past the picture's edge.
  const int pw = screen.picture.width(), ph = screen.picture.height();
  auto toPicture = [](int v, double scale) { return int(v * scale + 0.5); };
  const int px0 = std::clamp(toPicture(part.left - g.left, sx), 0, pw - 1);
  const int py0 = std::clamp(toPicture(part.top - g.top, sy), 0, ph - 1);
  const int px1 = std::clamp(toPicture(part.right - g.left, sx), px0 + 1, pw);
  const int py1 = std::clamp(toPicture(part.bottom - g.top, sy), py0 + 1, ph);

  QImage piece = imageOfPart(screen.picture, px0, py0, px1 - px0, py1 - py0);
  if (piece.width() != part.width() || piece.height() != part.height())
    piece = piece.scaled(part.width(), part.height(), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
  const Bitmap cut = bitmapOfImage(piece);
  const int dx = part.left - area.left, dy = part.top - area.top;
  for (int y = 0; y < cut.height(); ++y)
    std::copy_n(cut.scanLine(y), std::size_t(cut.width()) * 4,
                out.scanLine(dy + y) + std::size_t(dx) * 4);
  return out;
}

Rect virtualDesktopGeometry() {
  QRect all;
  for (QScreen* s : QGuiApplication::screens()) all |= s->geometry();
  return Rect{all.x(), all.y(), all.x() + all.width(), all.y() + all.height()};
}

void paintDottedFrame(QPainter& painter, const QRect& r) {
  // One pixel wide, dots alternating black and white along the outline.
  auto dot = [&](int x, int y) {
    painter.fillRect(x, y, 1, 1, ((x + y) & 1) ? Qt::white : Qt::black);
  };
  if (r.width() <= 0 || r.height() <= 0) return;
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
