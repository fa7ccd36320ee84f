/*
 * Tests the picture converters on files made in code. PNGs written with libpng cover the
 * transparency of each colour type, and each is checked twice: once converted in memory and once
 * written as a BMP and read back. Crafted oversized or undecodable files must fail with a given
 * error and leave an existing target file unchanged. loadPictureAsBitmap must pick the right
 * decoder by extension or by content, and for a GIF it composes the requested frame.
 */
#include "platform/picture_convert.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <functional>

#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "tests/decoders/fixtures.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using test::Bytes;

// Writes a PNG with libpng: `samples` holds width * height * channels values (8 or 16 bits).
void writePng(const std::string& path, int w, int h, int colourType, int bitDepth,
              const std::vector<int>& samples, bool interlaced = false,
              const std::vector<png_color>& palette = {}, const std::vector<png_byte>& trns = {},
              const png_color_16* trnsColour = nullptr) {
  // ASSERT_TRUE in a void function returns early, so a failed open skips the rest of the writer.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  // IHDR must be set before PLTE and tRNS, and all three before png_write_info, which emits them
  // in that order.
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), bitDepth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
  // Grey and RGB pictures use the colour form of tRNS; palette pictures use the entry list above.
  if (trnsColour) png_set_tRNS(png, info, nullptr, 0, trnsColour);
  png_write_info(png, info);
  // Read after IHDR so it follows the colour type: 4 for RGBA, 2 for grey with alpha, 3 for RGB, 1
  // for palette and grey.
  const int channels = png_get_channels(png, info);
  const int bytesPer = bitDepth == 16 ? 2 : 1;
  // Worked size: a 3 x 3 RGB 16-bit picture needs 3 * 3 * 3 * 2 = 54 bytes. If `samples` holds
  // fewer values, the remaining bytes stay zero.
  std::vector<png_byte> rows(std::size_t(w * h * channels * bytesPer));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (bytesPer == 2) {
      // 16-bit samples are stored high byte first, as PNG requires; 0x8080 becomes 0x80, 0x80.
      rows[i * 2] = png_byte(samples[i] >> 8);
      rows[i * 2 + 1] = png_byte(samples[i]);
    } else {
      // 8-bit samples keep only their low byte.
      rows[i] = png_byte(samples[i]);
    }
  }
  std::vector<png_bytep> ptrs;
  // Row stride is w * channels * bytesPer; for a 9 x 9 RGBA picture that is 36 bytes.
  for (int y = 0; y < h; ++y) ptrs.push_back(&rows[std::size_t(y * w * channels * bytesPer)]);
  // Every row is given whole; for Adam7 files png_write_image runs the interlace passes itself.
  png_write_image(png, ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Concatenates one pixel's samples `count` times, so repeat({90, 0}, 9) gives 18 values.
std::vector<int> repeat(std::initializer_list<int> pixel, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.insert(out.end(), pixel);
  return out;
}

// Each test gets its own temporary folder, removed when the test ends.
class PictureConvert : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

// Transparency of every colour type becomes alpha (a 32-bit picture): the alpha channel, a
// palette's tRNS entries (partial ones too) and a grey or RGB picture's tRNS colour. A PNG
// without any transparency is 24-bit with its own colours.
TEST_F(PictureConvert, PngTransparencyOfEveryColourTypeBecomesAlpha) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> write;
    PixelFormat format;
    Color colour;
    int alpha;  // expected alpha of pixel (1, 1) for 32-bit results
  };
  const std::vector<png_color> pal = {{255, 0, 0}, {0, 0, 255}, {0, 128, 0}};
  // png_color_16 fields are index, red, green, blue, gray, so this key is grey 77.
  const png_color_16 greyKey = {0, 0, 0, 0, 77};
  const png_color_16 rgbKey = {0, 255, 128, 0, 0};
  // The 16-bit key matches the samples exactly. The expected colour 255, 128, 0 is the high byte
  // of each sample.
  const png_color_16 rgb16Key = {0, 0xFFFF, 0x8080, 0, 0};
  std::vector<Case> cases = {
      {"rgba_half_transparent_interlaced",
       [](const std::string& p) {
         writePng(p, 9, 9, PNG_COLOR_TYPE_RGBA, 8, repeat({10, 20, 30, 128}, 81), true);
       },
       PixelFormat::Pf32, rgb(10, 20, 30), 128},
      {"grey_alpha",
       [](const std::string& p) {
         writePng(p, 3, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8, repeat({90, 0}, 9));
       },
       PixelFormat::Pf32, rgb(90, 90, 90), 0},
      {"palette_transparent_index",
       [&pal](const std::string& p) {
         // The tRNS list {0, 255} makes index 0 fully transparent and index 1 opaque.
         writePng(p, 3, 3, PNG_COLOR_TYPE_PALETTE, 8, repeat({0}, 9), false, pal, {0, 255});
       },
       PixelFormat::Pf32, rgb(255, 0, 0), 0},
      {"palette_opaque_index_beside_a_transparent_one",
       [&pal](const std::string& p) {
         writePng(p, 3, 3, PNG_COLOR_TYPE_PALETTE, 8, repeat({1}, 9), false, pal, {0, 255});
       },
       PixelFormat::Pf32, rgb(0, 0, 255), 255},
      {"palette_partial_alpha_beyond_the_trns_entries",
       [&pal](const std::string& p) {
         // Pixel (1, 1) is the fifth sample, index 2. That lies past the two tRNS entries, so it
         // is opaque, while its neighbours use the partial entry.
         writePng(p, 3, 3, PNG_COLOR_TYPE_PALETTE, 8, {1, 1, 1, 1, 2, 1, 1, 1, 1}, false, pal,
                  {0, 99});
       },
       PixelFormat::Pf32, rgb(0, 128, 0), 255},
      {"palette_partial_alpha",
       [&pal](const std::string& p) {
         writePng(p, 3, 3, PNG_COLOR_TYPE_PALETTE, 8, repeat({1}, 9), false, pal, {0, 99});
       },
       PixelFormat::Pf32, rgb(0, 0, 255), 99},
      {"grey_trns_colour",
       [&greyKey](const std::string& p) {
         writePng(p, 3, 3, PNG_COLOR_TYPE_GRAY, 8, repeat({77}, 9), false, {}, {}, &greyKey);
       },
       PixelFormat::Pf32, rgb(77, 77, 77), 0},
      {"grey_other_than_the_trns_colour",
       [&greyKey](const std::string& p) {
         writePng(p, 3, 3, PNG_COLOR_TYPE_GRAY, 8, repeat({78}, 9), false, {}, {}, &greyKey);
       },
       PixelFormat::Pf32, rgb(78, 78, 78), 255},
      {"rgb_trns_colour",
       [&rgbKey](const std::string& p) {
         writePng(p, 3, 3, PNG_COLOR_TYPE_RGB, 8, repeat({255, 128, 0}, 9), false, {}, {}, &rgbKey);
       },
       PixelFormat::Pf32, rgb(255, 128, 0), 0},
      {"rgb_16_bit_trns_colour",
       [&rgb16Key](const std::string& p) {
         writePng(p, 3, 3, PNG_COLOR_TYPE_RGB, 16, repeat({0xFFFF, 0x8080, 0}, 9), false, {}, {},
                  &rgb16Key);
       },
       PixelFormat::Pf32, rgb(255, 128, 0), 0},
      {"grey_without_transparency",
       [](const std::string& p) { writePng(p, 5, 3, PNG_COLOR_TYPE_GRAY, 8, repeat({77}, 15)); },
       PixelFormat::Pf24, rgb(77, 77, 77), 255},
      {"rgb_16_bit_without_transparency",
       [](const std::string& p) {
         writePng(p, 3, 3, PNG_COLOR_TYPE_RGB, 16, repeat({0xFFFF, 0x8080, 0}, 9));
       },
       PixelFormat::Pf24, rgb(255, 128, 0), 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir_.path(std::string(c.name) + ".png");
    c.write(src);
    // In-memory form; on failure `detail` carries the text shown by the assertion.
    LoadedPicture r = pngToBitmap(src);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(r.bitmap.format(), c.format);
    EXPECT_EQ(r.bitmap.pixel(1, 1), c.colour);
    if (c.format == PixelFormat::Pf32) {
      EXPECT_EQ(r.bitmap.alpha(1, 1), c.alpha);
    }

    // The file form writes the same bitmap as a BMP at the same depth.
    const std::string bmp = dir_.path("zqtemp.bmp");
    // File form. The BMP read back must have the depth of the in-memory result: 32 bits where
    // alpha is present, 24 bits otherwise.
    ASSERT_TRUE(PngToBitmap(src, bmp).ok());
    BmpResult back = readBmpFile(bmp);
    ASSERT_TRUE(back.bitmap);
    EXPECT_EQ(back.bitmap->bits(), bitsOf(c.format));
    EXPECT_EQ(back.bitmap->pixel(1, 1), c.colour);
    if (c.format == PixelFormat::Pf32) {
      EXPECT_EQ(back.bitmap->alpha(1, 1), c.alpha);
    }
  }
}

TEST_F(PictureConvert, CraftedPicturesFailCleanlyAndLeaveTheTargetAlone) {
  // The target starts as "old", so any write by a failing conversion shows up as changed contents.
  const std::string target = dir_.path("zqtemp.bmp");
  const Bytes previous = {'o', 'l', 'd'};
  test::writeBytes(target, previous);

  Bytes jpegHuge = test::makeJpeg(test::JpegKind::Progressive, 16, 16);
  // Finds the SOF2 marker; bytes +5..+6 hold the height and +7..+8 the width, big-endian. The
  // bound i + 8 < size keeps all four writes inside the buffer.
  for (std::size_t i = 2; i + 8 < jpegHuge.size(); ++i) {
    if (jpegHuge[i] == 0xFF && jpegHuge[i + 1] == 0xC2) {
      jpegHuge[i + 5] = jpegHuge[i + 7] = 0xEA;  // 60000 = 0xEA60
      jpegHuge[i + 6] = jpegHuge[i + 8] = 0x60;
      break;
    }
  }
  // Header fields: file size 70, pixel data at 54, a 40-byte info header, width and height 0x7530
  // (30000) little-endian, 1 plane, 24 bits.
  Bytes bmpHuge = {'B', 'M', 70,   0,    0, 0, 0,    0,    0, 0, 54, 0, 0,  0, 40, 0,
                   0,   0,   0x30, 0x75, 0, 0, 0x30, 0x75, 0, 0, 1,  0, 24, 0};  // 30000 x 30000
  // Pads the file to its stated 70 bytes, which leaves only 16 bytes of pixel data for a 30000 x
  // 30000 picture.
  bmpHuge.resize(70, 0);

  struct Case {
    const char* name;
    const char* file;
    Bytes bytes;
    PictureLoadError expected;
    // One of the file-form converters, taking the source path and the target path.
    std::function<LoadedPicture(const std::string&, const std::string&)> convert;
  } cases[] = {
      {"png_ihdr_100000x100000", "big.png", test::pngIhdr(100000, 100000, 8, 6),
       PictureLoadError::TooLarge, PngToBitmap},
      {"png_header_without_data", "empty.png", test::pngIhdr(16, 16, 8, 6),
       PictureLoadError::Undecodable, PngToBitmap},
      {"jpeg_progressive_60000x60000", "big.jpg", jpegHuge, PictureLoadError::TooLarge,
       JpegToBitmap},
      {"wmf_huge_bounding_box", "big.wmf", test::makeWmf(32767, 32767, 1, 0, 0, 1, 1),
       PictureLoadError::TooLarge, WmfToBitmap},
      {"text_as_jpeg", "note.jpg", Bytes{'h', 'i', '\n'}, PictureLoadError::Undecodable,
       JpegToBitmap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir_.path(c.file);
    test::writeBytes(src, c.bytes);
    LoadedPicture r = c.convert(src, target);
    EXPECT_EQ(r.error, c.expected) << r.detail;
    // Every refused conversion must leave the earlier target bytes exactly as they were.
    EXPECT_EQ(readWholeFile(target), previous);
  }

  const std::string bmp = dir_.path("huge.bmp");
  test::writeBytes(bmp, bmpHuge);
  // Only failure is required here; the specific error is not checked.
  EXPECT_FALSE(loadPictureAsBitmap(bmp).ok());
}

TEST_F(PictureConvert, EveryPictureKindLoadsByExtensionOrContent) {
  // An upper-case extension must still select the JPEG decoder.
  const std::string jpg = dir_.path("PHOTO.JPG");
  test::writeBytes(jpg, test::makeJpeg(test::JpegKind::Rgb, 20, 10));
  // Without an extension the GIF can only be recognised by its content.
  const std::string gifNoExt = dir_.path("animation");
  test::GifFrameSpec a, b;
  a.width = 4;
  a.height = 2;
  a.pixels.assign(8, 0);
  b.width = 3;
  b.height = 5;
  b.pixels.assign(15, 1);
  // Neither frame has a local table, so index 0 is red and index 1 green from the global table.
  test::writeBytes(gifNoExt, test::makeGif(4, 5, {0xFF0000, 0x00FF00}, {a, b}));
  const std::string wmf = dir_.path("shape.wmf");
  test::writeBytes(wmf, test::makeWmf(1500, 750, 1440, 150, 150, 300, 300));
  const std::string png = dir_.path("dot.png");
  writePng(png, 2, 2, PNG_COLOR_TYPE_RGBA, 8, repeat({1, 2, 3, 4}, 4));
  const std::string text = dir_.path("readme.txt");
  test::writeBytes(text, Bytes{'t', 'e', 'x', 't', '\n'});

  LoadedPicture r = loadPictureAsBitmap(jpg);
  ASSERT_TRUE(r.ok()) << r.detail;
  EXPECT_EQ(r.bitmap.format(), PixelFormat::Pf24);
  EXPECT_EQ(r.bitmap.width(), 20);

  // Frame 1 as a viewer shows it: frame 0 (4 x 2 red) under frame 1 (3 x 5 green).
  r = loadPictureAsBitmap(gifNoExt, 1);
  ASSERT_TRUE(r.ok()) << r.detail;
  EXPECT_EQ(r.bitmap.width(), 4);
  EXPECT_EQ(r.bitmap.height(), 5);
  // (0, 0) is covered by frame 1 and shows green. (3, 1) lies only under frame 0 and shows red.
  // (3, 4) lies outside both frames and stays transparent.
  EXPECT_EQ(r.bitmap.pixel(0, 0), rgb(0, 255, 0));
  EXPECT_EQ(r.bitmap.pixel(3, 1), rgb(255, 0, 0));
  EXPECT_EQ(r.bitmap.alpha(3, 4), 0);
  // The file has frames 0 and 1 only, so index 2 is refused.
  EXPECT_EQ(loadPictureAsBitmap(gifNoExt, 2).error, PictureLoadError::NoSuchFrame);

  r = loadPictureAsBitmap(wmf);
  ASSERT_TRUE(r.ok()) << r.detail;
  EXPECT_EQ(r.bitmap.width(), 100);

  r = loadPictureAsBitmap(png);
  ASSERT_TRUE(r.ok()) << r.detail;
  // The RGBA sample {1, 2, 3, 4} must keep its alpha of 4 unchanged.
  EXPECT_EQ(r.bitmap.alpha(1, 1), 4);

  // A text file fails as undecodable, while a file that does not exist fails earlier as
  // unopenable.
  EXPECT_EQ(loadPictureAsBitmap(text).error, PictureLoadError::Undecodable);
  EXPECT_EQ(loadPictureAsBitmap(dir_.path("missing.png")).error, PictureLoadError::CannotOpen);
}

}  // namespace
}  // namespace quorlen
