#include "platform/wmf_codec.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/decoders/fixtures.h"

namespace quorlen {
namespace {

using test::Bytes;

TEST(WmfDecoder, RendersAPlaceableMetafileAtItsFrameSizeOnWhite) {
  ASSERT_FALSE(wmfHelperPath().empty()) << "quorlen-wmf-render was not built";
  // 1500 x 750 units at 1440 per inch = 100 x 50 pixels; the rectangle spans pixels 10..20.
  WmfResult r = decodeWmf(test::makeWmf(1500, 750, 1440, 150, 150, 300, 300));
  ASSERT_TRUE(r.ok()) << wmfErrorText(r.error);
  EXPECT_EQ(r.bitmap.width(), 100);
  EXPECT_EQ(r.bitmap.height(), 50);
  EXPECT_EQ(r.bitmap.format(), PixelFormat::Pf32);
  EXPECT_EQ(r.bitmap.pixel(0, 0), rgb(255, 255, 255));
  EXPECT_EQ(r.bitmap.pixel(99, 49), rgb(255, 255, 255));
  EXPECT_EQ(r.bitmap.pixel(15, 15), rgb(255, 0, 0));
  // The default pen outlines the rectangle, drawn smooth across the edge's two pixels.
  EXPECT_LT(redOf(r.bitmap.pixel(10, 15)), 128);
  EXPECT_LT(greenOf(r.bitmap.pixel(9, 15)), 200);
  EXPECT_EQ(r.bitmap.alpha(15, 15), 0);
}

// Metafile records for the frame tests: function number and 16-bit parameters.
struct Record {
  int function;
  std::vector<int> params;
};

void put16(Bytes& b, int v) {
  b.push_back(std::uint8_t(v & 0xFF));
  b.push_back(std::uint8_t((v >> 8) & 0xFF));
}

// A metafile of `records` (a null pen and a red brush selected first), placeable with frame
// (l, t)-(r, b) at `inch` units per inch when `inch` > 0.
Bytes metafile(const std::vector<Record>& records, int inch = 0, int l = 0, int t = 0, int r = 0,
               int b = 0) {
  std::vector<Record> all = {
      {0x02FA, {5, 0, 0, 0, 0}}, {0x012D, {0}}, {0x02FC, {0, 0x00FF, 0, 0}}, {0x012D, {1}}};
  all.insert(all.end(), records.begin(), records.end());
  all.push_back({0, {}});
  Bytes body;
  for (const Record& rec : all) {
    const std::uint32_t words = 3 + std::uint32_t(rec.params.size());
    put16(body, int(words & 0xFFFF));
    put16(body, int(words >> 16));
    put16(body, rec.function);
    for (int p : rec.params) put16(body, p);
  }
  Bytes out;
  if (inch > 0) {
    for (int v : {0xCDD7, 0x9AC6, 0, l, t, r, b, inch, 0, 0}) put16(out, v);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum ^= std::uint16_t(out[i] | (out[i + 1] << 8));
    put16(out, sum);
  }
  const std::uint32_t total = std::uint32_t((18 + body.size()) / 2);
  for (int v : {1, 9, 0x0300, int(total & 0xFFFF), int(total >> 16), 2, 16, 0, 0}) put16(out, v);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Record rectangle(int l, int t, int r, int b) { return {0x041B, {b, r, t, l}}; }
Record windowOrg(int x, int y) { return {0x020B, {y, x}}; }
Record windowExt(int x, int y) { return {0x020C, {y, x}}; }
Record viewportOrg(int x, int y) { return {0x020D, {y, x}}; }
Record viewportExt(int x, int y) { return {0x020E, {y, x}}; }
const Record kAnisotropic = {0x0103, {8}};

// The frame fills the picture whatever its origin, extent, direction and mapping mode: each
// metafile paints the top-left quarter of its frame red, and the picture shows exactly that.
TEST(WmfDecoder, FrameFillsThePictureWhateverItsOriginExtentAndMapping) {
  ASSERT_FALSE(wmfHelperPath().empty());
  struct Case {
    const char* name;
    Bytes file;
    int width, height;
  } cases[] = {
      {"placeable_window_with_a_negative_origin",
       metafile(
           {windowOrg(-500, -300), windowExt(1000, 600), kAnisotropic, rectangle(-500, -300, 0, 0)},
           1000, -500, -300, 500, 300),
       96, 58},
      {"placeable_without_window_records",
       metafile({rectangle(200, 100, 700, 350)}, 500, 200, 100, 1200, 600), 192, 96},
      {"plain_window_counts_pixels",
       metafile({kAnisotropic, windowOrg(1000, 1000), windowExt(400, 200),
                 rectangle(1000, 1000, 1200, 1100)}),
       400, 200},
      {"plain_viewport_extent_gives_the_size",
       metafile({kAnisotropic, windowExt(4000, 2000), viewportExt(200, 100),
                 rectangle(0, 0, 2000, 1000)}),
       200, 100},
      {"window_extent_upwards",
       metafile(
           {kAnisotropic, windowOrg(0, 200), windowExt(400, -200), rectangle(0, 100, 200, 200)}),
       400, 200},
      {"viewport_origin_moves_frame_and_drawing_alike",
       metafile({kAnisotropic, windowExt(400, 200), viewportOrg(50, 30), viewportExt(400, 200),
                 rectangle(0, 0, 200, 100)}),
       400, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inspectWmf(c.file).info.width, c.width);
    WmfResult r = decodeWmf(c.file);
    ASSERT_TRUE(r.ok()) << wmfErrorText(r.error);
    ASSERT_EQ(r.bitmap.width(), c.width);
    ASSERT_EQ(r.bitmap.height(), c.height);
    const int w = c.width, h = c.height;
    EXPECT_EQ(r.bitmap.pixel(w / 4, h / 4), rgb(255, 0, 0));
    EXPECT_EQ(r.bitmap.pixel(1, 1), rgb(255, 0, 0));
    EXPECT_EQ(r.bitmap.pixel(w / 2 - 2, h / 2 - 2), rgb(255, 0, 0));
    EXPECT_EQ(r.bitmap.pixel(3 * w / 4, h / 4), rgb(255, 255, 255));
    EXPECT_EQ(r.bitmap.pixel(w / 4, 3 * h / 4), rgb(255, 255, 255));
    EXPECT_EQ(r.bitmap.pixel(w - 1, h - 1), rgb(255, 255, 255));
  }

  // A plain metafile without a window is the extent of its drawing.
  WmfResult drawing = decodeWmf(metafile({rectangle(10, 10, 60, 40)}));
  ASSERT_TRUE(drawing.ok()) << wmfErrorText(drawing.error);
  EXPECT_NEAR(drawing.bitmap.width(), 50, 2);
  EXPECT_NEAR(drawing.bitmap.height(), 30, 2);
  EXPECT_EQ(drawing.bitmap.pixel(25, 15), rgb(255, 0, 0));

  // A unit-less window far larger than a picture is scaled down to 4096 pixels.
  WmfInspection huge =
      inspectWmf(metafile({kAnisotropic, windowExt(30000, 20000), rectangle(0, 0, 10, 10)}));
  ASSERT_EQ(huge.error, WmfError::None);
  EXPECT_EQ(huge.info.width, 4096);
  EXPECT_EQ(huge.info.height, 2731);
}

// Fills follow the polygon fill mode: a five-pointed star drawn as one self-crossing polygon
// has a filled centre under the winding rule and a hole under the alternate rule.
TEST(WmfDecoder, PolygonsFollowTheirFillMode) {
  ASSERT_FALSE(wmfHelperPath().empty());
  const std::vector<int> star = {5, 100, 0, 159, 181, 5, 69, 195, 69, 41, 181};
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "alternate" : "winding");
    WmfResult r =
        decodeWmf(metafile({kAnisotropic, windowExt(200, 200), {0x0106, {mode}}, {0x0324, star}}));
    ASSERT_TRUE(r.ok()) << wmfErrorText(r.error);
    EXPECT_EQ(r.bitmap.pixel(100, 20), rgb(255, 0, 0));  // a point of the star
    EXPECT_EQ(r.bitmap.pixel(100, 100), mode == 2 ? rgb(255, 0, 0) : rgb(255, 255, 255));
    EXPECT_EQ(r.bitmap.pixel(5, 195), rgb(255, 255, 255));
  }
}

TEST(WmfDecoder, InspectionReadsTheFrameAndRefusesTraps) {
  WmfInspection ok = inspectWmf(test::makeWmf(2880, 1440, 1440, 0, 0, 10, 10));
  ASSERT_EQ(ok.error, WmfError::None);
  EXPECT_TRUE(ok.info.placeable);
  EXPECT_EQ(ok.info.width, 192);
  EXPECT_EQ(ok.info.height, 96);
  EXPECT_EQ(ok.info.records, 6);

  Bytes zeroRecord = test::makeWmf(100, 100, 96, 0, 0, 10, 10);
  std::fill_n(zeroRecord.begin() + 22 + 18, 4, 0);  // first record: size 0
  Bytes truncated = test::makeWmf(100, 100, 96, 0, 0, 10, 10);
  truncated.resize(truncated.size() - 9);  // last records cut
  Bytes hugeRecord = test::makeWmf(100, 100, 96, 0, 0, 10, 10);
  Bytes headerOnly = test::makeWmf(10, 10, 96, 0, 0, 1, 1);
  headerOnly.resize(22);
  hugeRecord[22 + 18 + 3] = 0x7F;  // first record claims 4 GiB

  struct Case {
    const char* name;
    Bytes bytes;
    WmfError expected;
  } cases[] = {
      // 32767 units at 1 unit per inch: over 3 million pixels a side.
      {"huge_bounding_box", test::makeWmf(32767, 32767, 1, 0, 0, 1, 1), WmfError::TooLarge},
      {"zero_size_record", zeroRecord, WmfError::Corrupt},
      {"record_beyond_the_file", hugeRecord, WmfError::Truncated},
      {"truncated", truncated, WmfError::Truncated},
      {"empty_frame", test::makeWmf(0, 0, 1440, 0, 0, 1, 1), WmfError::Corrupt},
      {"placeable_header_only", headerOnly, WmfError::Truncated},
      {"text_file", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
       WmfError::NotWmf},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inspectWmf(c.bytes).error, c.expected) << c.name;
    WmfResult r = decodeWmf(c.bytes);
    EXPECT_EQ(r.error, c.expected) << c.name;
    EXPECT_TRUE(r.bitmap.empty()) << c.name;
  }
}

TEST(WmfDecoder, PlainMetafileWithoutPlaceableHeaderRenders) {
  ASSERT_FALSE(wmfHelperPath().empty());
  WmfResult r = decodeWmf(test::makePlainWmf(1000, 1000, 100, 100, 900, 900));
  ASSERT_TRUE(r.ok()) << wmfErrorText(r.error);
  EXPECT_GT(r.bitmap.width(), 0);
  EXPECT_EQ(r.bitmap.pixel(r.bitmap.width() / 2, r.bitmap.height() / 2), rgb(255, 0, 0));
}

TEST(WmfDecoder, HelperOutputMustMatchItsLayoutExactly) {
  Bytes good = {'Q', 'W', 'M', 'F', 2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 9, 4, 5, 6, 9};
  auto bm = parseWmfHelperOutput(good);
  ASSERT_TRUE(bm);
  EXPECT_EQ(bm->pixel(1, 0), rgb(6, 5, 4));
  EXPECT_EQ(bm->alpha(1, 0), 0);  // the unused byte is not taken as alpha

  Bytes shortBy1(good.begin(), good.end() - 1);
  Bytes huge = good;
  huge[6] = 0xFF;  // 16 million pixels wide
  Bytes wrongMagic = good;
  wrongMagic[0] = 'X';
  EXPECT_FALSE(parseWmfHelperOutput(shortBy1));
  EXPECT_FALSE(parseWmfHelperOutput(huge));
  EXPECT_FALSE(parseWmfHelperOutput(wrongMagic));
  EXPECT_FALSE(parseWmfHelperOutput({}));
}

// Stand-in helpers that misbehave the ways a broken renderer can.
class MisbehavingHelper : public ::testing::Test {
 protected:
  void TearDown() override { setWmfHelperPath(""); }
  void useScript(const std::string& body) {
    std::string path = dir_.path("helper.sh");
    test::writeBytes(path, Bytes(body.begin(), body.end()));
    ::chmod(path.c_str(), 0755);
    setWmfHelperPath(path);
  }
  test::TempDir dir_;
  Bytes file_ = test::makeWmf(1500, 750, 1440, 150, 150, 300, 300);
};

TEST_F(MisbehavingHelper, HangingHelperIsKilledAtTheTimeout) {
  useScript("#!/bin/sh\nexec sleep 30\n");
  WmfLimits limits;
  limits.timeoutMs = 300;
  // The sleeping helper is killed and reaped; the result says why.
  EXPECT_EQ(decodeWmf(file_, limits).error, WmfError::Timeout);
}

TEST_F(MisbehavingHelper, CrashAndGarbageAreFailures) {
  useScript("#!/bin/sh\nkill -SEGV $$\n");
  EXPECT_EQ(decodeWmf(file_).error, WmfError::HelperFailed);
  // Exits at once without reading its input: the write side must not kill us with SIGPIPE.
  useScript("#!/bin/sh\nexit 0\n");
  Bytes large = file_;
  large.resize(8 << 20, 0);
  EXPECT_EQ(decodeWmf(large).error, WmfError::HelperFailed);
  useScript("#!/bin/sh\ncat >/dev/null; printf 'QWMF'\n");
  EXPECT_EQ(decodeWmf(file_).error, WmfError::HelperFailed);
}

TEST_F(MisbehavingHelper, MemoryLimitAppliesToTheHelper) {
  // The shell cannot even start under a 1 MiB address space.
  useScript("#!/bin/sh\ncat >/dev/null; printf 'QWMF'\n");
  WmfLimits limits;
  limits.memoryBytes = 1 << 20;
  EXPECT_EQ(decodeWmf(file_, limits).error, WmfError::HelperFailed);
}

TEST_F(MisbehavingHelper, MissingHelperIsReported) {
  setWmfHelperPath(dir_.path("not-there"));
  EXPECT_EQ(decodeWmf(file_).error, WmfError::NoHelper);
}

}  // namespace
}  // namespace quorlen
