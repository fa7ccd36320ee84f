/*
 * Reads and builds cursor files: recognises the type-2 header, moves hot spots between image
 * sizes, and writes one-image cursors whose directory entry carries the hot spot in its planes and
 * bit-count fields.
 */
#include "iconfile/cursor_file.h"

#include <algorithm>
#include <cmath>

#include "iconfile/splitter.h"
#include "platform/byte_reader.h"

namespace quorlen {
namespace {

// Example: v 15 from 32 to 48 gives (2*15*48 + 32) / 64 = 23. A source side of 0 or less keeps v
// unscaled, and the result is clamped to 0 .. to - 1.
int scaleCoordinate(int v, int from, int to) {
  if (to <= 0) return 0;
  // Rounded to the nearest pixel, halves away from zero, in 64 bits.
  const std::int64_t scaled =
      from > 0 ? (2 * std::int64_t(v) * to + from) / (2 * std::int64_t(from)) : v;
  return int(std::clamp<std::int64_t>(scaled, 0, to - 1));
}

}  // namespace

bool IsCursorFileBytes(std::span<const std::uint8_t> file) {
  const ByteReader r(file);
  return HasIconFileHeader(file) && r.u16(2) == 2;
}

Point ScaleHotspot(Point hotspot, int fromWidth, int fromHeight, int toWidth, int toHeight) {
  return {scaleCoordinate(std::max(hotspot.x, 0), fromWidth, toWidth),
          scaleCoordinate(std::max(hotspot.y, 0), fromHeight, toHeight)};
}

std::vector<std::uint8_t> SingleCursorFileBytes(const IconEntryFields& entry,
                                                std::span<const std::uint8_t> block) {
  IconFileBuilder file(IconFileType::Cursor);
  file.add(entry, block);
  return file.bytes();
}

IconEntryFields CursorEntryForBlock(std::span<const std::uint8_t> block, Point hotspot) {
  IconEntryFields e = EntryFromImageBlock(block);
  e.planes = std::uint16_t(hotspot.x);
  e.bitCount = std::uint16_t(hotspot.y);
  return e;
}

}  // namespace quorlen
