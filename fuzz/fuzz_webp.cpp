// libFuzzer target: WebP pictures through libwebp and libwebpdemux as the loaders read them, still
// and animated, under small limits so that large canvases and long strips are refused early.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/webp_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  WebpLimits limits;
  limits.maxPixels = 1 << 20;
  limits.maxStripPixels = 4 << 20;
  limits.maxFrames = 64;
  const WebpResult r = decodeWebp(std::span<const std::uint8_t>(data, size), limits);
  if (!r.ok()) return 0;
  if (r.image.frames.empty() || r.image.frames.size() > 64) __builtin_trap();
  for (const Bitmap& f : r.image.frames)
    if (f.width() != r.image.width || f.height() != r.image.height ||
        f.format() != PixelFormat::Pf32)
      __builtin_trap();
  return 0;
}
