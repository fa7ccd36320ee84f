/*
 * Reads an icon file's directory and returns the width, height, bit count and byte count of the
 * last entry whose image block can be read, or nothing. Each entry's offset and size locate a
 * block, cut at the file's end. A block with the PNG signature is read from its PNG header; any
 * other block is read as a bitmap header.
 */
#include "iconfile/icon_info.h"

#include <algorithm>

#include "iconfile/icon_file_builder.h"
#include "platform/byte_reader.h"
#include "platform/png_codec.h"

namespace quorlen {

std::optional<IconInfo> readIconInfoBytes(std::span<const std::uint8_t> bytes) {
  const ByteReader r(bytes);
  const auto count = r.u16(4);
  if (!count) return std::nullopt;
  std::optional<IconInfo> result;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::uint64_t entry = kIconHeaderBytes + kIconEntryBytes * i;
    const auto size = r.u32(entry + 8);
    const auto offset = r.u32(entry + 12);
    if (!size || !offset) break;  // the directory ends inside the file: no further entries
    // Only the part of the image block that really is in the file.
    const std::uint64_t available = *offset < bytes.size() ? bytes.size() - *offset : 0;
    // Example: a 64-byte file and an offset of 70 give an available count of 0.
    const auto block = r.slice(*offset, std::min<std::uint64_t>(*size, available));
    if (!block) continue;
    IconInfo info;
    info.byteCount = *size;
    if (isPngSignature(*block)) {
      const auto png = readPngHeader(*block);
      if (!png) continue;
      info.width = png->width;
      info.height = png->height;
      info.bitCount = png->bitDepth * png->channels;
    } else {
      const ByteReader h(*block);
      const auto w = h.i32(4), ht = h.i32(8);
      const auto bits = h.u16(14);
      // A block shorter than 16 bytes yields no bit count, so its entry is skipped.
      if (!w || !ht || !bits) continue;
      info.width = *w;
      // The header height counts both colour and mask rows, so a height of 64 gives 32.
      info.height = *ht / 2;  // truncates toward zero
      info.bitCount = *bits;
    }
    // Each readable entry overwrites the one before, so the last one wins.
    result = info;
  }
  return result;
}

}  // namespace quorlen
