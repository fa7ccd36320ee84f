// libFuzzer target: PNG header reading and decoding through libpng with our limits.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/memory_file.h"
#include "platform/area_fit.h"
#include "platform/fitted_load.h"
#include "platform/png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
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
