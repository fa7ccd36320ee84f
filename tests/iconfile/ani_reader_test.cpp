/*
 * Tests ReadAniFile, which turns a RIFF "ACON" animated cursor into header fields, frames, steps
 * (a frame number and a rate each), title and artist texts, or refuses it with an AniError. Inputs
 * are either real cursor files or byte images built with the riffAcon, chunk, listChunk,
 * anihChunk, u32s and aniFile helpers. Each test reads a file once and compares the resulting
 * AniFile. AniFrameBytes is then always given the same buffer that was read, so each frame is
 * looked up in the bytes it came from. Table-driven tests run every case under SCOPED_TRACE so
 * that a failure names its case.
 */
#include "iconfile/ani_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "iconfile/splitter.h"
#include "tests/support/ani_module_bytes.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using test::aniFile;
using test::anihChunk;
using test::Bytes;
using test::chunk;
using test::listChunk;
using test::riffAcon;
using test::u32s;

// Built by joining the QUORLEN_TEST_DATA macro with a literal, so the folder is fixed when the
// test is compiled.
const std::string kThumbData = QUORLEN_TEST_DATA "/../thumbnail";
// An absolute path outside the repository; the test asserts that it exists, and the message on
// failure says how to install it.
const std::string kGdkPixbufAni = "/usr/libexec/installed-tests/gdk-pixbuf/test-animation.ani";

// Reduces the steps to their frame numbers, so one EXPECT_EQ compares a whole playing order.
std::vector<std::uint32_t> frameOrder(const AniFile& a) {
  std::vector<std::uint32_t> v;
  for (const AniStep& s : a.steps) v.push_back(s.frame);
  return v;
}
// The same reduction for the per-step rates.
std::vector<std::uint32_t> rates(const AniFile& a) {
  std::vector<std::uint32_t> v;
  for (const AniStep& s : a.steps) v.push_back(s.rate);
  return v;
}

// Animated cursors from Debian packages (README beside them): frames, steps, rates and texts as
// their chunks hold them, every frame a cursor file whose images icotool lists as we do.
TEST(AniReader, RealAnimatedCursors) {
  // An empty title or artist means the file is expected to hold no such text.
  struct Case {
    std::string path;
    std::size_t frames;
    std::vector<std::uint32_t> rates;
    std::string title, artist;
  };
  const std::vector<Case> cases = {
      {kThumbData + "/horse3.ani", 4, {10, 9, 9, 9}, "", ""},
      {kThumbData + "/hourglass.ani", 20,
       [] {
         // Twenty steps at rate 4 with the first at 24, built in an immediately invoked lambda so
         // the case table stays one initializer.
         std::vector<std::uint32_t> r(20, 4);
         r[0] = 24;
         return r;
       }(),
       "3D Rendered Rotating Hourglass\r\nv.1.09", "(c)1997 Mitch Fishman\r\nmitch@tmbg.org"},
      {kGdkPixbufAni, 18, std::vector<std::uint32_t>(18, 2), "", ""},
  };
  // `command -v` exits with 0 only when the tool is found. Without icotool the reading checks
  // still run and only the cross-check below is skipped.
  const bool icotool = std::system("command -v icotool >/dev/null 2>&1") == 0;
  test::TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(std::filesystem::exists(c.path))
        << "bash scripts/setup.sh installs gdk-pixbuf-tests";
    const Bytes bytes = test::readBytes(c.path);
    const AniReadResult read = ReadAniFile(bytes);
    ASSERT_TRUE(read.ani) << int(read.error);
    const AniFile& a = *read.ani;
    EXPECT_EQ(a.frames.size(), c.frames);
    EXPECT_EQ(a.header.frameCount, c.frames);
    // The expected order is each frame once, as stored: 0, 1, 2, 3 for horse3.ani.
    std::vector<std::uint32_t> inOrder(c.frames);
    for (std::size_t i = 0; i < c.frames; ++i) inOrder[i] = std::uint32_t(i);
    EXPECT_EQ(frameOrder(a), inOrder);
    EXPECT_EQ(rates(a), c.rates);
    EXPECT_EQ(a.title, c.title);
    EXPECT_EQ(a.artist, c.artist);
    EXPECT_FALSE(a.truncated);
    // The flag is masked, so other header flag bits may be set without failing the check.
    EXPECT_EQ(a.header.flags & kAniFlagIcon, kAniFlagIcon);
    for (const AniFrame& f : a.frames) {
      // Every frame must start with an icon file header and yield at least one directory entry.
      const auto frame = AniFrameBytes(bytes, f);
      ASSERT_TRUE(HasIconFileHeader(frame));
      EXPECT_FALSE(ScanIconDirectory(frame).empty());
    }
    if (!icotool) continue;
    // The first frame, written out, is a cursor file with as many images as we find in it.
    const auto first = AniFrameBytes(bytes, a.frames[0]);
    test::writeBytes(dir / "frame.cur", Bytes(first.begin(), first.end()));
    // icotool -l prints one line per image, and each line contains "--index"; grep -c counts them.
    // The `--` keeps grep from reading the pattern as an option, and the quotes keep the temporary
    // path whole.
    const std::string cmd =
        "icotool -l '" + dir / "frame.cur" + "' 2>/dev/null | grep -c -- --index";
    FILE* p = ::popen(cmd.c_str(), "r");
    int listed = 0;
    // Fails if the pipe printed no number.
    ASSERT_EQ(std::fscanf(p, "%d", &listed), 1);
    ::pclose(p);
    EXPECT_EQ(std::size_t(listed), ScanIconDirectory(first).size());
  }
}

TEST(AniReader, StepsFromSequenceRateAndHeader) {
  // Frame payloads of 1, 2 and 3 bytes, so a frame's size or first byte shows which icon chunk it
  // maps to.
  const Bytes f0 = {1}, f1 = {2, 2}, f2 = {3, 3, 3};
  auto icons = [&] {
    return listChunk("fram", {chunk("icon", f0), chunk("icon", f1), chunk("icon", f2)});
  };
  struct Case {
    const char* name;
    Bytes file;
    std::vector<std::uint32_t> frames, rates;
  };
  // Traced: with no seq chunk the steps are frames 0, 1, 2 at the header rate 7. seq {2,0,2,1}
  // gives four steps over three frames. rate {1} covers only the first step, so the rest fall back
  // to 9. A step count of 2 keeps the first two of seq {1,1,0}. A step count of 9 with three
  // frames gives three steps. A count of 0 takes all of seq {2,1}. Chunks placed after the frame
  // list are still read.
  const std::vector<Case> cases = {
      {"frames in order at the header's rate",
       riffAcon({anihChunk(3, 3, 7), icons()}),
       {0, 1, 2},
       {7, 7, 7}},
      {"sequence and rates",
       riffAcon({anihChunk(3, 4, 7, 3), chunk("seq ", u32s({2, 0, 2, 1})),
                 chunk("rate", u32s({5, 6, 7, 8})), icons()}),
       {2, 0, 2, 1},
       {5, 6, 7, 8}},
      {"rates shorter than the steps",
       riffAcon({anihChunk(3, 3, 9), chunk("rate", u32s({1})), icons()}),
       {0, 1, 2},
       {1, 9, 9}},
      {"header asks for fewer steps",
       riffAcon({anihChunk(3, 2, 4, 3), chunk("seq ", u32s({1, 1, 0})), icons()}),
       {1, 1},
       {4, 4}},
      {"header asks for more steps than there are",
       riffAcon({anihChunk(3, 9, 4), icons()}),
       {0, 1, 2},
       {4, 4, 4}},
      {"step count 0 takes the whole sequence",
       riffAcon({anihChunk(3, 0, 4, 3), chunk("seq ", u32s({2, 1})), icons()}),
       {2, 1},
       {4, 4}},
      {"chunks after the frames",
       riffAcon({icons(), chunk("rate", u32s({3, 3, 3})), anihChunk(3, 3, 1)}),
       {0, 1, 2},
       {3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AniReadResult read = ReadAniFile(c.file);
    ASSERT_TRUE(read.ani) << int(read.error);
    EXPECT_EQ(frameOrder(*read.ani), c.frames);
    EXPECT_EQ(rates(*read.ani), c.rates);
    // The frame list stays at three entries whatever the steps say, and frames 1 and 2 still point
    // at the second and third icon chunks.
    ASSERT_EQ(read.ani->frames.size(), 3u);
    EXPECT_EQ(AniFrameBytes(c.file, read.ani->frames[2]).size(), 3u);
    EXPECT_EQ(AniFrameBytes(c.file, read.ani->frames[1])[0], 2);
  }
}

// Odd-sized chunks are padded; unknown chunks, a LIST inside the frame list and chunks other
// than "icon" in it are passed over; only the first header and frame list count.
TEST(AniReader, LayoutOfTheChunks) {
  const Bytes odd = {'a', 'b', 'c', 0, 9};  // a title of 5 bytes, then a pad byte
  const Bytes file = riffAcon({
      listChunk("INFO", {chunk("INAM", odd), chunk("IART", {'m', 'e'})}),
      chunk("junk", {1, 2, 3}),
      anihChunk(2, 2, 5),
      anihChunk(9, 9, 99),
      listChunk("fram", {chunk("icon", {7}), listChunk("fram", {chunk("icon", {8})}),
                         chunk("xxxx", {1}), chunk("icon", {9, 9, 9})}),
      listChunk("fram", {chunk("icon", {6})}),
  });
  // Expected: the 5-byte INAM is followed by a pad byte, so IART is found after it. Only the first
  // anih counts (2 frames, rate 5). In the first frame list the nested LIST and the xxxx chunk are
  // skipped, leaving {7} and {9,9,9}. The second frame list with {6} is ignored.
  const AniReadResult read = ReadAniFile(file);
  ASSERT_TRUE(read.ani);
  const AniFile& a = *read.ani;
  // The title stops at the zero byte; the 9 after it is not part of the text.
  EXPECT_EQ(a.title, "abc");
  EXPECT_EQ(a.artist, "me");
  EXPECT_EQ(a.header.frameCount, 2u);
  EXPECT_EQ(a.header.displayRate, 5u);
  ASSERT_EQ(a.frames.size(), 2u);
  const auto first = AniFrameBytes(file, a.frames[0]);
  EXPECT_EQ(Bytes(first.begin(), first.end()), Bytes{7});
  EXPECT_EQ(AniFrameBytes(file, a.frames[1]).size(), 3u);
  EXPECT_FALSE(a.truncated);
}

TEST(AniReader, RefusedFiles) {
  const Bytes frames = listChunk("fram", {chunk("icon", {1}), chunk("icon", {2})});
  Bytes wave = riffAcon({anihChunk(2, 2, 1), frames});
  // Byte 8 is the first letter of the form type, after "RIFF" and the 4-byte size, so the file
  // becomes a RIFF of another form.
  wave[8] = 'W';
  Bytes manyFrames;
  {
    // kMaxAniFrames + 1 empty icon chunks under a header claiming 0 frames, so the limit applies
    // to the chunks actually found.
    std::vector<Bytes> icons(kMaxAniFrames + 1, chunk("icon", {}));
    manyFrames = riffAcon({anihChunk(0, 0, 1), listChunk("fram", icons)});
  }
  // Zero-filled 32-bit entries, each naming frame 0, so only the number of steps is at fault.
  Bytes longSequence(4 * (kMaxAniSteps + 1), 0);
  struct Case {
    const char* name;
    Bytes file;
    AniError error;
  };
  // The RIFF size of 2 cannot hold the 4-byte form type, yet it is refused as NoHeader, not
  // NotAni. The 20-byte anih is too short to be taken as a header. seq {0,1,2} names frame 2 when
  // only frames 0 and 1 exist.
  const std::vector<Case> cases = {
      {"empty", {}, AniError::NotAni},
      {"RIFF of another form", wave, AniError::NotAni},
      {"RIFF size below the form",
       [] {
         // Bytes 4 to 7 hold the RIFF size.
         Bytes b = riffAcon({});
         putU32(&b[4], 2);
         return b;
       }(),
       AniError::NoHeader},
      {"no header", riffAcon({frames}), AniError::NoHeader},
      {"header of 20 bytes", riffAcon({chunk("anih", u32s({36, 2, 2, 0, 0})), frames}),
       AniError::NoHeader},
      {"no frame list", riffAcon({anihChunk(2, 2, 1)}), AniError::NoFrames},
      {"frame list without icons",
       riffAcon({anihChunk(2, 2, 1), listChunk("fram", {chunk("junk", {1})})}), AniError::NoFrames},
      {"too many frames", manyFrames, AniError::TooManyFrames},
      {"sequence names a missing frame",
       riffAcon({anihChunk(2, 3, 1, 3), chunk("seq ", u32s({0, 1, 2})), frames}),
       AniError::StepOutOfRange},
      {"sequence of 65536 steps",
       riffAcon({anihChunk(2, 0, 1, 3), chunk("seq ", longSequence), frames}),
       AniError::TooManySteps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AniReadResult read = ReadAniFile(c.file);
    // A refused file yields no AniFile, only its error.
    EXPECT_FALSE(read.ani);
    EXPECT_EQ(read.error, c.error);
  }
}

// A file cut short keeps the frames it holds whole; sizes that point far beyond the end are
// cut to the file. (Two of the real files above give the whole file's size as their RIFF size.)
TEST(AniReader, CutShortFiles) {
  // The offsets below follow this layout: a 12-byte RIFF header, a 44-byte anih chunk, then the
  // frame LIST, whose size sits 4 bytes in. Each frame is a 108-byte icon chunk: an 8-byte chunk
  // header plus 100 bytes of data.
  const Bytes whole = aniFile({Bytes(100, 1), Bytes(100, 2), Bytes(100, 3)});
  struct Case {
    const char* name;
    Bytes file;
    std::size_t frames;
    // Defaults to true, so only the case with the oversized RIFF size expects no truncation.
    bool truncated = true;
  };
  Bytes lyingSizes = whole;
  putU32(&lyingSizes[4], 0xFFFFFFFF);  // RIFF size
  Bytes hugeList = whole;
  putU32(&hugeList[12 + 44 + 4], 0xFFFFFFF0);  // the frame list's size
  Bytes smallRiff = whole;
  putU32(&smallRiff[4], std::uint32_t(whole.size() - 8 - 108));  // ends before the last frame
  const std::vector<Case> cases = {
      {"cut inside the third frame", Bytes(whole.begin(), whole.end() - 50), 2},
      {"cut inside the second frame's header", Bytes(whole.begin(), whole.end() - 108 - 104), 1},
      {"RIFF size beyond the file", lyingSizes, 3, false},
      {"frame list size beyond the file", hugeList, 3},
      {"RIFF size ends before the last frame", smallRiff, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AniReadResult read = ReadAniFile(c.file);
    ASSERT_TRUE(read.ani) << int(read.error);
    EXPECT_EQ(read.ani->frames.size(), c.frames);
    // With no sequence, each kept frame gives one step.
    EXPECT_EQ(read.ani->steps.size(), c.frames);
    EXPECT_EQ(read.ani->truncated, c.truncated);
    // Every kept frame is whole, never a partial 100-byte block.
    for (const AniFrame& f : read.ani->frames) EXPECT_EQ(AniFrameBytes(c.file, f).size(), 100u);
  }
}

}  // namespace
}  // namespace quorlen
