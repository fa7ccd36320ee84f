// libFuzzer target: PNG header reading and decoding through libpng with our limits, the chunk
// check values mended first.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/memory_file.h"
#include "platform/area_fit.h"
#include "platform/fitted_load.h"
#include "platform/png_codec.h"

namespace {

std::uint32_t chunkCrc(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

// libpng stops at the first critical chunk whose check value is wrong, and the fuzzer cannot learn
// check values through the uninstrumented library. Every whole chunk gets its right value, so the
// mutations reach the decoding and our handling of its rows.
std::vector<std::uint8_t> withChunkCrcs(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out(data, data + size);
  std::size_t at = 8;
  while (at + 12 <= out.size()) {
    const std::uint32_t length = std::uint32_t(out[at]) << 24 | std::uint32_t(out[at + 1]) << 16 |
                                 std::uint32_t(out[at + 2]) << 8 | out[at + 3];
    if (length > out.size() - at - 12) break;
    const std::uint32_t crc = chunkCrc(out.data() + at + 4, 4 + std::size_t(length));
    const std::size_t c = at + 8 + length;
    out[c] = std::uint8_t(crc >> 24);
    out[c + 1] = std::uint8_t(crc >> 16);
    out[c + 2] = std::uint8_t(crc >> 8);
    out[c + 3] = std::uint8_t(crc);
    at = c + 4;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* raw, std::size_t size) {
  using namespace quorlen;
  const std::vector<std::uint8_t> mended = withChunkCrcs(raw, size);
  const std::uint8_t* data = mended.data();
  std::span<const std::uint8_t> bytes(data, size);
  auto header = readPngHeader(bytes);
  // A header of a few bytes may declare up to 32 megapixels; decoding those over and over grows
  // the sanitizer's heap past the run's memory limit. Larger pictures are left to the header
  // checks, as in the JPEG target.
  constexpr std::int64_t kFuzzMaxPixels = 4 * 1024 * 1024;
  if (header && std::int64_t(header->width) * header->height > kFuzzMaxPixels) return 0;
  auto png = decodePng(bytes);
  if (png) {
    if (!header || png->rgba.format() != PixelFormat::Pf32 || png->rgba.width() != header->width ||
        png->rgba.height() != header->height ||
        std::int64_t(png->rgba.width()) * png->rgba.height() > kMaxBitmapPixels)
      __builtin_trap();
  }
  // The same bytes read row by row from a file into a picture fitted inside 256 x 256: the size
  // the whole decode gives, fitted.
  MemoryFile file(data, size);
  LoadedPicture fitted = loadFittedPng(file.path(), 256, kFuzzMaxPixels);
  if (fitted.ok()) {
    if (fitted.bitmap.bits() != 32 || fitted.bitmap.width() > 256 || fitted.bitmap.height() > 256)
      __builtin_trap();
    if (png && fitInside(png->rgba.width(), png->rgba.height(), 256, 256, false) !=
                   Size{fitted.bitmap.width(), fitted.bitmap.height()})
      __builtin_trap();
  }
  return 0;
}
