// libFuzzer target: animated cursors read and checked as the commands read them (ani_cursor.h),
// made into a cursor in memory and written again: the file written reads back with the same
// frames, images and steps.
#include <cstddef>
#include <cstdint>
#include <span>

#include "iconfile/ani_cursor.h"
#include "iconfile/ani_writer.h"
#include "iconfile/cursor_animation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  const std::span<const std::uint8_t> file(data, size);
  const AniCursorResult read = ReadAniCursor(file);
  if (read.cursor.has_value() != (read.problem == AniProblem::None)) __builtin_trap();
  if (!read.cursor) return 0;
  for (const AniStep& s : read.cursor->ani.steps)
    if (s.rate == 0 || s.frame >= read.cursor->frames.size()) __builtin_trap();
  for (const AniCursorFrame& f : read.cursor->frames) {
    if (f.images.empty()) __builtin_trap();
    for (const AniFrameImage& image : f.images)
      if (image.offset > size || image.size > size - image.offset) __builtin_trap();
  }

  const CursorAnimation cursor = CursorFromAni(file, *read.cursor);
  const AniWriteResult written = WriteAniBytes(AniFromCursor(cursor));
  if (written.error != AniWriteError::None) __builtin_trap();
  const AniCursorResult again = ReadAniCursor(written.bytes);
  if (!again.cursor) __builtin_trap();
  const CursorAnimation back = CursorFromAni(written.bytes, *again.cursor);
  if (back.steps.size() != cursor.steps.size() || back.frames.size() != cursor.frames.size())
    __builtin_trap();
  for (std::size_t i = 0; i < back.steps.size(); ++i)
    if (back.steps[i].frame != cursor.steps[i].frame || back.steps[i].rate != cursor.steps[i].rate)
      __builtin_trap();
  for (std::size_t k = 0; k < back.frames.size(); ++k)
    if (CursorFrameFileBytes(back.frames[k]) != CursorFrameFileBytes(cursor.frames[k]))
      __builtin_trap();
  return 0;
}
