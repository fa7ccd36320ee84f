// Pictures loaded straight into their fitted form: PNG and BMP rows shrunk as they are read give
// the bytes of fitting the whole decoded picture; JPEG is decoded scaled and turned upright.
#include "platform/fitted_load.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "platform/area_fit.h"
#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "platform/jpeg_codec.h"
#include "tests/decoders/fixtures.h"

namespace quorlen {
namespace {

using test::Bytes;

// Writes a PNG with libpng, row by row: `row(y, bytes)` fills one row of raw samples.
void writePngRows(const std::string& path, int w, int h, int colourType, int bitDepth,
                  bool interlaced, const std::function<void(int, png_bytep)>& row,
                  const std::vector<png_color>& palette = {},
                  const std::vector<png_byte>& trns = {}) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // ASSERT_TRUE in a void helper returns only from this helper; the calling test goes on unless it
  // checks for a fatal failure itself.
  ASSERT_TRUE(f);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), bitDepth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
  png_write_info(png, info);
  // png_get_rowbytes gives the packed size of one row for this width, depth and colour type, so
  // `row` must fill exactly that many bytes.
  std::vector<png_byte> buf(png_get_rowbytes(png, info));
  // Adam7 visits rows in several passes, so every row must exist at once and png_write_image runs
  // the passes itself; the plain path reuses one buffer row by row.
  if (interlaced) {
    std::vector<std::vector<png_byte>> rows(std::size_t(h), buf);
    std::vector<png_bytep> ptrs;
    for (int y = 0; y < h; ++y) {
      row(y, rows[std::size_t(y)].data());
      ptrs.push_back(rows[std::size_t(y)].data());
    }
    png_write_image(png, ptrs.data());
  } else {
    for (int y = 0; y < h; ++y) {
      row(y, buf.data());
      png_write_row(png, buf.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Noise rows: every sample a pseudo-random byte, alpha samples included.
std::function<void(int, png_bytep)> noise(std::size_t rowBytes, unsigned seed) {
  return [rowBytes, seed](int y, png_bytep p) {
    // Seeding with seed + y makes each row depend only on its index, so both write paths produce
    // the same rows for the same seed.
    std::mt19937 rng(seed + unsigned(y));
    for (std::size_t i = 0; i < rowBytes; ++i) p[i] = png_byte(rng());
  };
}

class FittedLoad : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(FittedLoad, PngRowsGiveTheBytesOfFittingTheWholePicture) {
  const std::vector<png_color> pal = {{255, 0, 0}, {0, 0, 255}, {10, 200, 30}, {0, 0, 0}};
  struct Case {
    const char* name;
    int w, h, type, depth;
    bool interlaced;
    std::size_t rowBytes;
  };
  // For the palette case, (257 * 2 + 7) / 8 rounds 514 bits up to 65 bytes, and 2-bit noise gives
  // indices 0 to 3, all inside the four-entry palette.
  const Case cases[] = {
      {"rgba wide", 600, 300, PNG_COLOR_TYPE_RGBA, 8, false, 600 * 4},
      {"rgba tall interlaced", 250, 513, PNG_COLOR_TYPE_RGBA, 8, true, 250 * 4},
      {"grey alpha 16 bits", 300, 301, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 300 * 4},
      {"rgb", 700, 90, PNG_COLOR_TYPE_RGB, 8, false, 700 * 3},
      {"palette with tRNS", 257, 400, PNG_COLOR_TYPE_PALETTE, 2, false, (257 * 2 + 7) / 8},
      {"small rgba kept", 40, 30, PNG_COLOR_TYPE_RGBA, 8, false, 40 * 4},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.path(std::string(c.name) + ".png");
    writePngRows(path, c.w, c.h, c.type, c.depth, c.interlaced, noise(c.rowBytes, 3), pal,
                 {255, 128, 0});
    const LoadedPicture whole = pngToBitmap(path);
    ASSERT_TRUE(whole.ok()) << c.name;
    // The streamed result must equal, byte for byte, fitting the fully decoded picture, both for
    // shrunk pictures and for the 40 x 30 one that already fits.
    const LoadedPicture fitted = loadFittedPng(path, 256);
    ASSERT_TRUE(fitted.ok()) << c.name << ": " << fitted.detail;
    EXPECT_EQ(fitted.bitmap, fitPictureInside(whole.bitmap, 256)) << c.name;
  }
}

TEST_F(FittedLoad, BmpRowsGiveTheBytesOfFittingTheWholePicture) {
  std::mt19937 rng(17);
  auto noisy = [&](int w, int h, PixelFormat f) {
    Bitmap bm(w, h, f);
    // Every byte of the bitmap data is random, so each pixel format is exercised with arbitrary
    // values.
    for (std::size_t i = 0; i < bm.dataSize(); ++i) bm.data()[i] = std::uint8_t(rng());
    return bm;
  };
  std::vector<std::pair<const char*, Bytes>> files = {
      {"24 bits", encodeBmp(noisy(513, 300, PixelFormat::Pf24))},
      {"32 bits with alpha", encodeBmp(noisy(300, 600, PixelFormat::Pf32))},
      {"8-bit palette", encodeBmp(noisy(400, 260, PixelFormat::Pf8))},
      {"1 bit", encodeBmp(noisy(1000, 9, PixelFormat::Pf1))},
      {"16 bits", encodeBmp(noisy(300, 280, PixelFormat::Pf16))},
      {"small kept", encodeBmp(noisy(30, 20, PixelFormat::Pf32))},
  };
  // A top-down file: the same rows with a negative height, stored in reverse.
  const Bitmap td = noisy(290, 270, PixelFormat::Pf24);
  Bytes topDown = encodeBmp(td);
  const std::int32_t negative = -270;
  // Offset 22 is the height field of the BMP info header; a negative height marks rows stored top
  // row first.
  std::memcpy(&topDown[22], &negative, 4);
  // The pixel rows are taken to end the file, so `off` is where the first of the 270 padded rows
  // begins.
  const std::size_t stride = rowStride(24, 290), off = topDown.size() - stride * 270;
  for (int y = 0; y < 270; ++y)
    std::memcpy(&topDown[off + std::size_t(y) * stride], td.scanLine(y), stride);
  files.push_back({"top-down", topDown});
  for (const auto& [name, bytes] : files) {
    // Each case overwrites the same file before loading it.
    const std::string path = dir_.path("pic.bmp");
    test::writeBytes(path, bytes);
    const BmpResult whole = readBmp(bytes);
    ASSERT_TRUE(whole.bitmap) << name;
    const LoadedPicture fitted = loadFittedBmp(path, 256);
    ASSERT_TRUE(fitted.ok()) << name << ": " << fitted.detail;
    EXPECT_EQ(fitted.bitmap, fitPictureInside(*whole.bitmap, 256)) << name;
  }
  // The top row must decode as the top row, showing the reversed storage is read the right way up.
  EXPECT_EQ(readBmp(topDown).bitmap->pixel(5, 0), td.pixel(5, 0));
}

TEST_F(FittedLoad, RefusalsNameTheLimitThatRefused) {
  // Over the streamed limit (256 megapixels), and a whole-picture kind over 32 megapixels.
  const std::string big = dir_.path("big.png");
  test::writeBytes(big, [] {
    // A bare signature and IHDR chunk with a zeroed checksum and nothing after it; 20480 x 20480
    // is about 419 million pixels, so the header alone is over the streamed limit.
    Bytes b = {
        137, 80,   78, 71, 13, 10,   26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
        0,   0x50, 0,  0,  0,  0x50, 0,  8,  6, 0, 0, 0,  0,   0,   0,   0};  // 20480 x 20480
    return b;
  }());
  LoadedPicture r = loadFittedPng(big, 256);
  EXPECT_EQ(r.error, PictureLoadError::TooLarge);
  // pixelLimit reports which of the two limits refused the picture.
  EXPECT_EQ(r.pixelLimit, kMaxStreamedPixels);

  const std::string interlaced = dir_.path("interlaced.png");
  writePngRows(interlaced, 1, 1, PNG_COLOR_TYPE_RGBA, 8, true, noise(4, 1));
  Bytes bytes = *readWholeFile(interlaced);
  // Offsets 18 and 22 are the third bytes of the big-endian width (bytes 16 to 19) and height
  // (bytes 20 to 23) fields.
  bytes[18] = 0x20;
  bytes[22] = 0x20;  // 8192 x 8192, with the IHDR checksum made again
  // A PNG chunk CRC covers the chunk type and data but not the length: the 4 type bytes from
  // offset 12 plus 13 IHDR data bytes make 17. The result is stored big-endian at bytes 29 to 32.
  const uLong crc = crc32(0, &bytes[12], 17);
  for (int k = 0; k < 4; ++k) bytes[29 + std::size_t(k)] = std::uint8_t(crc >> (24 - 8 * k));
  test::writeBytes(interlaced, bytes);
  r = loadFittedPng(interlaced, 256);
  EXPECT_EQ(r.error, PictureLoadError::TooLarge);
  EXPECT_EQ(r.pixelLimit, kMaxBitmapPixels) << "interlaced pictures are decoded whole";
  // A file that does not exist must be refused as unopenable, not as a decoding error.
  EXPECT_EQ(loadFittedPng(dir_.path("missing.png"), 256).error, PictureLoadError::CannotOpen);
  EXPECT_EQ(loadFittedBmp(dir_.path("missing.bmp"), 256).error, PictureLoadError::CannotOpen);
}

TEST_F(FittedLoad, JpegIsDecodedScaledThenFitted) {
  const std::string path = dir_.path("photo.jpg");
  test::writeBytes(path, test::makeJpeg(test::JpegKind::Rgb, 2000, 1000));
  const LoadedPicture r = loadFittedJpeg(path, 256);
  ASSERT_TRUE(r.ok()) << r.detail;
  // Fitting 2000 x 1000 inside 256 keeps the 2:1 shape and gives 256 x 128.
  EXPECT_EQ(r.bitmap.width(), 256);
  EXPECT_EQ(r.bitmap.height(), 128);
  EXPECT_EQ(r.bitmap.bits(), 32);
  EXPECT_EQ(r.bitmap.alpha(0, 0), 0);
  // The decode picks the deepest reduction that does not go under 256 wide: 1/8 would give 250, so
  // 1/4 gives 500.
  const JpegResult scaled = decodeJpegFile(path, JpegLimits{}, JpegScaling{256});
  EXPECT_EQ(scaled.bitmap.width(), 500);  // 1/4: 1/8 would be 250 wide
  // The final picture must be exactly this scaled decode passed through the same fit.
  EXPECT_EQ(r.bitmap, fitPictureInside(scaled.bitmap, 256));
  // By content when the name says nothing.
  const std::string unnamed = dir_.path("photo.dat");
  test::writeBytes(unnamed, *readWholeFile(path));
  // The same bytes under a .dat name must be recognised by content and give the identical bitmap.
  EXPECT_EQ(loadFittedPicture(unnamed, 0, 256).bitmap, r.bitmap);
  // A photo stored sideways comes out upright.
  const LoadedPicture turned =
      loadFittedPicture(QUORLEN_TEST_DATA_DIR "/orientation/orientation-6.jpg", 0, 256);
  ASSERT_TRUE(turned.ok());
  EXPECT_EQ(turned.bitmap.width(), 48);
  EXPECT_EQ(turned.bitmap.height(), 32);
}

}  // namespace
}  // namespace quorlen
