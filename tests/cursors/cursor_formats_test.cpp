// The cursor readers and writers on their own: animated cursors read, checked and written back,
// X cursor files read and written, display times between jiffies and milliseconds.
#include <gtest/gtest.h>

#include "iconfile/ani_cursor.h"
#include "iconfile/ani_writer.h"
#include "iconfile/cursor_animation.h"
#include "iconfile/cursor_file.h"
#include "iconfile/xcursor.h"
#include "tests/support/cursor_corpus.h"

namespace quorlen {
namespace {

using test::Bytes;

// Reads the corpus animated cursor and checks that each of its three frames is a cursor with one
// image per side in kCursorSides, and that each image's hot spot matches corpusHotspot for that
// side and frame index.
TEST(AniCursor, ReadsFramesHotspotsAndStepsAndWritesTheSameFileBack) {
  const test::CorpusAni corpus = test::corpusAni();
  const AniCursorResult read = ReadAniCursor(corpus.bytes);
  ASSERT_TRUE(read.cursor) << int(read.problem);
  ASSERT_EQ(read.cursor->frames.size(), 3u);
  for (std::size_t f = 0; f < 3; ++f) {
    const AniCursorFrame& frame = read.cursor->frames[f];
    EXPECT_TRUE(frame.cursor);
    ASSERT_EQ(frame.images.size(), test::kCursorSides.size());
    for (std::size_t i = 0; i < frame.images.size(); ++i)
      EXPECT_EQ(HotspotOf(frame.images[i].entry),
                test::corpusHotspot(test::kCursorSides[i], int(f)))
          << f << " " << i;
  }
  // Pairs sequence[i] with rates[i] at the same index, so the steps read back must come in
  // sequence order, each with its own rate.
  std::vector<AniStep> steps;
  for (std::size_t i = 0; i < corpus.sequence.size(); ++i)
    steps.push_back({corpus.sequence[i], corpus.rates[i]});
  ASSERT_EQ(read.cursor->ani.steps.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(read.cursor->ani.steps[i].frame, steps[i].frame) << i;
    EXPECT_EQ(read.cursor->ani.steps[i].rate, steps[i].rate) << i;
  }

  // Written back from the cursor in memory: the frames are the corpus's cursor files, and the
  // file is laid out as the corpus lays it out, byte for byte.
  const CursorAnimation cursor = CursorFromAni(corpus.bytes, *read.cursor);
  for (std::size_t f = 0; f < 3; ++f)
    EXPECT_EQ(CursorFrameFileBytes(cursor.frames[f]), corpus.frames[f]);
  // Writing back through AniFromCursor must reproduce corpus.bytes exactly, so any change in the
  // writer's chunk order or padding shows up here.
  const AniWriteResult written = WriteAniBytes(AniFromCursor(cursor));
  ASSERT_EQ(written.error, AniWriteError::None);
  EXPECT_EQ(written.bytes, corpus.bytes);
}

// Two frames shown in order, both for 8 jiffies: the file needs neither a rate nor a sequence
// chunk, and the header's displayRate carries the 8.
TEST(AniCursor, WritesRateAndSequenceOnlyWhenNeededAndRefusesBadSteps) {
  const Bytes frame = test::corpusCursor({32});
  AniContent plain;
  plain.frames = {frame, frame};
  plain.steps = {{0, 8}, {1, 8}};
  const AniWriteResult w = WriteAniBytes(plain);
  const AniReadResult r = ReadAniFile(w.bytes);
  ASSERT_TRUE(r.ani);
  EXPECT_FALSE(r.ani->hasRate);
  EXPECT_FALSE(r.ani->hasSequence);
  EXPECT_EQ(r.ani->header.displayRate, 8u);
  EXPECT_EQ(r.ani->header.flags, kAniFlagIcon);

  // Each refused content must give its named error and no bytes. With two frames, only indexes 0
  // and 1 are valid, so a step naming frame 2 is out of range.
  struct Case {
    const char* name;
    std::vector<AniStep> steps;
    AniWriteError error;
  } cases[] = {{"no steps", {}, AniWriteError::NoSteps},
               {"frame out of range", {{0, 1}, {2, 1}}, AniWriteError::StepOutOfRange}};
  for (const Case& c : cases) {
    AniContent bad = plain;
    bad.steps = c.steps;
    EXPECT_EQ(WriteAniBytes(bad).error, c.error) << c.name;
    EXPECT_TRUE(WriteAniBytes(bad).bytes.empty()) << c.name;
  }
}

// Crafted animated cursors: each is refused with the problem that names its fault.
TEST(AniCursor, RefusesCraftedFiles) {
  // craftedAnis supplies each file together with its name and the problem it must be refused with.
  for (const test::CraftedAni& c : test::craftedAnis()) {
    const AniCursorResult r = ReadAniCursor(c.file);
    EXPECT_FALSE(r.cursor) << c.name;
    EXPECT_EQ(r.problem, c.problem) << c.name;
  }
}

// Images 24 and 48 wide but half as high, so width and height are checked separately. The x hot
// spot is side - 1, the last column.
TEST(Xcursor, WritesAndReadsImagesAndComments) {
  XcursorFile x;
  for (std::uint32_t side : {24u, 48u}) {
    XcursorImage image;
    image.nominalSize = side;
    image.width = side;
    image.height = side / 2;
    image.xhot = side - 1;
    image.yhot = 3;
    image.delay = 70;
    for (std::uint32_t i = 0; i < side * side / 2; ++i) image.pixels.push_back(i * 0x01010101u);
    x.images.push_back(image);
  }
  x.comments.push_back({1, "made in a test"});
  const Bytes bytes = WriteXcursor(x);
  const XcursorReadResult r = ReadXcursor(bytes);
  ASSERT_TRUE(r.file);
  EXPECT_EQ(r.file->images, x.images);
  ASSERT_EQ(r.file->comments.size(), 1u);
  EXPECT_EQ(r.file->comments[0].text, "made in a test");

  // Damaged copies: each refused, none read past the end.
  auto with = [&](std::size_t at, std::uint32_t v) {
    Bytes b = bytes;
    putU32(&b[at], v);
    return b;
  };
  // A 16-byte header, then three 12-byte table entries (two images and one comment). Offset 12 is
  // the entry count and 16 + 8 is the first entry's position. In an image chunk, +16 is the width
  // and +28 is the y hot spot; 13 falls outside the 24 x 12 image.
  const std::size_t image0 = 16 + 3 * 12;  // the first image chunk
  struct Case {
    const char* name;
    Bytes file;
    XcursorError error;
  } cases[] = {
      {"table past the end", with(12, 5000), XcursorError::BadTable},
      {"chunk past the end", with(16 + 8, std::uint32_t(bytes.size() - 10)),
       XcursorError::ChunkPastEnd},
      {"pixels past the end", Bytes(bytes.begin(), bytes.end() - 40), XcursorError::ChunkPastEnd},
      {"zero width", with(image0 + 16, 0), XcursorError::BadImage},
      {"side beyond X's limit", with(image0 + 16, 0x8000), XcursorError::BadImage},
      {"hot spot beyond the image", with(image0 + 28, 13), XcursorError::BadImage},
      {"not an X cursor", with(0, 0), XcursorError::NotXcursor},
  };
  for (const Case& c : cases) {
    const XcursorReadResult bad = ReadXcursor(c.file);
    EXPECT_FALSE(bad.file) << c.name;
    EXPECT_EQ(bad.error, c.error) << c.name;
  }
}

// Every count from 1 to 4999 jiffies must survive the trip through milliseconds. 6 jiffies is 100
// ms, and a single millisecond rounds up to one jiffy.
TEST(CursorTimes, JiffiesSurviveMilliseconds) {
  for (std::uint32_t j = 1; j < 5000; ++j)
    ASSERT_EQ(MillisecondsToJiffies(JiffiesToMilliseconds(j)), j) << j;
  EXPECT_EQ(JiffiesToMilliseconds(6), 100u);
  EXPECT_EQ(MillisecondsToJiffies(1), 1u);  // never 0 for a time that is there
}

// Worked cases: 10,30 from 40 to 32 gives 8,24. 40,40 to 96 would be 96, so it is clamped to the
// last pixel, 95. 5 from 10 to 3 is 1.5, which rounds up to 2.
TEST(CursorHotspot, ScalesRoundsAndClamps) {
  struct Case {
    Point spot;
    int from, to;
    Point expected;
  } cases[] = {{{10, 30}, 40, 32, {8, 24}},
               {{10, 30}, 40, 128, {32, 96}},
               {{40, 40}, 40, 96, {95, 95}},
               {{5, 5}, 10, 3, {2, 2}},
               {{0, 0}, 64, 32, {0, 0}}};
  for (const Case& c : cases)
    EXPECT_EQ(ScaleHotspot(c.spot, c.from, c.from, c.to, c.to), c.expected) << c.to;
}

}  // namespace
}  // namespace quorlen
