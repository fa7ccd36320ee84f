#include "platform/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/decoders/fixtures.h"

namespace quorlen {
namespace {

using test::Bytes;
using test::JpegKind;

bool near(Color c, int r, int g, int b, int tol = 12) {
  return std::abs(redOf(c) - r) <= tol && std::abs(greenOf(c) - g) <= tol &&
         std::abs(blueOf(c) - b) <= tol;
}

// Offset of the first marker `m` (0xFFm) in a JPEG file.
std::size_t markerAt(const Bytes& b, std::uint8_t m) {
  for (std::size_t i = 2; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == m) return i;
  return 0;
}

void patchFrameSize(Bytes& b, std::uint8_t sof, int w, int h) {
  std::size_t at = markerAt(b, sof);
  ASSERT_NE(at, 0u);
  b[at + 5] = std::uint8_t(h >> 8);
  b[at + 6] = std::uint8_t(h);
  b[at + 7] = std::uint8_t(w >> 8);
  b[at + 8] = std::uint8_t(w);
}

struct KindCase {
  const char* name;
  JpegKind kind;
  int r, g, b;  // expected left half (the file's colour A = red, grey 255 for greyscale)
};

class JpegKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(JpegKinds, DecodesTo24BitWithTheColoursOfTheFile) {
  const KindCase& c = GetParam();
  // Odd width: rows of 3 x 37 bytes need padding in the bitmap.
  Bytes file = test::makeJpeg(c.kind, 37, 21, 0xFF0000, 0x0000FF);
  JpegResult r = decodeJpeg(file);
  ASSERT_TRUE(r.ok()) << jpegErrorText(r.error);
  EXPECT_EQ(r.bitmap.format(), PixelFormat::Pf24);
  EXPECT_EQ(r.bitmap.width(), 37);
  EXPECT_EQ(r.bitmap.height(), 21);
  EXPECT_TRUE(near(r.bitmap.pixel(3, 10), c.r, c.g, c.b)) << std::hex << r.bitmap.pixel(3, 10);
  if (c.kind != JpegKind::Grey) {
    EXPECT_TRUE(near(r.bitmap.pixel(33, 10), 0, 0, 255)) << std::hex << r.bitmap.pixel(33, 10);
  } else {
    EXPECT_TRUE(near(r.bitmap.pixel(33, 10), 0, 0, 0)) << std::hex << r.bitmap.pixel(33, 10);
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, JpegKinds,
    ::testing::Values(KindCase{"grey", JpegKind::Grey, 255, 255, 255},
                      KindCase{"rgb", JpegKind::Rgb, 255, 0, 0},
                      KindCase{"cmyk_adobe", JpegKind::Cmyk, 255, 0, 0},
                      KindCase{"progressive", JpegKind::Progressive, 255, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

struct BadCase {
  const char* name;
  Bytes bytes;
  JpegError expected;
};

std::vector<BadCase> badCases() {
  std::vector<BadCase> cases;
  Bytes prog = test::makeJpeg(JpegKind::Progressive, 64, 64);
  Bytes huge = prog;
  patchFrameSize(huge, 0xC2, 60000, 60000);
  cases.push_back({"progressive_60000x60000_header", huge, JpegError::TooLarge});
  // 25 megapixels is under the pixel cap, but a file of a few hundred bytes cannot hold them.
  Bytes claims = test::makeJpeg(JpegKind::Rgb, 16, 16);
  patchFrameSize(claims, 0xC0, 5000, 5000);
  cases.push_back({"tiny_file_claiming_25_megapixels", claims, JpegError::TooLarge});
  Bytes zero = test::makeJpeg(JpegKind::Rgb, 16, 16);
  patchFrameSize(zero, 0xC0, 0, 16);
  cases.push_back({"zero_width", zero, JpegError::Corrupt});
  Bytes cut = test::makeJpeg(JpegKind::Rgb, 16, 16);
  cut.resize(markerAt(cut, 0xC0) + 4);
  cases.push_back({"cut_inside_frame_header", cut, JpegError::Truncated});
  cases.push_back({"empty", {}, JpegError::NotJpeg});
  cases.push_back({"png_signature", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, JpegError::NotJpeg});
  cases.push_back({"only_start_marker", {0xFF, 0xD8, 0xFF, 0xD9}, JpegError::Corrupt});
  return cases;
}

TEST(JpegDecoder, RefusesBadFilesWithACleanError) {
  for (const BadCase& c : badCases()) {
    JpegResult r = decodeJpeg(c.bytes);
    EXPECT_EQ(r.error, c.expected) << c.name << ": " << jpegErrorText(r.error);
    EXPECT_TRUE(r.bitmap.empty()) << c.name;
  }
}

TEST(JpegDecoder, ProgressiveScanLimitStopsTheDecode) {
  Bytes prog = test::makeJpeg(JpegKind::Progressive, 64, 64);
  JpegLimits limits;
  limits.maxScans = 2;  // libjpeg's simple progression writes 10 scans
  EXPECT_EQ(decodeJpeg(prog, limits).error, JpegError::TooManyScans);
  EXPECT_TRUE(decodeJpeg(prog).ok());
}

TEST(JpegDecoder, MemoryCapOfTheDecoderIsAFailureNotAnAbort) {
  Bytes prog = test::makeJpeg(JpegKind::Progressive, 512, 512);
  JpegLimits limits;
  limits.maxDecoderMemory = 64 * 1024;  // far below the coefficient buffer of 512 x 512
  JpegResult r = decodeJpeg(prog, limits);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.bitmap.empty());
}

TEST(JpegDecoder, TruncatedScanDataStillGivesThePicture) {
  // libjpeg fills what is missing; the header was whole, so the size is known and sane.
  Bytes file = test::makeJpeg(JpegKind::Rgb, 64, 64);
  const std::size_t scan = markerAt(file, 0xDA);
  ASSERT_NE(scan, 0u);
  file.resize(scan + (file.size() - scan) / 2);
  JpegResult r = decodeJpeg(file);
  ASSERT_TRUE(r.ok()) << jpegErrorText(r.error);
  EXPECT_EQ(r.bitmap.width(), 64);
}

TEST(JpegDecoder, MissingFileIsCannotOpen) {
  EXPECT_EQ(decodeJpegFile("/nonexistent/photo.jpg").error, JpegError::CannotOpen);
}

}  // namespace
}  // namespace quorlen
