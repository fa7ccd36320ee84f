// libFuzzer target: the GIF decoder (records, extensions, frame limits, interlacing, colour
// tables, disposal and transparency) through giflib's record-level reader.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gif_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  GifLimits limits;
  limits.maxFramePixels = 4 * 1024 * 1024;
  limits.maxStripPixels = 4 * 1024 * 1024;
  limits.maxTotalPixels = 8 * 1024 * 1024;
  limits.maxFrames = 256;
  GifResult r = decodeGif(std::span<const std::uint8_t>(data, size), limits);
  if (r.ok() == r.image.frames.empty()) __builtin_trap();
  std::int64_t total = 0;
  for (const Bitmap& f : r.image.frames) {
    // Every frame is the whole logical screen with alpha.
    if (f.format() != PixelFormat::Pf32 || f.width() != r.image.width ||
        f.height() != r.image.height)
      __builtin_trap();
    total += std::int64_t(f.width()) * f.height();
    (void)f.pixel(f.width() - 1, f.height() - 1);
  }
  if (total > limits.maxStripPixels || int(r.image.frames.size()) > limits.maxFrames)
    __builtin_trap();
  return 0;
}
