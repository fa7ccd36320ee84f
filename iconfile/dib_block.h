#pragma once
// Icon images in DIB form: the 40-byte bitmap header of an image, its header block (header plus
// colour table or colour masks), its rows at a depth, and the whole image block of an icon
// (colour header block with the height doubled, colour rows, AND rows).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/bitmap.h"
#include "platform/icon.h"

namespace quorlen {

// The 40-byte bitmap header of an image block, field by field.
struct BitmapHeader {
  std::uint32_t size = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;  // 0 plain rows, 3 bit fields (16 bits, masks behind the header)
  std::uint32_t sizeImage = 0;    // bytes of the colour rows only
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  std::uint32_t clrUsed = 0;
  std::uint32_t clrImportant = 0;

  // The 40 little-endian bytes.
  void writeTo(std::uint8_t* out) const;
};

struct BlockSizes {
  std::size_t headerBlock = 0;  // header plus colour table or colour masks
  std::size_t rows = 0;         // the pixel rows (the header's image size)
};

// Depths an image block may have.
bool validIconDepth(int depth);

// Header of `bitmap` for depth `depth`. A 16-bit (5-6-5) bitmap written at 16 bits keeps its own
// bit-field form (compression 3); every other case starts from a plain header.
BitmapHeader MakeBitmapHeader(const Bitmap& bitmap, int depth);
BlockSizes BitmapBlockSizes(const BitmapHeader& header);
BlockSizes BitmapBlockSizes(const Bitmap& bitmap, int depth);
// Fills `headerBlock` (sized by BitmapBlockSizes) with the header, then the colour table (depths
// up to 8) or the three colour masks (bit-field form), and `rows` with the bottom-up rows at that
// depth. False when a buffer has the wrong size or the depth is not one of 1/4/8/16/24/32.
bool GetBitmapBits(const Bitmap& bitmap, std::span<std::uint8_t> headerBlock,
                   std::span<std::uint8_t> rows, int depth);

// The image block of `icon` at `depth` (colour header block with the height doubled, colour
// rows, AND rows); empty when the depth is not valid or the icon is empty. A monochrome icon's
// XOR rows serve as its 1-bit colour image.
std::vector<std::uint8_t> IconImageBlock(const Icon& icon, int depth);
// The same in two steps, for a block written in place: its size (0 when refused), then the
// block into exactly that many bytes (false when refused).
std::size_t IconImageBlockSize(const Icon& icon, int depth);
bool WriteIconImageBlock(const Icon& icon, int depth, std::span<std::uint8_t> block);

}  // namespace quorlen
