#pragma once
// Reading animated cursors (.ani files).
//
// An animated cursor is a RIFF file of form "ACON": a sequence of chunks, each a four-character
// id, a 32-bit little-endian data size and the data, padded to an even length. The chunks used:
//   "anih"  the header (36 bytes, AniHeader below);
//   "rate"  one 32-bit display time per step, in jiffies (1/60 s);
//   "seq "  one 32-bit frame index per step, when the steps do not simply show the frames in order;
//   "LIST"  of type "fram": the frames, one "icon" chunk each, every one a whole icon or cursor
//           file (usually a cursor file with its hot spot);
//   "LIST"  of type "INFO": optional texts, of which "INAM" (title) and "IART" (artist) are kept.
// Other chunks are passed over. The reader scans and indexes only: frames are handed back as
// places in the file, to be read with the icon-file code (ScanIconDirectory, decodeIconImage).
//
// The file is untrusted: every chunk is checked against its container and the real file size
// with 64-bit arithmetic, chunks are walked with a bounded loop and never recursively (a LIST
// inside the frame list is passed over), and no size field sizes an allocation.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorlen {

// Most frames and steps a file may hold: as many images as an icon file's directory can list.
constexpr std::size_t kMaxAniFrames = 65535;
constexpr std::size_t kMaxAniSteps = 65535;
// Longest title or artist text kept (longer ones are cut).
constexpr std::size_t kMaxAniTextBytes = 1024;

// anih flags.
constexpr std::uint32_t kAniFlagIcon = 1;      // frames are icon or cursor files ("icon" chunks)
constexpr std::uint32_t kAniFlagSequence = 2;  // a "seq " chunk orders the steps

// The "anih" chunk as stored. Only frameCount, stepCount, displayRate and flags have a meaning
// for icon frames; width, height, bitCount and planes describe raw-bitmap frames and are usually 0.
struct AniHeader {
  std::uint32_t headerSize = 0;  // 36
  std::uint32_t frameCount = 0;
  std::uint32_t stepCount = 0;
  std::uint32_t width = 0, height = 0, bitCount = 0, planes = 0;
  std::uint32_t displayRate = 0;  // jiffies per step when there is no "rate" chunk
  std::uint32_t flags = 0;        // kAniFlagIcon | kAniFlagSequence
};

// One frame: where the data of its "icon" chunk lie in the file.
struct AniFrame {
  std::uint64_t offset = 0, size = 0;
};

// One step of the animation: the frame it shows and for how long.
struct AniStep {
  std::uint32_t frame = 0;  // index into AniFile::frames
  std::uint32_t rate = 0;   // jiffies (1/60 s)
};

struct AniFile {
  AniHeader header;
  std::string title, artist;  // INFO "INAM" and "IART" without their terminating zero; may be empty
  std::vector<AniFrame> frames;  // in file order
  // In display order. With a "seq " chunk, one step per entry; without one, frame i at step i.
  // Either way as many steps as the header's stepCount when that many are there (fewer
  // when the sequence or the frames run out first; all there are when stepCount is 0).
  // A step's rate comes from the "rate" chunk where it has an entry, else from displayRate.
  std::vector<AniStep> steps;
  bool hasRate = false, hasSequence = false;
  // Entries the "rate" and "seq " chunks hold (0 without the chunk).
  std::uint64_t rateEntries = 0, sequenceEntries = 0;
  // The file (or the RIFF size) ended inside a chunk: what came before it was kept. A RIFF size
  // beyond the end of the file alone (some writers count the whole file) is not counted.
  bool truncated = false;
};

enum class AniError {
  None,
  NotAni,          // no "RIFF" header of form "ACON"
  NoHeader,        // no "anih" chunk, or one shorter than 36 bytes
  NoFrames,        // no "icon" chunk in a frame list
  TooManyFrames,   // more than kMaxAniFrames frames
  TooManySteps,    // a sequence of more than kMaxAniSteps steps
  StepOutOfRange,  // a "seq " entry names a frame the file does not hold
};

struct AniReadResult {
  std::optional<AniFile> ani;  // set exactly when error is None
  AniError error = AniError::None;
};

// True when the bytes start like an animated cursor: "RIFF", a size, "ACON".
bool IsAniFile(std::span<const std::uint8_t> bytes);

// Scans an animated cursor: header, texts, frames, steps and rates.
AniReadResult ReadAniFile(std::span<const std::uint8_t> bytes);

// The bytes of one frame (an icon or cursor file) of a file read by ReadAniFile from `bytes`.
std::span<const std::uint8_t> AniFrameBytes(std::span<const std::uint8_t> bytes,
                                            const AniFrame& frame);

}  // namespace quorlen
