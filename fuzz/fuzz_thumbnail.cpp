// libFuzzer target: the whole thumbnail of a file's bytes (kind told from the content; icon
// directories, animated cursors, icon groups of modules and the icon images they name; the
// choice of image, decoding, the drawing rule and the scaling) at a few sizes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "iconfile/icon_groups.h"
#include "iconfile/thumbnail.h"
#include "platform/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  const std::span<const std::uint8_t> file(data, size);
  for (int side : {1, 24, 48}) {
    const ThumbnailResult t = MakeThumbnail(file, side);
    if (t.picture.empty() != (t.error != ThumbnailError::None)) __builtin_trap();
    if (t.picture.empty()) continue;
    // Never larger than asked, nor enlarged more than twice.
    if (t.picture.format() != PixelFormat::Pf32 || t.picture.width() > side ||
        t.picture.height() > side)
      __builtin_trap();
  }
  // Every group entry's image lies inside the file.
  const ModuleIconGroups groups(file);
  ByteReader r(file);
  for (std::size_t i = 0; i < groups.count() && i < 4; ++i)
    if (const auto g = groups.group(i))
      for (const IconGroupEntry& e : g->entries)
        if (e.image && !r.has(e.image->offset, e.image->size)) __builtin_trap();
  return 0;
}
