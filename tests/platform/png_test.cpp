/*
 * Writes PNGs with libpng directly in every colour type, several depths, with and without
 * interlacing and tRNS. It then checks that readPngHeader reports what was written and that
 * decodePng returns a 32-bit BGRA bitmap matching expected for every pixel. sampleOf gives each
 * sample a known value, so makePng and expected can derive the same numbers independently. Further
 * tests round-trip encodePngRgba and feed decodePng cut, corrupt, unsigned and oversized files.
 */
#include "platform/png_codec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <vector>

namespace quorlen {
namespace {

// One case for the decoder. trns adds a tRNS chunk: alphas for indices 0 and 1 in palette images,
// or a colour key elsewhere.
struct PngSpec {
  const char* name;
  int colourType;
  int depth;
  bool interlace;
  bool trns;
};

// Grey and palette images carry one sample per pixel.
int channelsOf(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

// Sample c of pixel (x, y), any value of the depth.
int sampleOf(int x, int y, int c, int depth) { return (x * 7 + y * 13 + c * 5 + 3) % (1 << depth); }

// libpng write callback that appends each chunk of output to the vector set as the io pointer.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// Writes a w x h PNG of the given kind with libpng directly (a fixture, no error handling needed).
std::vector<std::uint8_t> makePng(const PngSpec& s, int w, int h) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, w, h, s.depth, s.colourType,
               s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> pal(std::size_t(1) << s.depth);
    for (std::size_t i = 0; i < pal.size(); ++i)
      pal[i] = png_color{png_byte(i * 10), png_byte(255 - i), png_byte(i * 3)};
    png_set_PLTE(png, info, pal.data(), int(pal.size()));
    if (s.trns) {
      // Only indices 0 and 1 get alpha, so every higher index stays opaque.
      png_byte alpha[2] = {0, 100};  // index 0 transparent, 1 partly
      png_set_tRNS(png, info, alpha, 2, nullptr);
    }
  } else if (s.trns) {
    // The key equals pixel (0, 0)'s samples, so that pixel, and any pixel with the same samples,
    // must decode to alpha 0.
    png_color_16 key{};
    key.gray = png_uint_16(sampleOf(0, 0, 0, s.depth));
    key.red = png_uint_16(sampleOf(0, 0, 0, s.depth));
    key.green = png_uint_16(sampleOf(0, 0, 1, s.depth));
    key.blue = png_uint_16(sampleOf(0, 0, 2, s.depth));
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  const int ch = channelsOf(s.colourType);
  // Bytes per row, rounded up. For example, 11 grey pixels at 1 bit take 2 bytes, and 11 RGB
  // pixels at 16 bits take 66.
  const std::size_t rowBytes = (std::size_t(w) * ch * s.depth + 7) / 8;
  std::vector<std::vector<png_byte>> rows(std::size_t(h), std::vector<png_byte>(rowBytes, 0));
  std::vector<png_bytep> ptrs;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < ch; ++c) {
        const int v = sampleOf(x, y, c, s.depth);
        // Bit offset of this sample within the row.
        const std::size_t bit = (std::size_t(x) * ch + c) * s.depth;
        if (s.depth == 16) {
          // 16-bit samples are stored high byte first.
          rows[y][bit / 8] = png_byte(v >> 8);
          rows[y][bit / 8 + 1] = png_byte(v & 0xFF);
        } else {
          // Samples narrower than a byte are packed from the most significant bit down. For
          // example, at depth 2 a sample at bit offset 6 is shifted by 8 - 2 - 6 = 0.
          rows[y][bit / 8] |= png_byte(v << (8 - s.depth - bit % 8));
        }
      }
    ptrs.push_back(rows[y].data());
  }
  png_write_image(png, ptrs.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The B, G, R, A that pixel (x, y) of such a PNG must decode to.
void expected(const PngSpec& s, int x, int y, int out[4]) {
  // Widens a sample to 8 bits by scaling, so a 2-bit 2 gives 2 * 255 / 3 = 170. 16-bit samples
  // keep only their high byte.
  auto to8 = [&](int v) { return s.depth == 16 ? v >> 8 : v * 255 / ((1 << s.depth) - 1); };
  const int v0 = sampleOf(x, y, 0, s.depth);
  switch (s.colourType) {
    case PNG_COLOR_TYPE_PALETTE:
      // The output order is B, G, R, A, so blue comes from the palette's third component.
      out[0] = (v0 * 3) & 0xFF;
      out[1] = 255 - v0;
      out[2] = (v0 * 10) & 0xFF;
      // Index 0 gives alpha 0 and index 1 gives 100, but only when tRNS was written.
      out[3] = !s.trns ? 255 : v0 == 0 ? 0 : v0 == 1 ? 100 : 255;
      return;
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      out[0] = out[1] = out[2] = to8(v0);
      // Grey with alpha takes its second sample as alpha. Plain grey is transparent only where it
      // matches the key taken from pixel (0, 0).
      out[3] = s.colourType == PNG_COLOR_TYPE_GRAY_ALPHA      ? to8(sampleOf(x, y, 1, s.depth))
               : (s.trns && v0 == sampleOf(0, 0, 0, s.depth)) ? 0
                                                              : 255;
      return;
    default: {
      const int r = sampleOf(x, y, 0, s.depth), g = sampleOf(x, y, 1, s.depth),
                b = sampleOf(x, y, 2, s.depth);
      out[0] = to8(b);
      out[1] = to8(g);
      out[2] = to8(r);
      if (s.colourType == PNG_COLOR_TYPE_RGB_ALPHA)
        out[3] = to8(sampleOf(x, y, 3, s.depth));
      else
        out[3] = (s.trns && r == sampleOf(0, 0, 0, s.depth) && g == sampleOf(0, 0, 1, s.depth) &&
                  b == sampleOf(0, 0, 2, s.depth))
                     ? 0
                     : 255;
    }
  }
}

TEST(Png, DecodesEveryColourTypeAndDepthToBgra) {
  const PngSpec specs[] = {
      {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false},
      {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false, false},
      {"grey 4 tRNS", PNG_COLOR_TYPE_GRAY, 4, false, true},
      {"grey 8 interlaced", PNG_COLOR_TYPE_GRAY, 8, true, false},
      {"grey 16 tRNS", PNG_COLOR_TYPE_GRAY, 16, false, true},
      {"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
      {"grey+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false},
      {"rgb 8 tRNS", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, false},
      {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
      {"palette 2 tRNS", PNG_COLOR_TYPE_PALETTE, 2, false, true},
      {"palette 4 tRNS interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
      {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
      {"rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
      {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
  };
  for (const PngSpec& s : specs) {
    // At 11 by 9, rows at the sub-byte depths end partway through a byte.
    const auto bytes = makePng(s, 11, 9);
    auto header = readPngHeader(bytes);
    ASSERT_TRUE(header) << s.name;
    EXPECT_EQ(header->colourType, s.colourType) << s.name;
    EXPECT_EQ(header->bitDepth, s.depth) << s.name;
    EXPECT_EQ(header->channels, channelsOf(s.colourType)) << s.name;
    EXPECT_EQ(header->hasTrns, s.trns) << s.name;
    auto img = decodePng(bytes);
    ASSERT_TRUE(img) << s.name;
    ASSERT_EQ(img->rgba.format(), PixelFormat::Pf32);
    ASSERT_EQ(img->rgba.width(), 11);
    ASSERT_EQ(img->rgba.height(), 9);
    EXPECT_EQ(img->info.hasTrns, s.trns);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 11; ++x) {
        int e[4];
        expected(s, x, y, e);
        const std::uint8_t* p = img->rgba.scanLine(y) + x * 4;
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(p[c], e[c]) << s.name << " at " << x << "," << y << " ch " << c;
      }
  }
}

TEST(Png, EncodesRgbaThatDecodesToTheSamePixels) {
  Bitmap bm(7, 3, PixelFormat::Pf32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      bm.setPixel(x, y, rgb(x * 30, y * 80, 200 - x));
      bm.setAlpha(x, y, std::uint8_t(x * 40));
    }
  const auto bytes = encodePngRgba(bm);
  auto header = readPngHeader(bytes);
  ASSERT_TRUE(header);
  // Colour type 6 is RGB with alpha at 8 bits per sample.
  EXPECT_EQ(header->colourType, 6);
  EXPECT_EQ(header->bitDepth, 8);
  auto back = decodePng(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->rgba == bm);

  Bitmap opaque(2, 2, PixelFormat::Pf24);
  auto fromRgb = decodePng(encodePngRgba(opaque));
  ASSERT_TRUE(fromRgb);
  // A 24-bit picture has no alpha, so every pixel is written fully opaque.
  EXPECT_EQ(fromRgb->rgba.alpha(1, 1), 255) << "a picture without alpha is written opaque";
  // Writing into a missing directory must report failure.
  EXPECT_FALSE(writePngRgbaFile(bm, "/nonexistent-dir/a.png"));
}

TEST(Png, RefusesDamagedAndOversizedPictures) {
  const auto good = makePng({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false}, 40, 40);
  std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
  std::vector<std::uint8_t> badCrc = good;
  // The signature (8 bytes), the IHDR length and type (8 bytes) and its 13 data bytes put the
  // CRC's first byte at offset 29.
  badCrc[8 + 8 + 13] ^= 0xFF;  // IHDR CRC
  std::vector<std::uint8_t> noSig = good;
  noSig[1] = 'X';
  // IHDR claiming 8000 x 8000 (64 megapixels) with a correct CRC: refused before allocating.
  auto huge = makePng({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false}, 1, 1);
  // 8000 is 0x1F40, written big-endian over the width at byte 16 and the height at byte 20.
  const std::uint8_t dims[8] = {0, 0, 0x1F, 0x40, 0, 0, 0x1F, 0x40};
  std::copy(dims, dims + 8, huge.begin() + 16);
  const std::uint32_t crc = std::uint32_t(crc32(crc32(0, huge.data() + 12, 17), nullptr, 0));
  // The CRC is stored most significant byte first, in bytes 29 to 32.
  huge[29] = std::uint8_t(crc >> 24);
  huge[30] = std::uint8_t(crc >> 16);
  huge[31] = std::uint8_t(crc >> 8);
  huge[32] = std::uint8_t(crc);
  // The header reads fine, so it is decodePng that must refuse the size.
  ASSERT_TRUE(readPngHeader(huge));
  EXPECT_EQ(readPngHeader(huge)->width, 8000);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  for (const Case& c :
       {Case{"truncated", cut}, Case{"bad CRC", badCrc}, Case{"no signature", noSig},
        Case{"64 megapixels", huge}, Case{"empty", {}}})
    EXPECT_FALSE(decodePng(c.bytes)) << c.name;
  EXPECT_FALSE(readPngHeader(noSig));
  // Twenty bytes end inside the IHDR data, so the header itself cannot be read.
  EXPECT_FALSE(readPngHeader(std::vector<std::uint8_t>(good.begin(), good.begin() + 20)));
}

}  // namespace
}  // namespace quorlen
