/*
 * Builds icon and cursor files in memory from DIB and PNG image blocks, then checks that
 * loadIconBytes picks the right image, decodes its colour and mask, and refuses damaged headers.
 * The helpers work in layers: solid fills a 24-bit bitmap with one colour, dibImage turns it into
 * an icon block with one transparent mask pixel, and pngImage encodes a 32-bit picture whose first
 * column has alpha 0. The offsets patched in RefusesDamagedFiles follow the ICO layout: a 6-byte
 * header, one 16-byte directory entry, and then the image, which starts at byte 22.
 */
#include "platform/icon_loader.h"

#include <gtest/gtest.h>

#include "iconfile/ico_writer.h"
#include "platform/byte_reader.h"
#include "platform/png_codec.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::icoFile;

Bitmap solid(int w, int h, Color c) {
  Bitmap bm(w, h, PixelFormat::Pf24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bm.setPixel(x, y, c);
  return bm;
}

Bytes dibImage(int s, int depth, Color c) {
  Bitmap mask(s, s, PixelFormat::Pf8);
  // Only mask pixel (0, 0) is pure white, so the loaded icon must have exactly one transparent bit
  // there, as the first test checks.
  mask.scanLine(0)[0] = 255;
  return IconImageBlock(*Icon::create(solid(s, s, c), mask), depth);
}

Bytes pngImage(int s) {
  Bitmap bm(s, s, PixelFormat::Pf32);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      bm.setPixel(x, y, rgb(10, 20, 30));
      // Column 0 gets alpha 0, which the loader must turn into set mask bits.
      bm.setAlpha(x, y, x == 0 ? 0 : 200);
    }
  return encodePngRgba(bm);
}

TEST(IconLoader, TakesTheFirstEntrysSizeAtItsBestDepth) {
  // The first entry is 16 pixels wide at 4 bits. Among the 16-pixel entries the 24-bit blue one
  // must win, while the larger 32-bit 32-pixel entry is passed over because its size differs.
  const Bytes file = icoFile({dibImage(16, 4, rgb(255, 0, 0)), dibImage(32, 32, rgb(0, 255, 0)),
                              dibImage(16, 24, rgb(0, 0, 255)), dibImage(16, 8, rgb(0, 0, 0))});
  auto icon = loadIconBytes(file);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 16);
  EXPECT_EQ(icon->colour().bits(), 24);
  EXPECT_EQ(icon->colour().pixel(5, 5), rgb(0, 0, 255));
  EXPECT_TRUE(icon->maskBit(0, 0));
  EXPECT_FALSE(icon->maskBit(1, 0));
}

TEST(IconLoader, ReadsPngBlocksCursorsAnd256Entries) {
  auto png = loadIconBytes(icoFile({pngImage(20)}));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->colour().bits(), 32);
  EXPECT_EQ(png->colour().alpha(3, 3), 200);
  EXPECT_TRUE(png->maskBit(0, 5)) << "alpha 0 is a transparent mask bit";
  EXPECT_FALSE(png->maskBit(1, 5));

  auto cur =
      loadIconBytes(icoFile({dibImage(32, 8, rgb(255, 255, 0))}, IconFileType::Cursor, {3, 5}));
  ASSERT_TRUE(cur);
  EXPECT_EQ(cur->colour().pixel(31, 31), rgb(255, 255, 0));

  // The side is 256, the largest size an ICO directory byte can describe.
  Bytes big = dibImage(256, 32, rgb(1, 2, 3));
  auto large = loadIconBytes(icoFile({big}));
  ASSERT_TRUE(large);
  EXPECT_EQ(large->width(), 256);
  EXPECT_EQ(large->height(), 256);
}

TEST(IconLoader, RefusesDamagedFiles) {
  const Bytes good = dibImage(16, 24, rgb(9, 9, 9));
  Bytes noImages = icoFile({good});
  // Byte 4 holds the image count.
  putU16(&noImages[4], 0);
  Bytes offsetPastEnd = icoFile({good});
  // Bytes 18 to 21 of the directory entry hold the image offset.
  putU32(&offsetPastEnd[18], 0xFFFFFFF0u);
  Bytes sizePastEnd = icoFile({good});
  // Bytes 14 to 17 hold the image's byte size.
  putU32(&sizePastEnd[14], 0x7FFFFFFFu);
  Bytes manyEntries = icoFile({good});
  putU16(&manyEntries[4], 0xFFFF);  // the directory claims more entries than the file holds
  Bytes hugeWidth = icoFile({good});
  // The width field of the 40-byte bitmap header sits 4 bytes into the image.
  putU32(&hugeWidth[22 + 4], 0x40000000u);
  Bytes negativeHeight = icoFile({good});
  putU32(&negativeHeight[22 + 8], std::uint32_t(-32));
  Bytes rowsCut = icoFile({good});
  // Keeps the header and 100 bytes of pixels, and sets the size to 140 so the directory agrees. A
  // 16 by 16 image at 24 bits needs 16 rows of 48 bytes, 768 in all, so the colour rows are cut
  // short.
  rowsCut.resize(22 + 40 + 100);
  putU32(&rowsCut[14], 140);
  Bytes badDepth = icoFile({good});
  // The bit-count field sits 14 bytes into the bitmap header.
  putU16(&badDepth[22 + 14], 7);
  Bytes junkPng = pngImage(8);
  junkPng.resize(junkPng.size() / 2);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"no images", noImages},
      {"offset past the end", offsetPastEnd},
      {"size past the end", sizePastEnd},
      {"huge width", hugeWidth},
      {"negative height", negativeHeight},
      {"colour rows cut", rowsCut},
      {"depth 7", badDepth},
      {"PNG cut in half", icoFile({junkPng})},
  };
  for (const auto& c : cases) EXPECT_FALSE(loadIconBytes(c.bytes)) << c.name;
  // Only the count is wrong here, and the one real entry still loads.
  EXPECT_TRUE(loadIconBytes(manyEntries)) << "entries beyond the file are ignored";
  EXPECT_FALSE(loadIconFile("/nonexistent/x.ico"));
}

}  // namespace
}  // namespace quorlen
