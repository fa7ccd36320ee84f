// libFuzzer target: BMP reading (every header size, bit fields, RLE) and writing back what was
// read: a bitmap read from any file encodes and reads back at its own size and depth.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/memory_file.h"
#include "platform/bmp_codec.h"
#include "platform/fitted_load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  // A run-length file of a few bytes may declare a picture of tens of megabytes; the lower limit
  // keeps each run short, and the header checks and the decoding are the same.
  constexpr std::int64_t kFuzzMaxPixels = 1024 * 1024;
  BmpResult r = readBmp(std::span<const std::uint8_t>(data, size), kFuzzMaxPixels);
  {
    // The same bytes read row by row from a file into a picture fitted inside 256 x 256, under
    // the same lower limit (a run-length file is decoded whole).
    MemoryFile file(data, size);
    LoadedPicture fitted = loadFittedBmp(file.path(), 256, kFuzzMaxPixels);
    if (fitted.ok() &&
        (fitted.bitmap.bits() != 32 || fitted.bitmap.width() > 256 || fitted.bitmap.height() > 256))
      __builtin_trap();
  }
  if (!r.bitmap) return 0;
  const Bitmap& bm = *r.bitmap;
  if (bm.empty() || std::int64_t(bm.width()) * bm.height() > kFuzzMaxPixels) __builtin_trap();
  std::vector<std::uint8_t> again = encodeBmp(bm);
  BmpResult back = readBmp(again);
  if (!back.bitmap || back.bitmap->width() != bm.width() || back.bitmap->height() != bm.height() ||
      back.bitmap->bits() != bm.bits())
    __builtin_trap();
  return 0;
}
