#include "platform/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/png_codec.h"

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

INSTANTIATE_TEST_SUITE_P(AllKinds, JpegKinds,
                         ::testing::Values(KindCase{"grey", JpegKind::Grey, 255, 255, 255},
                                           KindCase{"rgb", JpegKind::Rgb, 255, 0, 0},
                                           KindCase{"cmyk_adobe", JpegKind::Cmyk, 255, 0, 0},
                                           KindCase{"ycck_adobe", JpegKind::Ycck, 255, 0, 0},
                                           KindCase{"progressive", JpegKind::Progressive, 255, 0,
                                                    0}),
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

// Normalised RMSE of the B, G, R bytes of two 24- or 32-bit pictures of one size (1 when the sizes
// differ).
double Rmse(const Bitmap& a, const Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 1;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const Color p = a.pixel(x, y), q = b.pixel(x, y);
      for (int d : {redOf(p) - redOf(q), greenOf(p) - greenOf(q), blueOf(p) - blueOf(q)})
        sum += double(d) * d;
    }
  return std::sqrt(sum / (3.0 * a.width() * a.height())) / 255;
}

// A peer's decoding of `path` (ImageMagick with -auto-orient), or an empty bitmap without it.
Bitmap PeerDecoding(const std::string& path, const test::TempDir& dir) {
  const std::string out = dir.path("peer.png");
  const std::string cmd = "convert '" + path + "' -auto-orient PNG24:'" + out + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return Bitmap();
  auto png = decodePngFile(out);
  return png ? png->rgba : Bitmap();
}

// tests/data/orientation: one 48 x 32 picture stored for each EXIF orientation (made with
// jpegtran and exiftool; README there). Each must come out upright, as the peer shows it.
TEST(JpegOrientation, EveryOrientationComesOutUpright) {
  const std::string dir = QUORLEN_TEST_DATA_DIR "/orientation/";
  const JpegResult upright = decodeJpegFile(dir + "upright.jpg");
  ASSERT_TRUE(upright.ok());
  test::TempDir tmp;
  bool peer = true;
  for (const std::string name : {"1", "2", "3", "4", "5", "6", "7", "8", "6-intel", "cmyk-6"}) {
    const std::string path = dir + "orientation-" + name + ".jpg";
    const JpegResult r = decodeJpegFile(path);
    ASSERT_TRUE(r.ok()) << name;
    EXPECT_EQ(r.bitmap.width(), 48) << name;
    EXPECT_EQ(r.bitmap.height(), 32) << name;
    EXPECT_LT(Rmse(r.bitmap, upright.bitmap), 0.02) << name;
    const Bitmap seen = PeerDecoding(path, tmp);
    if (seen.empty()) {
      peer = false;
      continue;
    }
    EXPECT_LT(Rmse(r.bitmap, seen), 0.02) << name << " against the peer";
  }
  if (!peer) GTEST_SKIP() << "ImageMagick's convert is missing: not compared with a peer";
}

TEST(JpegOrientation, ReadsTheTagOnlyFromAWellFormedExifBlock) {
  // "Exif\0\0", TIFF header in either byte order, IFD0 with one entry.
  auto exif = [](bool big, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                 std::uint16_t value, std::uint32_t ifd = 8, std::uint16_t entries = 1) {
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](std::uint32_t v) {
      if (big) {
        b.push_back(std::uint8_t(v >> 8));
        b.push_back(std::uint8_t(v));
      } else {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
      }
    };
    auto u32 = [&](std::uint32_t v) {
      if (big) {
        u16(v >> 16);
        u16(v & 0xFFFF);
      } else {
        u16(v & 0xFFFF);
        u16(v >> 16);
      }
    };
    b.push_back(big ? 'M' : 'I');
    b.push_back(big ? 'M' : 'I');
    u16(42);
    u32(ifd);
    u16(entries);
    u16(tag);
    u16(type);
    u32(count);
    u16(value);
    u16(0);
    return b;
  };
  struct Case {
    const char* name;
    Bytes app1;
    int expect;
  } cases[] = {
      {"big-endian 6", exif(true, 0x0112, 3, 1, 6), 6},
      {"little-endian 8", exif(false, 0x0112, 3, 1, 8), 8},
      {"value 9 is not an orientation", exif(true, 0x0112, 3, 1, 9), 1},
      {"value 0", exif(true, 0x0112, 3, 1, 0), 1},
      {"wrong type", exif(true, 0x0112, 4, 1, 6), 1},
      {"another tag", exif(true, 0x0110, 3, 1, 6), 1},
      {"IFD beyond the block", exif(true, 0x0112, 3, 1, 6, 0xFFFFFFF0u), 1},
      {"more entries than bytes", exif(true, 0x0112, 3, 1, 6, 8, 500), 6},
      {"entries cut off",
       [&] {
         Bytes b = exif(true, 0x0110, 3, 1, 6, 8, 2);
         return b;
       }(),
       1},
      {"not Exif", Bytes{'J', 'F', 'I', 'F', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8}, 1},
      {"empty", Bytes{}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(exifOrientation(c.app1), c.expect) << c.name;
}

TEST(JpegScaling, DecodesToTheSmallestScaleNotSmallerThanTheFittedPicture) {
  struct Case {
    int w, h, box, ew, eh;
  } cases[] = {
      {2048, 1536, 256, 256, 192},  // 1/8 is exactly the fitted 256 x 192
      {2000, 1500, 256, 500, 375},  // 1/8 would be 250 wide: 1/4
      {600, 400, 256, 300, 200},    // 1/2
      {300, 200, 256, 300, 200},    // fitted 256 x 171 needs the whole picture
      {200, 100, 256, 200, 100},    // fits already
      {4000, 300, 256, 500, 38},    // fitted 256 x 19: 1/8, rounded up
      {3000, 100, 0, 3000, 100},    // no box: whole
  };
  for (const auto& c : cases) {
    const Bytes file = test::makeJpeg(JpegKind::Rgb, c.w, c.h);
    const JpegResult r = decodeJpeg(file, JpegLimits{}, JpegScaling{c.box});
    ASSERT_TRUE(r.ok()) << c.w << "x" << c.h;
    EXPECT_EQ(r.bitmap.width(), c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(r.bitmap.height(), c.eh) << c.w << "x" << c.h;
    EXPECT_TRUE(near(r.bitmap.pixel(1, r.bitmap.height() / 2), 255, 0, 0)) << c.w << "x" << c.h;
  }
  // CMYK files scale with the right colours; a progressive file over the whole-picture limit is
  // refused even when scaled (libjpeg keeps all its coefficients).
  const JpegResult cmyk = decodeJpeg(test::makeJpeg(JpegKind::Cmyk, 2048, 64, 0x00FF00, 0x0000FF),
                                     JpegLimits{}, JpegScaling{256});
  ASSERT_TRUE(cmyk.ok());
  EXPECT_EQ(cmyk.bitmap.width(), 256);
  EXPECT_TRUE(near(cmyk.bitmap.pixel(3, 4), 0, 255, 0)) << std::hex << cmyk.bitmap.pixel(3, 4);
  EXPECT_TRUE(near(cmyk.bitmap.pixel(250, 4), 0, 0, 255)) << std::hex << cmyk.bitmap.pixel(250, 4);
  Bytes prog = test::makeJpeg(JpegKind::Progressive, 64, 64);
  patchFrameSize(prog, 0xC2, 8000, 6000);
  JpegLimits big;
  big.maxPixels = std::int64_t(1) << 28;
  big.maxPixelsPerFileByte = std::int64_t(1) << 40;
  EXPECT_EQ(decodeJpeg(prog, big, JpegScaling{256}).error, JpegError::TooLarge);
}

TEST(JpegDecoder, MissingFileIsCannotOpen) {
  EXPECT_EQ(decodeJpegFile("/nonexistent/photo.jpg").error, JpegError::CannotOpen);
}

}  // namespace
}  // namespace quorlen
