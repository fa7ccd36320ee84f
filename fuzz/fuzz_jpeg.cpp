// libFuzzer target: the JPEG decoder with its limits (error exits, scan limit, size checks) and
// the EXIF orientation reader.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  // The EXIF reader is ours, but libjpeg in front of it is not instrumented, so the fuzzer would
  // seldom learn its way to it through a whole header: it also reads the raw bytes.
  const int orientation = exifOrientation(std::span<const std::uint8_t>(data, size));
  if (orientation < 1 || orientation > 8) __builtin_trap();
  JpegLimits limits;
  limits.maxPixels = 4 * 1024 * 1024;  // keeps each run short; the checks are the same
  limits.maxDecoderMemory = 64L * 1024 * 1024;
  JpegResult r = decodeJpeg(std::span<const std::uint8_t>(data, size), limits);
  if (r.ok() != !r.bitmap.empty()) __builtin_trap();
  if (r.ok() && (r.bitmap.format() != PixelFormat::Pf24 ||
                 std::int64_t(r.bitmap.width()) * r.bitmap.height() > limits.maxPixels))
    __builtin_trap();
  // Decoded scaled for a picture fitted inside 256 x 256, turned by its EXIF orientation: never
  // larger than the whole decode.
  JpegResult s = decodeJpeg(std::span<const std::uint8_t>(data, size), limits, JpegScaling{256});
  if (s.ok() != !s.bitmap.empty()) __builtin_trap();
  if (s.ok() && r.ok() &&
      std::int64_t(s.bitmap.width()) * s.bitmap.height() >
          std::int64_t(r.bitmap.width()) * r.bitmap.height())
    __builtin_trap();
  return 0;
}
