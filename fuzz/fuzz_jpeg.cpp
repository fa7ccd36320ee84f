// libFuzzer target: the JPEG decoder with its limits (error exits, scan limit, size checks).
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  JpegLimits limits;
  limits.maxPixels = 4 * 1024 * 1024;  // keeps each run short; the checks are the same
  limits.maxDecoderMemory = 64L * 1024 * 1024;
  JpegResult r = decodeJpeg(std::span<const std::uint8_t>(data, size), limits);
  if (r.ok() != !r.bitmap.empty()) __builtin_trap();
  if (r.ok() && (r.bitmap.format() != PixelFormat::Pf24 ||
                 std::int64_t(r.bitmap.width()) * r.bitmap.height() > limits.maxPixels))
    __builtin_trap();
  return 0;
}
