#pragma once
// An animated cursor read for use: the scan of ani_reader.h, its frames' icon-file directories,
// and the checks a file must pass before its frames and timing are taken anywhere. The scanner
// alone keeps what it can of a damaged file (the thumbnail shows what is there); a file that is
// listed, split, converted or rewritten must hold what its header says, in full.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "iconfile/ani_reader.h"
#include "iconfile/icon_file_builder.h"

namespace quorlen {

// One image of a frame: its directory entry and where its block lies in the .ani file.
struct AniFrameImage {
  IconEntryFields entry;
  std::uint64_t offset = 0, size = 0;
};

struct AniCursorFrame {
  bool cursor = false;  // the frame is a cursor file (its entries hold hot spots)
  std::vector<AniFrameImage> images;
};

struct AniCursor {
  AniFile ani;
  std::vector<AniCursorFrame> frames;  // as ani.frames
};

enum class AniProblem {
  None,
  NotAni,              // no "RIFF" header of form "ACON"
  NoHeader,            // no "anih" chunk of 36 bytes
  NoFrames,            // no "icon" chunk in a frame list
  TooManyFrames,       // more than kMaxAniFrames
  TooManySteps,        // more than kMaxAniSteps
  StepOutOfRange,      // a "seq " entry names a frame that is not there (`at`: the step)
  ChunkPastEnd,        // a chunk claims more bytes than the file holds
  FrameCountMismatch,  // the header's frame count is not the number of frames (`declared`)
  StepCountMismatch,   // the header's step count is 0 or more than the sequence or frames hold
  ShortRates,          // a "rate" chunk with fewer entries than steps
  ZeroRate,            // a step shown for no time at all (`at`: the step)
  FrameNotIcon,        // a frame is not an icon or cursor file, or holds no image (`at`)
  SharedImageData,     // the frames' images claim more bytes than the file holds (`at`: frame)
};

struct AniCursorResult {
  std::optional<AniCursor> cursor;  // set exactly when problem is None
  AniProblem problem = AniProblem::None;
  std::uint64_t at = 0;        // the step or frame a problem is about
  std::uint64_t declared = 0;  // the header's count of a count mismatch
  std::uint64_t found = 0;     // what the file holds instead
};

AniCursorResult ReadAniCursor(std::span<const std::uint8_t> bytes);

}  // namespace quorlen
