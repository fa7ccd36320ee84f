/*
 * These tests check the DIB row builder and the BMP reader and writer. bmpBytes puts together
 * files in memory with chosen header sizes, depths, compressions, colour tables and pixel data, so
 * readBmp can be fed valid and broken files. The tests cover round trips at every depth, the
 * header variants and row orders, bit-field masks, RLE8 and RLE4 decoding, the error each
 * malformed file must give, and the pixel-limit argument.
 */
#include "platform/bmp_codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <random>

#include "platform/byte_reader.h"
#include "platform/dib.h"
#include "platform/file_io.h"

namespace quorlen {
namespace {

// Fills every byte up to the stride, padding included, so that writers must clear padding
// themselves.
Bitmap randomBitmap(int w, int h, PixelFormat f, unsigned seed) {
  Bitmap bm(w, h, f);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (std::size_t k = 0; k < bm.stride(); ++k) bm.scanLine(y)[k] = std::uint8_t(rng());
  return bm;
}

// BMP bytes with a header of `hdrSize` bytes; `extra` (masks, colour table) follows the header
// and the pixel data follows that.
std::vector<std::uint8_t> bmpBytes(std::uint32_t hdrSize, std::int32_t w, std::int32_t h, int bits,
                                   std::uint32_t compression,
                                   const std::vector<std::uint8_t>& extra,
                                   const std::vector<std::uint8_t>& data,
                                   std::uint32_t clrUsed = 0) {
  // The 14-byte file header plus the info header, zeroed, so any field not set below reads as 0.
  std::vector<std::uint8_t> out(14 + hdrSize, 0);
  out[0] = 'B';
  out[1] = 'M';
  // The pixel data offset, which skips both headers and the extra bytes.
  putU32(&out[10], std::uint32_t(14 + hdrSize + extra.size()));
  putU32(&out[14], hdrSize);
  // The 12-byte core header stores width and height as 16-bit fields. The larger headers store
  // them as 32-bit fields, where a negative height is kept in two's complement.
  if (hdrSize == 12) {
    putU16(&out[18], std::uint16_t(w));
    putU16(&out[20], std::uint16_t(h));
    putU16(&out[22], 1);
    putU16(&out[24], std::uint16_t(bits));
  } else {
    putU32(&out[18], std::uint32_t(w));
    putU32(&out[22], std::uint32_t(h));
    putU16(&out[26], 1);
    putU16(&out[28], std::uint16_t(bits));
    putU32(&out[30], compression);
    putU32(&out[46], clrUsed);
  }
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), data.begin(), data.end());
  // The file size is written last, once all bytes are known.
  putU32(&out[2], std::uint32_t(out.size()));
  return out;
}

TEST(Dib, RowsAreBottomUpPaddedWithZeroesAtEveryDepthAndOddWidth) {
  for (int bits : {1, 4, 8, 16, 24, 32})
    for (int w : {1, 7, 9, 15, 33}) {
      Bitmap bm = randomBitmap(w, 3, formatForBits(bits), unsigned(bits * 100 + w));
      DibRows d = dibRows(bm, bits, bits == 16);
      // Rows round up to whole 32-bit words: 24 bits at width 7 is 168 bits, which becomes 6
      // words, or 24 bytes.
      const std::size_t stride = ((std::size_t(bits) * w + 31) / 32) * 4;
      ASSERT_EQ(d.rows.size(), stride * 3) << bits << " bits, width " << w;
      EXPECT_EQ(d.colourTable.size(), bits <= 8 ? (1u << bits) : 0u);
      const std::size_t usedBits = std::size_t(bits) * w;
      for (int y = 0; y < 3; ++y) {
        // Row y of the bitmap is file row 2 - y, because the rows are stored bottom-up.
        const std::uint8_t* row = d.rows.data() + std::size_t(2 - y) * stride;
        EXPECT_EQ(std::memcmp(row, bm.scanLine(y), usedBits / 8), 0) << bits << "/" << w;
        // Bits are counted from the most significant bit of each byte. Every bit after the pixels,
        // including the rest of a partly used byte, must be zero.
        for (std::size_t bit = usedBits; bit < stride * 8; ++bit)
          ASSERT_EQ((row[bit / 8] >> (7 - bit % 8)) & 1, 0)
              << "padding bit " << bit << " at " << bits << "/" << w;
      }
    }
}

TEST(Dib, SixteenBitsAre555UnlessAskedForTheBitFieldForm) {
  Bitmap bm(1, 1, PixelFormat::Pf24);
  bm.setPixel(0, 0, rgb(0xFF, 0x80, 0x08));
  DibRows d555 = dibRows(bm, 16);
  // 5-5-5 form: 0xFF >> 3 = 31 at bit 10, 0x80 >> 3 = 16 at bit 5, and 0x08 >> 3 = 1. The 5-6-5
  // form keeps 6 bits of green, 0x80 >> 2 = 32, with red moved to bit 11.
  EXPECT_EQ(d555.rows[0] | (d555.rows[1] << 8), (31 << 10) | (16 << 5) | 1);
  DibRows d565 = dibRows(bm, 16, true);
  EXPECT_EQ(d565.rows[0] | (d565.rows[1] << 8), (31 << 11) | (32 << 5) | 1);
  Bitmap p16(1, 1, PixelFormat::Pf16);
  p16.setPixel(0, 0, rgb(0xFF, 0x80, 0x08));
  // A 16-bit bitmap still gives 5-5-5 rows unless 5-6-5 is asked for.
  DibRows from16 = dibRows(p16, 16);
  EXPECT_EQ(from16.rows[0] | (from16.rows[1] << 8), (31 << 10) | (16 << 5) | 1);
  Bitmap p24(1, 1, PixelFormat::Pf24);
  p24.fillBytes(9);
  EXPECT_EQ(dibRows(p24, 32).rows[3], 0) << "widened pixels get a fourth byte of 0";
  // Asking for 12 bits, which has no row form, gives bits 0.
  EXPECT_EQ(dibRows(p24, 12).bits, 0);
}

TEST(Bmp, RoundTripsEveryDepthAtOddWidths) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorlen-bmp-test";
  std::filesystem::create_directories(dir);
  for (PixelFormat f : {PixelFormat::Pf1, PixelFormat::Pf4, PixelFormat::Pf8, PixelFormat::Pf16,
                        PixelFormat::Pf24, PixelFormat::Pf32})
    for (int w : {1, 7, 33}) {
      Bitmap bm = randomBitmap(w, 5, f, unsigned(w));
      if (bitsOf(f) == 8) {
        std::vector<PaletteEntry> pal(256);
        for (int i = 0; i < 256; ++i)
          pal[i] = PaletteEntry{std::uint8_t(i), std::uint8_t(255 - i), 7, 0};
        // Only the 8-bit case gets a palette of its own. The other depths rely on their default
        // palette surviving the round trip.
        bm.setPalette(pal);  // an own palette survives
      }
      // Each depth reuses one file name, so each width overwrites the previous file.
      const std::string path = (dir / ("rt" + std::to_string(bitsOf(f)) + ".bmp")).string();
      ASSERT_TRUE(writeBmpFile(bm, path));
      BmpResult r = readBmpFile(path);
      ASSERT_TRUE(r.bitmap) << bitsOf(f);
      EXPECT_EQ(r.bitmap->format(), f);
      EXPECT_TRUE(*r.bitmap == bm) << bitsOf(f) << " bits, width " << w;
    }
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(writeBmpFile(Bitmap(2, 2, PixelFormat::Pf24), "/nonexistent-dir/x.bmp"));
}

TEST(Bmp, ReadsHeaderVariantsOrientationsAndBitFields) {
  // 2x2 24-bit, rows padded to 8 bytes; bottom-up: the first row in the file is the bottom.
  const std::vector<std::uint8_t> rows24 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  for (std::uint32_t hdr : {40u, 52u, 56u, 64u, 108u, 124u}) {
    auto r = readBmp(bmpBytes(hdr, 2, 2, 24, 0, {}, rows24));
    ASSERT_TRUE(r.bitmap) << hdr;
    EXPECT_EQ(r.bitmap->pixel(0, 1), rgb(3, 2, 1)) << hdr;
    EXPECT_EQ(r.bitmap->pixel(1, 0), rgb(12, 11, 10)) << hdr;
  }
  // A negative height marks top-down rows, so the first row in the file becomes y = 0.
  auto top = readBmp(bmpBytes(40, 2, -2, 24, 0, {}, rows24));
  ASSERT_TRUE(top.bitmap);
  EXPECT_EQ(top.bitmap->pixel(0, 0), rgb(3, 2, 1));

  // OS/2 core header: 3-byte colour table entries, 16-bit sizes.
  auto core = readBmp(bmpBytes(12, 9, 1, 1, 0, {0, 0, 0, 0x10, 0x20, 0x30}, {0x80, 0x80, 0, 0}));
  ASSERT_TRUE(core.bitmap);
  EXPECT_EQ(core.bitmap->format(), PixelFormat::Pf1);
  EXPECT_EQ(core.bitmap->pixel(0, 0), rgb(0x30, 0x20, 0x10));
  EXPECT_EQ(core.bitmap->pixel(1, 0), 0u);
  EXPECT_EQ(core.bitmap->pixel(8, 0), rgb(0x30, 0x20, 0x10));

  // 16 bits without masks is 5-5-5; with masks after a 40-byte header it follows them.
  auto b555 = readBmp(bmpBytes(40, 1, 1, 16, 0, {}, {0x00, 0x7C, 0, 0}));
  ASSERT_TRUE(b555.bitmap);
  EXPECT_EQ(b555.bitmap->format(), PixelFormat::Pf16);
  EXPECT_EQ(b555.bitmap->pixel(0, 0), rgb(255, 0, 0));
  std::vector<std::uint8_t> m565(12);
  putU32(&m565[0], 0xF800);
  putU32(&m565[4], 0x07E0);
  putU32(&m565[8], 0x001F);
  // Compression 3 takes the three masks after the 40-byte header. The word 0x07E0 fills the green
  // mask.
  auto b565 = readBmp(bmpBytes(40, 1, 1, 16, 3, m565, {0xE0, 0x07, 0, 0}));
  ASSERT_TRUE(b565.bitmap);
  EXPECT_EQ(b565.bitmap->pixel(0, 0), rgb(0, 255, 0));

  // 32-bit bit fields in a 108-byte header, alpha mask included; the masks are in the header.
  auto v4 = bmpBytes(108, 1, 1, 32, 3, {}, {0x11, 0x22, 0x33, 0x44});
  putU32(&v4[14 + 40], 0x0000FF00);
  putU32(&v4[14 + 44], 0x00FF0000);
  putU32(&v4[14 + 48], 0xFF000000);
  putU32(&v4[14 + 52], 0x000000FF);
  auto b32 = readBmp(v4);
  ASSERT_TRUE(b32.bitmap);
  EXPECT_EQ(b32.bitmap->pixel(0, 0), rgb(0x22, 0x33, 0x44));
  EXPECT_EQ(b32.bitmap->alpha(0, 0), 0x11);

  // Alpha bit fields (compression 6) behind a 52-byte header, which holds only the red, green and
  // blue masks: the alpha mask follows the header.
  auto v52 = bmpBytes(52, 1, 1, 32, 6, {0, 0, 0, 0xFF}, {0x11, 0x22, 0x33, 0x44});
  putU32(&v52[14 + 40], 0x00FF0000);
  putU32(&v52[14 + 44], 0x0000FF00);
  putU32(&v52[14 + 48], 0x000000FF);
  auto b52 = readBmp(v52);
  ASSERT_TRUE(b52.bitmap);
  EXPECT_EQ(b52.bitmap->pixel(0, 0), rgb(0x33, 0x22, 0x11));
  EXPECT_EQ(b52.bitmap->alpha(0, 0), 0x44);
}

TEST(Bmp, DecodesRunLengthData) {
  // For RLE4, entry i has red i x 16, so index 0xA shows as red 0xA0.
  std::vector<std::uint8_t> pal(16 * 4, 0);
  for (int i = 0; i < 16; ++i) pal[i * 4 + 2] = std::uint8_t(i * 16);  // red ramp
  // RLE8, 4x2: bottom row = run of 3 x index 5, absolute 1 x index 9 (padded); end of line;
  // top row = delta (2, 0) then 2 x index 1; end of bitmap.
  std::vector<std::uint8_t> pal8(256 * 4, 0);
  // In pal8 the blue byte of each entry equals its index. The checks below read raw indices from
  // scanLine.
  for (int i = 0; i < 256; ++i) pal8[i * 4] = std::uint8_t(i);
  auto r8 = readBmp(
      bmpBytes(40, 4, 2, 8, 1, pal8, {3, 5, 0, 3, 9, 9, 9, 0, 0, 0, 0, 2, 2, 0, 2, 1, 0, 1}));
  ASSERT_TRUE(r8.bitmap);
  const std::uint8_t* bottom = r8.bitmap->scanLine(1);
  EXPECT_EQ(bottom[0], 5);
  EXPECT_EQ(bottom[2], 5);
  EXPECT_EQ(bottom[3], 9);
  const std::uint8_t* topRow = r8.bitmap->scanLine(0);
  EXPECT_EQ(topRow[0], 0);
  EXPECT_EQ(topRow[1], 0);
  EXPECT_EQ(topRow[2], 1);
  EXPECT_EQ(topRow[3], 1);

  // RLE4, 5x1: run of 5 alternating 0xA / 0xB, then a run that overflows the row (clipped).
  auto r4 = readBmp(bmpBytes(40, 5, 1, 4, 2, pal, {5, 0xAB, 9, 0xCC, 0, 1}, 16));
  ASSERT_TRUE(r4.bitmap);
  EXPECT_EQ(r4.bitmap->pixel(0, 0), rgb(0xA0, 0, 0));
  EXPECT_EQ(r4.bitmap->pixel(1, 0), rgb(0xB0, 0, 0));
  EXPECT_EQ(r4.bitmap->pixel(4, 0), rgb(0xA0, 0, 0));
  // 0, 4 asks for four absolute bytes, but only one follows.
  EXPECT_EQ(readBmp(bmpBytes(40, 4, 2, 8, 1, pal8, {0, 4, 1})).error, BmpError::BadData)
      << "absolute run past the end of the data";
}

TEST(Bmp, RefusesMalformedFilesBeforeAllocating) {
  const std::vector<std::uint8_t> row = {1, 2, 3, 0};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    BmpError error;
  };
  // 60000 x 60000 exceeds the pixel limit. 4000 x 4000 is allowed, but its 24-bit rows need far
  // more than the 4 bytes present.
  auto hugeRows = bmpBytes(40, 60000, 60000, 24, 0, {}, row);
  auto manyRows = bmpBytes(40, 4000, 4000, 24, 0, {}, row);
  // An 8-bit picture with no used-colour count needs a 256-entry table, but the data offset leaves
  // room for one entry.
  auto shortTable = bmpBytes(40, 1, 1, 8, 0, {0, 0, 0, 0}, {});
  putU32(&shortTable[10], 14 + 40 + 4);
  auto cutHeader = bmpBytes(124, 1, 1, 24, 0, {}, row);
  cutHeader.resize(60);
  // A 52-byte header with alpha bit fields whose alpha mask would lie past the end of the file.
  auto alphaMaskMissing = bmpBytes(52, 1, 1, 32, 6, {}, {});
  auto offPastEnd = bmpBytes(40, 1, 1, 24, 0, {}, row);
  // The data offset points past the end of the file.
  putU32(&offPastEnd[10], 0xFFFFFFF0u);
  const Case cases[] = {
      {"empty", {}, BmpError::Truncated},
      {"not BM", std::vector<std::uint8_t>(60, 'x'), BmpError::BadHeader},
      {"unknown header size", bmpBytes(44, 1, 1, 24, 0, {}, row), BmpError::BadHeader},
      {"header cut short", cutHeader, BmpError::Truncated},
      {"zero width", bmpBytes(40, 0, 1, 24, 0, {}, row), BmpError::BadHeader},
      {"over the pixel limit", hugeRows, BmpError::TooLarge},
      {"rows beyond the file", manyRows, BmpError::Truncated},
      {"colour table cut short", shortTable, BmpError::Truncated},
      {"alpha mask past the end", alphaMaskMissing, BmpError::Truncated},
      {"data offset past the end", offPastEnd, BmpError::BadHeader},
      {"depth 7", bmpBytes(40, 1, 1, 7, 0, {}, row), BmpError::Unsupported},
      {"JPEG inside", bmpBytes(40, 1, 1, 24, 4, {}, row), BmpError::Unsupported},
      {"top-down RLE", bmpBytes(40, 1, -1, 8, 1, std::vector<std::uint8_t>(1024), {0, 1}),
       BmpError::BadHeader},
  };
  for (const auto& c : cases) {
    BmpResult r = readBmp(c.bytes);
    EXPECT_FALSE(r.bitmap) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
  }
  EXPECT_EQ(readBmpFile("/nonexistent/file.bmp").error, BmpError::CannotOpen);
  // A caller's lower limit refuses a picture the default limit takes; a higher one is ignored.
  const auto twoByTwo =
      bmpBytes(40, 2, 2, 24, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0});
  // The second argument is a pixel limit. A 2x2 picture has 4 pixels, so it passes a limit of 4
  // and fails a limit of 3.
  EXPECT_TRUE(readBmp(twoByTwo, 4).bitmap);
  EXPECT_EQ(readBmp(twoByTwo, 3).error, BmpError::TooLarge);
  // A limit above kMaxBitmapPixels does not lift the built-in limit.
  EXPECT_EQ(readBmp(hugeRows, 2 * kMaxBitmapPixels).error, BmpError::TooLarge);
}

}  // namespace
}  // namespace quorlen
