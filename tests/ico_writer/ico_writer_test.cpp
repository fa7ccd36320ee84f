/*
 * Checks the ICO writer against exact byte layouts. Each test builds an icon from a synthetic
 * colour image and an 8-bit mask, serialises it with IconFileBytes or IconImageBlock, and compares
 * sizes and values at fixed offsets: 6-byte header, 16-byte entry, then the 40-byte bitmap header
 * at offset 22. The file tests write into a throwaway directory through WriteIconFile and
 * SaveIconHandle, then read the results back with readWholeFile, loadIconFile, or the external
 * icotool when it is installed.
 */
#include "iconfile/ico_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/byte_reader.h"
#include "platform/file_io.h"
#include "platform/icon_loader.h"
#include "platform/png_codec.h"

namespace quorlen {
namespace {

namespace fs = std::filesystem;

// The optional from ByteReader is dereferenced without a check, so callers must pass offsets that
// lie inside the buffer.
std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return *ByteReader(b).u32(at);
}
std::uint16_t u16At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return *ByteReader(b).u16(at);
}

// Pixels are always drawn at 24 bits and then converted with setFormat, so every target format
// starts from the same colours. Red ramps across the width, reaching 255 at the last column (w=16:
// x=15 gives 255). max(1, w - 1) avoids a division by zero when w is 1. Green is y*7.
Bitmap colourImage(int w, int h, PixelFormat f) {
  Bitmap bm(w, h, PixelFormat::Pf24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bm.setPixel(x, y, rgb(x * 255 / std::max(1, w - 1), y * 7, 128));
  bm.setFormat(f);
  return bm;
}

// A fill of 0 leaves every pixel opaque; per the colour-table test, only the byte 255 becomes a
// set AND bit.
Bitmap mask8(int w, int h, std::uint8_t v) {
  Bitmap m(w, h, PixelFormat::Pf8);
  m.fillBytes(v);
  return m;
}

// The name comes from std::random_device, and the destructor removes the directory and everything
// written in it.
class TempDir {
 public:
  TempDir()
      : path_(fs::temp_directory_path() /
              ("quorlen-ico-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Worked row at 1 bit, 16 px: header 40 + 2 palette entries * 4 = 48. Colour rows are 16 rows * 4
// bytes = 64, and the mask adds another 64. The block is 48 + 64 + 64 = 176, and the file adds the
// 22 directory bytes for 198.
TEST(IcoWriter, SizeTableIsByteExactAtEveryDepthAndSize) {
  struct Row {
    int bits;
    int header;
    int colour[3];
    int block[3];
    int file[3];
  };
  // 8-bit headers carry a 1024-byte table (40 + 1064 - 40). At 16 bits and 48 px, each row is 96
  // bytes, times 48 rows = 4608.
  const Row table[] = {
      {1, 48, {64, 128, 384}, {176, 304, 816}, {198, 326, 838}},
      {4, 104, {128, 512, 1152}, {296, 744, 1640}, {318, 766, 1662}},
      {8, 1064, {256, 1024, 2304}, {1384, 2216, 3752}, {1406, 2238, 3774}},
      {16, 40, {512, 2048, 4608}, {616, 2216, 5032}, {638, 2238, 5054}},
      {24, 40, {768, 3072, 6912}, {872, 3240, 7336}, {894, 3262, 7358}},
      {32, 40, {1024, 4096, 9216}, {1128, 4264, 9640}, {1150, 4286, 9662}},
  };
  const int sizes[3] = {16, 32, 48};
  // Mask rows are 1 bit per pixel padded to 4 bytes; at 48 px that is ((48+31)/32)*4 = 8 bytes *
  // 48 rows = 384.
  const int maskRows[3] = {64, 128, 384};
  for (const Row& r : table)
    for (int i = 0; i < 3; ++i) {
      const int s = sizes[i];
      SCOPED_TRACE(std::to_string(r.bits) + " bits, " + std::to_string(s) + " px");
      // A 24-bit source written at each depth: for 16 bits the plain 5-5-5 form.
      auto icon = Icon::create(colourImage(s, s, PixelFormat::Pf24), mask8(s, s, 0));
      // Sizes depend on the requested depth, not on the source image's own 24-bit format.
      const BlockSizes bs = BitmapBlockSizes(icon->colour(), r.bits);
      EXPECT_EQ(bs.headerBlock, std::size_t(r.header));
      EXPECT_EQ(bs.rows, std::size_t(r.colour[i]));
      EXPECT_EQ(BitmapBlockSizes(icon->mask(), 1).rows, std::size_t(maskRows[i]));
      const auto file = IconFileBytes(*icon, r.bits);
      ASSERT_EQ(file.size(), std::size_t(r.file[i]));
      // Directory: 0, 1, 1; entry: width, height, 0, 0, planes 0, depth, block size, offset 22.
      EXPECT_EQ(u16At(file, 0), 0);
      EXPECT_EQ(u16At(file, 2), 1);
      EXPECT_EQ(u16At(file, 4), 1);
      EXPECT_EQ(file[6], s);
      EXPECT_EQ(file[7], s);
      EXPECT_EQ(file[8], 0);
      EXPECT_EQ(file[9], 0);
      EXPECT_EQ(u16At(file, 10), 0);
      EXPECT_EQ(u16At(file, 12), r.bits);
      EXPECT_EQ(u32At(file, 14), std::uint32_t(r.block[i]));
      EXPECT_EQ(u32At(file, 18), 22u);
      // Bitmap header: 40, w, 2h, planes 1, bits, compression 0, image size = colour rows only.
      EXPECT_EQ(u32At(file, 22), 40u);
      EXPECT_EQ(u32At(file, 26), std::uint32_t(s));
      EXPECT_EQ(u32At(file, 30), std::uint32_t(2 * s));
      EXPECT_EQ(u16At(file, 34), 1);
      EXPECT_EQ(u16At(file, 36), r.bits);
      EXPECT_EQ(u32At(file, 38), 0u);
      // Offset 42 is the header's image-size field, and it counts only the colour rows, not the
      // mask.
      EXPECT_EQ(u32At(file, 42), std::uint32_t(r.colour[i]));
      // Offsets 54 and 58 are header fields 32 and 36: colours used is 2^bits up to 8 bits,
      // otherwise 0, and colours important is always 0.
      EXPECT_EQ(u32At(file, 54), r.bits <= 8 ? (1u << r.bits) : 0u);
      EXPECT_EQ(u32At(file, 58), 0u);
    }
}

// An entry's width and height are single bytes, so 256 is stored as 0. The file is 22 + 40 +
// 256*256*4 colour bytes + 256 mask rows of 32 bytes.
TEST(IcoWriter, A256PixelImageStoresZeroInItsEntry) {
  auto icon = Icon::create(colourImage(256, 256, PixelFormat::Pf32), mask8(256, 256, 255));
  const auto file = IconFileBytes(*icon, 32);
  EXPECT_EQ(file[6], 0);
  EXPECT_EQ(file[7], 0);
  EXPECT_EQ(u32At(file, 26), 256u);
  EXPECT_EQ(u32At(file, 30), 512u);
  EXPECT_EQ(file.size(), 22u + 40 + 256 * 256 * 4 + 256 * 32);
}

// A 5-6-5 source adds three 4-byte channel masks at 62, 66 and 70 (12 bytes) and sets compression
// to 3, which pushes pixel data to offset 74.
TEST(IcoWriter, BothSixteenBitForms) {
  const int s = 16;
  auto own565 = Icon::create(colourImage(s, s, PixelFormat::Pf16), mask8(s, s, 0));
  const auto f565 = IconFileBytes(*own565, 16);
  ASSERT_EQ(f565.size(), 638u + 12);
  EXPECT_EQ(u32At(f565, 14), 616u + 12);
  EXPECT_EQ(u32At(f565, 22 + 16), 3u) << "compression: bit fields";
  EXPECT_EQ(u32At(f565, 62), 0xF800u);
  EXPECT_EQ(u32At(f565, 66), 0x07E0u);
  EXPECT_EQ(u32At(f565, 70), 0x001Fu);
  // The first colour row is the bottom row; its first pixel keeps the 5-6-5 word it had.
  const Bitmap& c = own565->colour();
  EXPECT_EQ(u16At(f565, 74), c.scanLine(s - 1)[0] | (c.scanLine(s - 1)[1] << 8));

  Bitmap px(1, 1, PixelFormat::Pf24);
  px.setPixel(0, 0, rgb(255, 0, 0));
  auto plain = Icon::create(px, mask8(1, 1, 0));
  // Without bit fields the pixel data starts right after the header at 62.
  const auto f555 = IconFileBytes(*plain, 16);
  EXPECT_EQ(u32At(f555, 22 + 16), 0u);
  EXPECT_EQ(u16At(f555, 62), 0x7C00) << "red in 5-5-5";

  // The bit-field form belongs to 16-bit writes only: a 5-6-5 image at 24 bits is plain.
  const auto as24 = IconFileBytes(*own565, 24);
  EXPECT_EQ(as24.size(), 894u);
  EXPECT_EQ(u32At(as24, 22 + 16), 0u);
}

// Worked stride at 24 bits, width 7: 168 + 31 = 199, / 32 = 6 words, * 4 = 24 bytes per row.
TEST(IcoWriter, RowStridesAtOddWidthsForEveryDepth) {
  for (int bits : {1, 4, 8, 16, 24, 32})
    for (int w : {1, 7, 9, 15, 33}) {
      auto icon = Icon::create(colourImage(w, 3, PixelFormat::Pf24), mask8(w, 3, 0));
      const auto block = IconImageBlock(*icon, bits);
      const std::size_t stride = ((std::size_t(bits) * w + 31) / 32) * 4;
      const std::size_t maskStride = ((std::size_t(w) + 31) / 32) * 4;
      const BlockSizes bs = BitmapBlockSizes(icon->colour(), bits);
      EXPECT_EQ(bs.rows, stride * 3) << bits << "/" << w;
      EXPECT_EQ(block.size(), bs.headerBlock + stride * 3 + maskStride * 3) << bits << "/" << w;
    }
  // The examples of the layout: a 20-pixel 1-bit row takes 4 bytes, a 5-pixel 24-bit row 16.
  EXPECT_EQ(BitmapBlockSizes(Bitmap(20, 1, PixelFormat::Pf1), 1).rows, 4u);
  EXPECT_EQ(BitmapBlockSizes(Bitmap(5, 1, PixelFormat::Pf24), 24).rows, 16u);
}

TEST(IcoWriter, ColourTablesKeepOwnPalettesAndMaskBitsComeFrom255) {
  // An 8-bit image with its own palette keeps palette and indices.
  Bitmap own(4, 1, PixelFormat::Pf8);
  // The test builds its own distinct palette so the written table can be told apart from a
  // standard one.
  std::vector<PaletteEntry> pal(256);
  for (int i = 0; i < 256; ++i) pal[i] = PaletteEntry{std::uint8_t(i), 1, 2, 0};
  own.setPalette(pal);
  for (int x = 0; x < 4; ++x) own.scanLine(0)[x] = std::uint8_t(10 + x);
  Bitmap m = mask8(4, 1, 0);
  m.scanLine(0)[0] = 255;
  m.scanLine(0)[1] = 254;
  auto icon = Icon::create(own, m);
  const auto block = IconImageBlock(*icon, 8);
  // 40-byte header + 256*4 table + one 4-byte index row + one 4-byte mask row.
  ASSERT_EQ(block.size(), 40u + 1024 + 4 + 4);
  EXPECT_EQ(block[40 + 4 * 200], 200);  // blue of entry 200
  EXPECT_EQ(block[40 + 4 * 200 + 1], 1);
  EXPECT_EQ(block[40 + 4 * 200 + 3], 0);
  EXPECT_EQ(block[1064], 10);
  EXPECT_EQ(block[1067], 13);
  // The mask row starts at 1068; pixel 0 (255) sets bit 7, while pixel 1 (254) leaves its bit
  // clear.
  EXPECT_EQ(block[1068], 0x80) << "only the 255 mask pixel is a transparent bit";

  // A 24-bit image written at 4 bits gets the 16 standard colours.
  Bitmap red(1, 1, PixelFormat::Pf24);
  red.setPixel(0, 0, rgb(250, 5, 5));
  const auto b4 = IconImageBlock(*Icon::create(red, mask8(1, 1, 0)), 4);
  EXPECT_EQ(b4[40 + 9 * 4 + 2], 255) << "entry 9 is red";
  // The 4-bit table holds 16 entries, so pixel data starts at 40 + 64 = 104, and its high nibble
  // is pixel 0.
  EXPECT_EQ(b4[104] >> 4, 9);
  // At 1 bit: black and white.
  const auto b1 = IconImageBlock(*Icon::create(red, mask8(1, 1, 0)), 1);
  // The 2-entry table occupies 40..47, so 44 is entry 1's first byte and 48 is the first pixel
  // row.
  EXPECT_EQ(b1[44], 255);
  EXPECT_EQ(b1[48] >> 7, 0);
}

TEST(IcoWriter, ThirtyTwoBitsKeepAlphaAndTheMask) {
  Bitmap c(2, 1, PixelFormat::Pf32);
  c.setPixel(0, 0, rgb(1, 2, 3));
  c.setAlpha(0, 0, 77);
  c.setAlpha(1, 0, 0);
  Bitmap m = mask8(2, 1, 0);
  m.scanLine(0)[1] = 255;
  const auto block = IconImageBlock(*Icon::create(c, m), 32);
  EXPECT_EQ(block[40], 3);
  EXPECT_EQ(block[43], 77);
  // The colour row covers 40..47 (2 pixels * 4 bytes); pixel 1's mask bit is bit 6 of byte 48.
  EXPECT_EQ(block[48], 0x40) << "AND row written too";
}

TEST(IcoWriter, WriteIconFileTakesDepthFromFormatAndReportsFailures) {
  TempDir dir;
  const std::string path = dir.file("zqtemp.ico");
  struct Case {
    PixelFormat f;
    int depth;
  };
  for (Case c : {Case{PixelFormat::Pf1, 1}, Case{PixelFormat::Pf4, 4}, Case{PixelFormat::Pf8, 8},
                 Case{PixelFormat::Pf16, 16}, Case{PixelFormat::Pf24, 24},
                 Case{PixelFormat::Pf32, 32}, Case{PixelFormat::Device, 24}}) {
    // Each format maps to its own depth, and Device falls back to 24.
    ASSERT_TRUE(WriteIconFile(colourImage(32, 32, c.f), mask8(32, 32, 0), path));
    auto bytes = readWholeFile(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(u16At(*bytes, 12), c.depth);
  }
  // A longer file is replaced completely.
  std::vector<std::uint8_t> big(100000, 0xEE);
  ASSERT_TRUE(writeFileAtomic(path, big));
  ASSERT_TRUE(WriteIconFile(colourImage(32, 32, PixelFormat::Pf8), mask8(32, 32, 0), path));
  // 2238 is the 8-bit, 32 px file size from the size table, so nothing of the 100000-byte file
  // remains.
  EXPECT_EQ(readWholeFile(path)->size(), 2238u);

  auto icon = Icon::create(colourImage(16, 16, PixelFormat::Pf24), mask8(16, 16, 0));
  // Depths outside 1, 4, 8, 16, 24 and 32 are refused.
  for (int bad : {0, 2, 15, 64}) EXPECT_FALSE(SaveIconHandle(*icon, path, bad)) << bad;
  EXPECT_FALSE(SaveIconHandle(*icon, "", 24));
  EXPECT_FALSE(SaveIconHandle(Icon(), path, 24));
  EXPECT_FALSE(SaveIconHandle(*icon, dir.file("missing/x.ico"), 24));
  // Every refused write above targeted this same path, so its size shows it was untouched.
  EXPECT_EQ(readWholeFile(path)->size(), 2238u) << "refused writes leave the previous file";
  EXPECT_TRUE(CIcon().empty());
}

TEST(IcoWriter, WrittenFilesLoadBackForDisplay) {
  TempDir dir;
  for (int depth : {1, 4, 8, 16, 24, 32}) {
    Bitmap c = colourImage(9, 5, PixelFormat::Pf24);
    Bitmap m = mask8(9, 5, 0);
    m.scanLine(2)[3] = 255;
    const std::string path = dir.file("d" + std::to_string(depth) + ".ico");
    ASSERT_TRUE(SaveIconHandle(*Icon::create(c, m), path, depth));
    auto icon = loadIconFile(path);
    ASSERT_TRUE(icon) << depth;
    EXPECT_EQ(icon->width(), 9);
    EXPECT_EQ(icon->height(), 5);
    EXPECT_EQ(icon->monochrome(), depth == 1);
    EXPECT_TRUE(icon->maskBit(3, 2)) << depth;
    EXPECT_FALSE(icon->maskBit(4, 2)) << depth;
    // Only 24 and 32 bits keep the source colours exactly, since lower depths go through a palette
    // or 16-bit packing.
    if (depth >= 24) {
      EXPECT_EQ(icon->colour().pixel(8, 4), c.pixel(8, 4));
    }
  }
  // A monochrome icon is written with its XOR half as 1-bit colour rows and reads back alike.
  auto mono = loadIconFile(dir.file("d1.ico"));
  const auto again = IconFileBytes(*mono, 1);
  // Rewriting a loaded monochrome icon at 1 bit reproduces the file byte for byte.
  EXPECT_EQ(again, *readWholeFile(dir.file("d1.ico")));
}

TEST(IcoWriter, IcotoolAcceptsAWrittenFile) {
  // The test is skipped when icotool is not on the PATH.
  if (std::system("command -v icotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "icotool missing";
  TempDir dir;
  const std::string path = dir.file("check.ico");
  ASSERT_TRUE(WriteIconFile(colourImage(48, 48, PixelFormat::Pf32), mask8(48, 48, 0), path));
  // The path is wrapped in single quotes for the shell, and stderr is merged so failures show up
  // in the message.
  const std::string cmd = "icotool -l '" + path + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0) << out;
  EXPECT_NE(out.find("--width=48 --height=48 --bit-depth=32"), std::string::npos) << out;
}

}  // namespace
}  // namespace quorlen
