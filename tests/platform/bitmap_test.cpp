/*
 * These tests check that resizing keeps the overlapping pixels and clears new ones, at the six
 * depths from 1 to 32 bits. They also cover row strides, the size limits that make construction
 * and resizing throw length_error, and conversion between the 16, 24 and 32-bit formats. A refused
 * resize must leave the bitmap unchanged.
 */
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorlen {
namespace {

TEST(Bitmap, ResizeKeepsTheCommonAreaAndClearsNewPixelsAtEveryDepth) {
  for (PixelFormat f : {PixelFormat::Pf1, PixelFormat::Pf4, PixelFormat::Pf8, PixelFormat::Pf16,
                        PixelFormat::Pf24, PixelFormat::Pf32}) {
    Bitmap bm(9, 3, f);
    bm.fillBytes(0xFF);  // white pixels and set padding bits
    bm.setPixel(2, 1, rgb(0, 0, 0));
    // Growing to 33x4 and then shrinking to 3x2 checks both directions on the same bitmap.
    bm.setSize(33, 4);
    EXPECT_EQ(bm.pixel(8, 2), rgb(255, 255, 255)) << bitsOf(f);
    EXPECT_EQ(bm.pixel(2, 1), 0u) << bitsOf(f);
    EXPECT_EQ(bm.pixel(9, 0), 0u) << bitsOf(f) << ": a new column is black, not old padding";
    EXPECT_EQ(bm.pixel(0, 3), 0u) << bitsOf(f);
    bm.setSize(3, 2);
    EXPECT_EQ(bm.pixel(2, 1), 0u);
    EXPECT_EQ(bm.pixel(1, 1), rgb(255, 255, 255));
    // After shrinking, the stride must match the new width, not the old one.
    EXPECT_EQ(bm.stride(), rowStride(bitsOf(f), 3));
  }
}

TEST(Bitmap, LimitsAndStrides) {
  // Rows are padded to whole 4-byte words. 1 x 20 = 20 bits needs 4 bytes, 24 x 5 = 120 bits is 15
  // bytes and becomes 16, and 4 x 9 = 36 bits is 5 bytes and becomes 8.
  EXPECT_EQ(rowStride(1, 20), 4u);
  EXPECT_EQ(rowStride(24, 5), 16u);
  EXPECT_EQ(rowStride(4, 9), 8u);
  EXPECT_THROW(Bitmap(70000, 1, PixelFormat::Pf8), std::length_error);
  EXPECT_THROW(Bitmap(8000, 8000, PixelFormat::Pf8), std::length_error);
  Bitmap bm(4, 4, PixelFormat::Pf24);
  bm.setPixel(1, 1, rgb(1, 2, 3));
  EXPECT_THROW(bm.setSize(9000, 9000), std::length_error);
  EXPECT_EQ(bm.width(), 4) << "a refused resize leaves the bitmap as it was";
  EXPECT_EQ(bm.pixel(1, 1), rgb(1, 2, 3));
}

TEST(Bitmap, FormatChangesBetweenTrueColourDepths) {
  Bitmap bm(1, 1, PixelFormat::Pf32);
  bm.setPixel(0, 0, rgb(0xFF, 0x84, 0x08));
  bm.setAlpha(0, 0, 99);
  Bitmap b24 = bm;
  b24.setFormat(PixelFormat::Pf24);
  EXPECT_EQ(b24.pixel(0, 0), rgb(0xFF, 0x84, 0x08));
  b24.setFormat(PixelFormat::Pf32);
  EXPECT_EQ(b24.alpha(0, 0), 0) << "24 to 32 bits adds alpha 0";
  Bitmap b16 = bm;
  b16.setFormat(PixelFormat::Pf16);
  const unsigned word = b16.scanLine(0)[0] | (b16.scanLine(0)[1] << 8);
  // 16 bits hold 5-6-5: 0xFF >> 3 = 31 at bit 11, 0x84 >> 2 = 33 at bit 5, and 0x08 >> 3 = 1 at
  // bit 0.
  EXPECT_EQ(word, (0xFFu >> 3 << 11) | (0x84u >> 2 << 5) | (0x08u >> 3));
}

}  // namespace
}  // namespace quorlen
