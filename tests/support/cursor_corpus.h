#pragma once
// The generated cursor corpus: still cursors of 32, 48, 64, 96 and 128 pixels whose hot spots
// all differ, animated cursors with uneven display times and a sequence that shows frames
// again, and the PNG pictures of their images. Everything is made here, field by field where it
// matters (the animated cursors through the RIFF builders of ani_module_bytes.h, not through
// the program's writer), so that a writer's fault cannot hide in the fixture.
#include <deque>
#include <string>
#include <vector>

#include "iconfile/ani_cursor.h"
#include "iconfile/icon_export.h"
#include "iconfile/icon_file_builder.h"
#include "platform/icon.h"
#include "tests/support/ani_module_bytes.h"

namespace quorlen::test {

inline const std::vector<int> kCursorSides = {32, 48, 64, 96, 128};

// A hot spot for each side and frame, all different: (side/3 + frame, side/2 - 1 - 2 * frame).
inline Point corpusHotspot(int side, int frame = 0) {
  return {side / 3 + frame, side / 2 - 1 - 2 * frame};
}

// A 32-bit cursor picture: opaque colours that depend on side, frame and place, with a
// transparent border and a transparent notch that moves with the frame; transparent pixels are
// black with alpha 0, as a cursor stores them.
inline Icon corpusIcon(int side, int frame = 0) {
  Bitmap colour(side, side, PixelFormat::Pf32);
  Bitmap mask(side, side, PixelFormat::Pf8);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool clear = x < 2 || y < 2 || x >= side - 2 || y >= side - 2 ||
                         (x / 4 == frame % (side / 4) && y > side / 2);
      std::uint8_t* p = colour.scanLine(y) + 4 * x;
      p[0] = clear ? 0 : std::uint8_t(x * 7 + frame * 40);
      p[1] = clear ? 0 : std::uint8_t(y * 5 + side);
      p[2] = clear ? 0 : std::uint8_t((x ^ y) + frame * 16);
      p[3] = clear ? 0 : 255;
      mask.scanLine(y)[x] = clear ? 255 : 0;
    }
  }
  return *Icon::create(colour, mask);
}

// A cursor file with one 32-bit image of each side (in the order given) for `frame`.
inline Bytes corpusCursor(const std::vector<int>& sides = kCursorSides, int frame = 0) {
  std::deque<Icon> icons;
  IconFileBuilder file(IconFileType::Cursor);
  for (int side : sides)
    file.addCursor(icons.emplace_back(corpusIcon(side, frame)), 32, corpusHotspot(side, frame));
  return file.bytes();
}

struct CorpusAni {
  std::vector<Bytes> frames;            // cursor files
  std::vector<std::uint32_t> sequence;  // frame of each step
  std::vector<std::uint32_t> rates;     // jiffies of each step
  Bytes bytes;
};

// An animated cursor of `frames` frames at `sides`, shown in the order `sequence` for `rates`,
// laid out as Windows writes them: header, rates, sequence, frame list.
inline CorpusAni corpusAni(int frames, const std::vector<std::uint32_t>& sequence,
                           const std::vector<std::uint32_t>& rates,
                           const std::vector<int>& sides = kCursorSides) {
  CorpusAni a;
  a.sequence = sequence;
  a.rates = rates;
  std::vector<Bytes> icons;
  for (int f = 0; f < frames; ++f) {
    a.frames.push_back(corpusCursor(sides, f));
    icons.push_back(chunk("icon", a.frames.back()));
  }
  auto list = [](const std::vector<std::uint32_t>& v) {
    Bytes b(4 * v.size());
    for (std::size_t i = 0; i < v.size(); ++i) putU32(&b[4 * i], v[i]);
    return b;
  };
  a.bytes = riffAcon({anihChunk(std::uint32_t(frames), std::uint32_t(sequence.size()), rates[0], 3),
                      chunk("rate", list(rates)), chunk("seq ", list(sequence)),
                      listChunk("fram", icons)});
  return a;
}

// The corpus's animated cursor: three frames, five steps, frame 1 shown twice.
inline CorpusAni corpusAni() { return corpusAni(3, {0, 1, 2, 1, 0}, {5, 17, 3, 40, 9}); }

// Crafted animated cursors, each named after its trap, with the problem the reader reports and
// the words quorlen-cli says it in.
struct CraftedAni {
  const char* name;
  Bytes file;
  AniProblem problem;
  std::string message;
};
inline std::vector<CraftedAni> craftedAnis() {
  const Bytes cur = corpusCursor({32});
  const Bytes icons = listChunk("fram", {chunk("icon", cur), chunk("icon", cur)});
  Bytes pastEnd = riffAcon({anihChunk(2, 2, 5), icons});
  putU32(&pastEnd[pastEnd.size() - cur.size() - 4], std::uint32_t(cur.size() + 100));
  return {
      {"chunk size past the file", pastEnd, AniProblem::ChunkPastEnd,
       "a chunk runs past the end of the file"},
      {"header counts more frames", riffAcon({anihChunk(5, 2, 5), icons}),
       AniProblem::FrameCountMismatch, "the header counts 5 frames but the file holds 2"},
      {"header counts more steps than the sequence holds",
       riffAcon({anihChunk(2, 4, 5, 3), chunk("seq ", u32s({0, 1, 1})), icons}),
       AniProblem::StepCountMismatch, "the header counts 4 steps but the file holds 3"},
      {"sequence names a missing frame",
       riffAcon({anihChunk(2, 2, 5, 3), chunk("seq ", u32s({0, 7})), icons}),
       AniProblem::StepOutOfRange, "the sequence names a frame the file does not hold"},
      {"zero rate", riffAcon({anihChunk(2, 2, 5), chunk("rate", u32s({5, 0})), icons}),
       AniProblem::ZeroRate, "step 1 has a display time of 0"},
      {"zero display rate", riffAcon({anihChunk(2, 2, 0), icons}), AniProblem::ZeroRate,
       "step 0 has a display time of 0"},
      {"rates short of the steps", riffAcon({anihChunk(2, 2, 5), chunk("rate", u32s({5})), icons}),
       AniProblem::ShortRates, "the rate chunk gives display times for 1 of 2 steps"},
      {"frame that is no icon",
       riffAcon({anihChunk(2, 2, 5),
                 listChunk("fram", {chunk("icon", cur), chunk("icon", Bytes(30, 7))})}),
       AniProblem::FrameNotIcon, "frame 1 is not an icon or cursor file"},
      {"no header", riffAcon({icons}), AniProblem::NoHeader, "the animated cursor has no header"},
  };
}

}  // namespace quorlen::test
