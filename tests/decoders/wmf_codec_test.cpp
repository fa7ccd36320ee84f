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
  truncated.resize(truncated.size() - 9);           // last records cut
  Bytes hugeRecord = test::makeWmf(100, 100, 96, 0, 0, 10, 10);
  Bytes headerOnly = test::makeWmf(10, 10, 96, 0, 0, 1, 1);
  headerOnly.resize(22);
  hugeRecord[22 + 18 + 3] = 0x7F;                   // first record claims 4 GiB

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
