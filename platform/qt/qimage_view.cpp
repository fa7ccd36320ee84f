#include "platform/qt/qimage_view.h"

#include <cstring>

namespace quorlen {
namespace {

bool anyAlpha(const Bitmap& b) {
  for (int y = 0; y < b.height(); ++y) {
    const std::uint8_t* row = b.scanLine(y);
    for (int x = 0; x < b.width(); ++x)
      if (row[4 * x + 3] != 0) return true;
  }
  return false;
}

QImage convert(const Bitmap& bitmap, bool keepAlpha) {
  if (bitmap.empty()) return {};
  const int w = bitmap.width(), h = bitmap.height();
  const bool is32 = bitmap.bits() == 32;
  const bool alpha = keepAlpha && is32 && anyAlpha(bitmap);
  QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (img.isNull()) return {};
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
    const std::uint8_t* row = bitmap.scanLine(y);
    if (is32) {
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = row + 4 * x;
        out[x] = qRgba(p[2], p[1], p[0], alpha ? p[3] : 255);
      }
    } else if (bitmap.bits() == 24) {
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = row + 3 * x;
        out[x] = qRgb(p[2], p[1], p[0]);
      }
    } else {
      for (int x = 0; x < w; ++x) {
        const Color c = bitmap.pixel(x, y);
        out[x] = qRgb(redOf(c), greenOf(c), blueOf(c));
      }
    }
  }
  return img;
}

}  // namespace

QImage toQImage(const Bitmap& bitmap) { return convert(bitmap, true); }
QImage toOpaqueQImage(const Bitmap& bitmap) { return convert(bitmap, false); }

Bitmap fromQImage(const QImage& image, PixelFormat format) {
  if (image.isNull()) return {};
  const QImage src = image.convertToFormat(QImage::Format_ARGB32);
  const bool to24 = format == PixelFormat::Pf24;
  Bitmap out(src.width(), src.height(), to24 ? PixelFormat::Pf24 : PixelFormat::Pf32);
  for (int y = 0; y < src.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    std::uint8_t* row = out.scanLine(y);
    for (int x = 0; x < src.width(); ++x) {
      std::uint8_t* p = row + (to24 ? 3 : 4) * x;
      p[0] = std::uint8_t(qBlue(in[x]));
      p[1] = std::uint8_t(qGreen(in[x]));
      p[2] = std::uint8_t(qRed(in[x]));
      if (!to24) p[3] = std::uint8_t(qAlpha(in[x]));
    }
  }
  return out;
}

}  // namespace quorlen
