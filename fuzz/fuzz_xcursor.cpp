// libFuzzer target: the X cursor reader (header, table, image and comment chunks), the cursor
// it makes of a file read, and the writer: a file written from what was read reads back the same.
#include <cstddef>
#include <cstdint>
#include <span>

#include "iconfile/cursor_animation.h"
#include "iconfile/xcursor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  const std::span<const std::uint8_t> file(data, size);
  const XcursorReadResult read = ReadXcursor(file);
  if (read.file.has_value() != (read.error == XcursorError::None)) __builtin_trap();
  if (!read.file) return 0;
  std::uint64_t pixels = 0;
  for (const XcursorImage& image : read.file->images) {
    if (image.width == 0 || image.height == 0 || image.width > kMaxXcursorSide ||
        image.height > kMaxXcursorSide || image.xhot > image.width || image.yhot > image.height ||
        image.pixels.size() != std::uint64_t(image.width) * image.height)
      __builtin_trap();
    pixels += image.pixels.size();
  }
  // Every pixel came from the file.
  if (4 * pixels > size) __builtin_trap();

  const XcursorReadResult again = ReadXcursor(WriteXcursor(*read.file));
  if (!again.file || again.file->images != read.file->images) __builtin_trap();

  // As a cursor: frames of decodable 32-bit images whose hot spots lie inside them.
  const CursorAnimation cursor = CursorFromXcursor(*read.file);
  if (cursor.frames.empty() || cursor.steps.size() != cursor.frames.size()) __builtin_trap();
  XcursorFile back;
  std::size_t badFrame = 0;
  if (!XcursorFromCursor(cursor, back, badFrame)) __builtin_trap();
  return 0;
}
