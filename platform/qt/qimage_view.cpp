/*
 * Copies Bitmaps into QImages, with or without alpha, and QImages back into 24- or 32-bit Bitmaps,
 * one row at a time through B, G, R, A byte order.
 */
#include "platform/qt/qimage_view.h"

#include <cstring>
#include <vector>

#include "platform/pixel_format.h"

namespace quorlen {
namespace {

QImage convert(const Bitmap& bitmap, bool keepAlpha) {
  if (bitmap.empty()) return {};
  const int w = bitmap.width(), h = bitmap.height();
  // toOpaqueQImage passes false here, so its image never carries alpha.
  const bool alpha = keepAlpha && hasAlpha(bitmap);
  QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (img.isNull()) return {};
  std::vector<std::uint8_t> bgra(std::size_t(w) * 4);
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
    // Row y as 4 bytes per pixel in B, G, R, A order, whatever the bitmap's format.
    readRow(bitmap, y, 0, w, 255, bgra.data());
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &bgra[std::size_t(x) * 4];
      out[x] = qRgba(p[2], p[1], p[0], alpha ? p[3] : 255);
    }
  }
  return img;
}

}  // namespace

QImage toQImage(const Bitmap& bitmap) { return convert(bitmap, true); }
QImage toOpaqueQImage(const Bitmap& bitmap) { return convert(bitmap, false); }

Bitmap fromQImage(const QImage& image, PixelFormat format) {
  if (image.isNull()) return {};
  // Brings every source format to one unpremultiplied QRgb per pixel.
  const QImage src = image.convertToFormat(QImage::Format_ARGB32);
  const bool to24 = format == PixelFormat::Pf24;
  Bitmap out(src.width(), src.height(), to24 ? PixelFormat::Pf24 : PixelFormat::Pf32);
  for (int y = 0; y < src.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    std::uint8_t* row = out.scanLine(y);
    for (int x = 0; x < src.width(); ++x) {
      // 3 bytes per pixel for Pf24, 4 for Pf32; any other requested format produces Pf32.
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
