/*
 * Turns raw .ani bytes into an AniCursor in three stages. It runs ReadAniFile's scan, then rejects
 * files whose header counts, rates or frames disagree with what was found. Finally it lists each
 * frame's icon-directory entries as offsets into the original bytes. Every failure goes through
 * one local lambda that fills problem, at, declared and found and leaves cursor unset.
 */
#include "iconfile/ani_cursor.h"

#include "iconfile/cursor_file.h"
#include "iconfile/splitter.h"
#include "platform/byte_reader.h"

namespace quorlen {
namespace {

AniProblem problemOf(AniError e) {
  switch (e) {
    case AniError::None: return AniProblem::None;
    case AniError::NotAni: return AniProblem::NotAni;
    case AniError::NoHeader: return AniProblem::NoHeader;
    case AniError::NoFrames: return AniProblem::NoFrames;
    case AniError::TooManyFrames: return AniProblem::TooManyFrames;
    case AniError::TooManySteps: return AniProblem::TooManySteps;
    case AniError::StepOutOfRange: return AniProblem::StepOutOfRange;
  }
  // Reached only for an AniError value outside the listed cases, which is reported as NotAni.
  return AniProblem::NotAni;
}

}  // namespace

AniCursorResult ReadAniCursor(std::span<const std::uint8_t> bytes) {
  AniCursorResult result;
  auto fail = [&](AniProblem p, std::uint64_t at = 0, std::uint64_t declared = 0,
                  std::uint64_t found = 0) {
    result.problem = p;
    result.at = at;
    result.declared = declared;
    result.found = found;
    return result;
  };
  AniReadResult read = ReadAniFile(bytes);
  if (!read.ani) {
    // The step a sequence entry out of range stands at is not kept by the scan: name none.
    return fail(problemOf(read.error));
  }
  AniFile& ani = *read.ani;
  if (ani.truncated) return fail(AniProblem::ChunkPastEnd);
  if (ani.header.frameCount != ani.frames.size())
    return fail(AniProblem::FrameCountMismatch, 0, ani.header.frameCount, ani.frames.size());
  // The reader takes the header's stepCount only when that many entries exist, and all there are
  // otherwise. So a mismatch means the header asked for 0, or for more than the sequence (or,
  // without one, the frames) holds; `found` reports that count.
  if (ani.header.stepCount != ani.steps.size())
    return fail(AniProblem::StepCountMismatch, 0, ani.header.stepCount,
                ani.hasSequence ? ani.sequenceEntries : ani.frames.size());
  if (ani.hasRate && ani.rateEntries < ani.steps.size())
    return fail(AniProblem::ShortRates, 0, ani.steps.size(), ani.rateEntries);
  for (std::size_t i = 0; i < ani.steps.size(); ++i)
    if (ani.steps[i].rate == 0) return fail(AniProblem::ZeroRate, i);

  AniCursor cursor;
  cursor.frames.reserve(ani.frames.size());
  // Image bytes taken: the frames of a real file hold each image once, so entries that claim
  // more than the file holds share blocks, which would multiply what is copied from them.
  std::uint64_t taken = 0;
  for (std::size_t k = 0; k < ani.frames.size(); ++k) {
    const std::span<const std::uint8_t> file = AniFrameBytes(bytes, ani.frames[k]);
    if (!HasIconFileHeader(file)) return fail(AniProblem::FrameNotIcon, k);
    AniCursorFrame frame;
    frame.cursor = IsCursorFileBytes(file);
    ByteReader r(file);
    for (const IconImageRef& ref : ScanIconDirectory(file)) {
      if (ref.size == 0) continue;
      taken += ref.size;
      // Checked against the whole .ani size. For example, in a 1000-byte file whose entries all
      // point at one 600-byte block, the second entry brings the total to 1200 and fails.
      if (taken > bytes.size()) return fail(AniProblem::SharedImageData, k);
      // The offset is rebased onto the .ani file: a block at 22 in a frame whose data start at 100
      // is kept at 122, so later copies read straight from the .ani bytes.
      frame.images.push_back({entryFieldsOf(*r.slice(ref.entryOffset, kIconEntryBytes)),
                              ani.frames[k].offset + ref.offset, ref.size});
    }
    if (frame.images.empty()) return fail(AniProblem::FrameNotIcon, k);
    cursor.frames.push_back(std::move(frame));
  }
  cursor.ani = std::move(ani);
  result.cursor = std::move(cursor);
  return result;
}

}  // namespace quorlen
