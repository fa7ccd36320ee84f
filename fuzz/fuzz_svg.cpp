// libFuzzer target: what runs in this process for an SVG drawing before and after the renderer
// helper: the sniffing of the first element, the capped inflate of gzip data (.svgz) and the
// reading of the helper's output. The helper runs librsvg in a separate, limited process and is
// not fuzzed in-process.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/svg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  std::span<const std::uint8_t> bytes(data, size);
  (void)looksLikeSvg(bytes);
  std::vector<std::uint8_t> document;
  constexpr std::uint64_t kCap = 1 << 20;
  const SvgError e = svgDocumentBytes(bytes, kCap, document);
  if (document.size() > kCap) __builtin_trap();
  if (e != SvgError::None && !document.empty()) __builtin_trap();
  if (e == SvgError::None) (void)looksLikeSvg(document);
  auto bm = parseSvgHelperOutput(bytes, 1 << 20);
  if (bm && (bm->format() != PixelFormat::Pf32 ||
             std::uint64_t(bm->width()) * std::uint64_t(bm->height()) * 4 + 12 != size))
    __builtin_trap();
  return 0;
}
