// libFuzzer target: loading an icon file for display (directory, choice of entry, DIB and PNG
// blocks, masks) and drawing the loaded icon onto small targets of several formats, clipped at
// every edge, shrunk and enlarged. Bytes that are no icon file are read as one image block.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/icon.h"
#include "platform/icon_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  const std::span<const std::uint8_t> bytes(data, size);
  auto icon = loadIconBytes(bytes);
  // Bytes that are no icon file are also tried as one image block: from an empty corpus the
  // fuzzer seldom finds a directory entry that points at a whole image, and so would never reach
  // the image decoding and the drawing.
  if (!icon) icon = decodeIconImage(bytes);
  if (!icon) return 0;
  if (icon->empty() || icon->width() <= 0 || icon->height() <= 0) __builtin_trap();
  const Bitmap& mask = icon->mask();
  const int maskRows = icon->monochrome() ? 2 * icon->height() : icon->height();
  if (mask.format() != PixelFormat::Pf1 || mask.width() != icon->width() ||
      mask.height() != maskRows)
    __builtin_trap();
  if (!icon->monochrome() &&
      (icon->colour().width() != icon->width() || icon->colour().height() != icon->height()))
    __builtin_trap();

  // A 24-bit and a 32-bit target take the byte-wise road, an 8-bit one the colour-value road.
  Bitmap t24(16, 16, PixelFormat::Pf24);
  Bitmap t32(16, 16, PixelFormat::Pf32);
  Bitmap t8(9, 7, PixelFormat::Pf8);
  drawIcon(t24, *icon, 0, 0, 16, 16);
  drawIcon(t32, *icon, -5, 3, 24, 11);
  drawIcon(t8, *icon, 4, -2, 3, 40);
  drawIconClipped(t32, *icon, 2, 2, 12, 12, Rect{3, 1, 9, 20});
  if (icon->width() <= 64 && icon->height() <= 64) drawIcon(t24, *icon, -1, -1, 0, 0);
  return 0;
}
