#pragma once
// Writing animated cursors (.ani files), the counterpart of ani_reader.h: a RIFF file of form
// "ACON" holding an optional "LIST" "INFO" (title and artist), the "anih" header, a "rate" chunk
// when the steps' display times are not all the header's, a "seq " chunk when the steps do not
// show the frames once each in order, and the "LIST" "fram" of "icon" chunks, each frame a whole
// icon or cursor file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "iconfile/ani_reader.h"

namespace quorlen {

struct AniContent {
  std::vector<std::vector<std::uint8_t>> frames;  // icon or cursor files
  std::vector<AniStep> steps;                     // display order, rates in jiffies (1/60 s)
  std::uint32_t displayRate = 0;                  // the header's rate; 0: the first step's
  std::string title, artist;                      // written when not empty
  bool alwaysRate = false;      // write a "rate" chunk even when every rate is displayRate
  bool alwaysSequence = false;  // write a "seq " chunk even for frames in order
};

enum class AniWriteError {
  None,
  NoFrames,        // no frame, or a frame of no bytes
  NoSteps,         // no step
  TooManyFrames,   // more than kMaxAniFrames
  TooManySteps,    // more than kMaxAniSteps
  StepOutOfRange,  // a step names a frame that is not there
  TooLarge,        // more bytes than a RIFF size field counts
};

struct AniWriteResult {
  std::vector<std::uint8_t> bytes;  // the whole file; empty on error
  AniWriteError error = AniWriteError::None;
};

AniWriteResult WriteAniBytes(const AniContent& content);

}  // namespace quorlen
