/*
 * Turns an icon into pictures. IconRgba builds a 32-bit B,G,R,A bitmap from the AND mask and the
 * colour image; IconPngBytes encodes that bitmap as PNG and IconToPng writes it.
 * IconOverBackground draws the icon onto a filled 24-bit bitmap, and IconToBmp encodes and writes
 * that. Each writer returns false as soon as its picture or its encoded bytes come out empty, and
 * then never calls writeFileAtomic.
 */
#include "iconfile/icon_export.h"

#include "platform/bmp_codec.h"
#include "platform/draw.h"
#include "platform/file_io.h"
#include "platform/png_codec.h"

namespace quorlen {

Bitmap IconRgba(const Icon& icon, int bitCount) {
  if (icon.empty()) return {};
  const int w = icon.width(), h = icon.height();
  Bitmap out(w, h, PixelFormat::Pf32);
  if (icon.monochrome()) {
    // XOR rows sit below the AND rows of the double-height mask.
    const Bitmap& mask = icon.mask();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = out.scanLine(y) + std::size_t(x) * 4;
        if (icon.maskBit(x, y)) {
          p[0] = p[1] = p[2] = p[3] = 0;
          continue;
        }
        // The mask bitmap is 2h rows tall and row y + h holds the XOR bit. Any non-zero colour
        // bits there give white (255); none give black.
        const std::uint8_t v = (mask.pixel(x, y + h) & 0xFFFFFF) != 0 ? 255 : 0;
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
      }
    }
    return out;
  }
  Bitmap colour = icon.colour();
  // An alpha channel that is zero everywhere is no alpha at all (the icon draws by its mask);
  // taken as it stands it would make every pixel of the picture invisible.
  const bool withAlpha = bitCount == 32 && icon.alphaBlended();
  // Converting the copy to 32 or 24 bits fixes its row layout, so `step` matches the bytes per
  // pixel. With bitCount 24, pixel x = 5 is read from bytes 15..17 of the row.
  colour.setFormat(withAlpha ? PixelFormat::Pf32 : PixelFormat::Pf24);
  const int step = withAlpha ? 4 : 3;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = colour.scanLine(y);
    std::uint8_t* dst = out.scanLine(y);
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = dst + std::size_t(x) * 4;
      if (icon.maskBit(x, y)) {
        p[0] = p[1] = p[2] = p[3] = 0;
        continue;
      }
      const std::uint8_t* s = src + std::size_t(x) * step;
      p[0] = s[0];
      p[1] = s[1];
      p[2] = s[2];
      // Without the alpha channel the pixel is opaque: only the mask makes it transparent.
      p[3] = withAlpha ? s[3] : 255;
    }
  }
  return out;
}

std::vector<std::uint8_t> IconPngBytes(const Icon& icon, int bitCount) {
  const Bitmap rgba = IconRgba(icon, bitCount);
  if (rgba.empty()) return {};
  return encodePngRgba(rgba);
}

bool IconToPng(const Icon& icon, int bitCount, const std::string& path) {
  const std::vector<std::uint8_t> bytes = IconPngBytes(icon, bitCount);
  if (bytes.empty()) return false;
  return writeFileAtomic(path, bytes);
}

Bitmap IconOverBackground(const Icon& icon, Color background) {
  if (icon.empty()) return {};
  const int w = icon.width(), h = icon.height();
  Bitmap out(w, h, PixelFormat::Pf24);
  // The fill comes first, so pixels that drawIcon leaves transparent show the background colour.
  fillRect(out, Rect{0, 0, w, h}, background);
  drawIcon(out, icon, 0, 0, w, h);
  return out;
}

bool IconToBmp(const Icon& icon, Color background, const std::string& path) {
  const Bitmap picture = IconOverBackground(icon, background);
  if (picture.empty()) return false;
  const std::vector<std::uint8_t> bytes = encodeBmp(picture);
  if (bytes.empty()) return false;
  return writeFileAtomic(path, bytes);
}

}  // namespace quorlen
