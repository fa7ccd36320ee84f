// libFuzzer target: BMP reading (every header size, bit fields, RLE) and writing back what was
// read: a bitmap read from any file encodes and reads back at its own size and depth.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bmp_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  BmpResult r = readBmp(std::span<const std::uint8_t>(data, size));
  if (!r.bitmap) return 0;
  const Bitmap& bm = *r.bitmap;
  if (bm.empty() || std::int64_t(bm.width()) * bm.height() > kMaxBitmapPixels) __builtin_trap();
  std::vector<std::uint8_t> again = encodeBmp(bm);
  BmpResult back = readBmp(again);
  if (!back.bitmap || back.bitmap->width() != bm.width() || back.bitmap->height() != bm.height() ||
      back.bitmap->bits() != bm.bits())
    __builtin_trap();
  return 0;
}
