// libFuzzer target: the metafile checks made before the renderer helper is started (placeable
// frame, header, record walk), the frame the helper maps onto the picture (the same code runs
// inside the helper) and the reading of the helper's output. The helper itself runs
// libwmf in a separate, limited process and is not fuzzed in-process.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/wmf_codec.h"
#include "platform/wmf_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  std::span<const std::uint8_t> bytes(data, size);
  WmfInspection w = inspectWmf(bytes);
  if (w.error == WmfError::None) {
    if (w.info.records <= 0) __builtin_trap();
    if (w.info.placeable && (w.info.width <= 0 || w.info.height <= 0 ||
                             std::int64_t(w.info.width) * w.info.height > kMaxBitmapPixels))
      __builtin_trap();
  }
  if (auto frame = findWmfFrame(bytes)) {
    if (frame->width < 0 || frame->height < 0) __builtin_trap();
    if (!w.info.placeable && w.error == WmfError::None &&
        std::max(frame->width, frame->height) > kWmfUnitlessMaxSide)
      __builtin_trap();
    if (frame->hasFrame && !(frame->left <= frame->right && frame->top <= frame->bottom))
      __builtin_trap();
  }
  auto bm = parseWmfHelperOutput(bytes, 1 << 20);
  if (bm && (bm->format() != PixelFormat::Pf32 ||
             std::uint64_t(bm->width()) * std::uint64_t(bm->height()) * 4 + 12 != size))
    __builtin_trap();
  return 0;
}
