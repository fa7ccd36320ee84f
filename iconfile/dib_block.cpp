/*
 * Builds DIB image blocks for icons. MakeBitmapHeader fills the 40-byte header for a bitmap at a
 * depth, and BitmapBlockSizes derives the header-block and row byte counts from it. GetBitmapBits
 * fills buffers of exactly those sizes through dibRowsInto. For a whole icon, partsOf picks the
 * colour and AND bitmaps. IconImageBlockSize and WriteIconImageBlock must agree on the same sizes,
 * and the header's height is doubled after writing. IconImageBlock chains these two calls.
 */
#include "iconfile/dib_block.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/dib.h"
#include "platform/pixel_format.h"

namespace quorlen {
namespace {

// The colour image and the AND mask that an icon hands out, as GetIconInfo would: a monochrome
// icon's XOR half serves as a 1-bit colour image. A colour icon's own bitmaps are used in place.
struct IconParts {
  // These point either into the icon or into ownColour and ownMask of this same struct, so the
  // struct must not be copied or outlive the icon.
  const Bitmap* colour = nullptr;
  const Bitmap* mask = nullptr;
  Bitmap ownColour, ownMask;
};

void partsOf(const Icon& icon, IconParts& p) {
  if (!icon.monochrome()) {
    p.colour = &icon.colour();
    p.mask = &icon.mask();
    return;
  }
  // A monochrome icon's mask bitmap holds 2h rows: the AND rows first, then the XOR rows, which
  // are copied from row y + h as the 1-bit colour image.
  const int w = icon.width(), h = icon.height();
  p.ownMask = Bitmap(w, h, PixelFormat::Pf1);
  p.ownColour = Bitmap(w, h, PixelFormat::Pf1);
  // Both new bitmaps are 1-bit at width w, so one stride serves both copies and the source rows.
  const std::size_t bytes = p.ownMask.stride();
  for (int y = 0; y < h; ++y) {
    std::memcpy(p.ownMask.scanLine(y), icon.mask().scanLine(y), bytes);
    std::memcpy(p.ownColour.scanLine(y), icon.mask().scanLine(y + h), bytes);
  }
  p.colour = &p.ownColour;
  p.mask = &p.ownMask;
}

}  // namespace

bool validIconDepth(int d) { return d == 1 || d == 4 || d == 8 || d == 16 || d == 24 || d == 32; }

void BitmapHeader::writeTo(std::uint8_t* out) const {
  putU32(out, size);
  putU32(out + 4, std::uint32_t(width));
  putU32(out + 8, std::uint32_t(height));
  putU16(out + 12, planes);
  putU16(out + 14, bitCount);
  putU32(out + 16, compression);
  putU32(out + 20, sizeImage);
  putU32(out + 24, std::uint32_t(xPelsPerMeter));
  putU32(out + 28, std::uint32_t(yPelsPerMeter));
  putU32(out + 32, clrUsed);
  putU32(out + 36, clrImportant);
}

// Example: a 32x32 bitmap at 4 bits gets clrUsed 16 and sizeImage 16 * 32 = 512, a 4-bit row of 32
// pixels rounding up to 16 bytes.
BitmapHeader MakeBitmapHeader(const Bitmap& bitmap, int depth) {
  BitmapHeader h;
  h.width = bitmap.width();
  h.height = bitmap.height();
  h.bitCount = std::uint16_t(depth);
  // A 5-6-5 bitmap carries a bit-field header of its own, kept when it is written at 16 bits.
  if (bitmap.format() == PixelFormat::Pf16 && depth == 16) h.compression = 3;
  if (depth > 0 && depth <= 8) h.clrUsed = 1u << depth;
  h.planes = 1;
  if (h.clrImportant > h.clrUsed) h.clrImportant = h.clrUsed;
  h.sizeImage = std::uint32_t(rowStride(depth, h.width) * std::size_t(std::max(0, h.height)));
  return h;
}

BlockSizes BitmapBlockSizes(const BitmapHeader& header) {
  BlockSizes s;
  s.headerBlock = 40;
  // A palette depth uses clrUsed entries, or the full 2^bitCount when clrUsed is 0. Bit-field form
  // at 16 bits adds three 4-byte masks. Example: 4 bits with 16 colours gives 40 + 64 = 104 bytes.
  if (header.bitCount <= 8)
    s.headerBlock += 4 * std::size_t(header.clrUsed ? header.clrUsed : (1u << header.bitCount));
  else if (header.compression & 3)
    s.headerBlock += 12;
  s.rows = header.sizeImage;
  return s;
}

BlockSizes BitmapBlockSizes(const Bitmap& bitmap, int depth) {
  return BitmapBlockSizes(MakeBitmapHeader(bitmap, depth));
}

bool GetBitmapBits(const Bitmap& bitmap, std::span<std::uint8_t> headerBlock,
                   std::span<std::uint8_t> rows, int depth) {
  if (!validIconDepth(depth) || bitmap.empty()) return false;
  const BitmapHeader header = MakeBitmapHeader(bitmap, depth);
  const BlockSizes sizes = BitmapBlockSizes(header);
  // Buffers must match the sizes exactly, so callers size them with BitmapBlockSizes for the same
  // bitmap and depth.
  if (headerBlock.size() != sizes.headerBlock || rows.size() != sizes.rows) return false;
  std::vector<PaletteEntry> table;
  if (!dibRowsInto(bitmap, depth, header.compression == 3, rows, &table)) return false;
  // Zeroing first leaves any palette slots that the table does not fill, and the reserved bytes,
  // at 0.
  std::memset(headerBlock.data(), 0, headerBlock.size());
  header.writeTo(headerBlock.data());
  std::uint8_t* q = headerBlock.data() + 40;
  if (depth <= 8) {
    // Palette entries are written as blue, green, red, 0, and stop at whichever ends first, the
    // table or the header block.
    for (std::size_t i = 0; i < table.size() && 40 + 4 * (i + 1) <= headerBlock.size();
         ++i, q += 4) {
      q[0] = table[i].b;
      q[1] = table[i].g;
      q[2] = table[i].r;
      q[3] = 0;
    }
  } else if (header.compression == 3) {
    for (std::uint32_t m : kRgb565Masks) {
      putU32(q, m);
      q += 4;
    }
  }
  return true;
}

std::size_t IconImageBlockSize(const Icon& icon, int depth) {
  if (!validIconDepth(depth) || icon.empty()) return 0;
  IconParts parts;
  partsOf(icon, parts);
  const BlockSizes colour = BitmapBlockSizes(*parts.colour, depth);
  return colour.headerBlock + colour.rows + BitmapBlockSizes(*parts.mask, 1).rows;
}

bool WriteIconImageBlock(const Icon& icon, int depth, std::span<std::uint8_t> block) {
  if (!validIconDepth(depth) || icon.empty()) return false;
  IconParts parts;
  partsOf(icon, parts);
  const BitmapHeader colourHeader = MakeBitmapHeader(*parts.colour, depth);
  const BlockSizes colourSizes = BitmapBlockSizes(colourHeader);
  const BlockSizes maskSizes = BitmapBlockSizes(*parts.mask, 1);
  // Example: a 32x32 icon at 4 bits needs 104 + 512 + 128 = 744 bytes, the 1-bit AND rows taking 4
  // bytes each.
  if (block.size() != colourSizes.headerBlock + colourSizes.rows + maskSizes.rows) return false;
  if (!GetBitmapBits(*parts.colour, block.subspan(0, colourSizes.headerBlock),
                     block.subspan(colourSizes.headerBlock, colourSizes.rows), depth) ||
      !dibRowsInto(*parts.mask, 1, false,
                   block.subspan(colourSizes.headerBlock + colourSizes.rows)))
    return false;
  // The height field counts the colour rows and the AND rows together.
  putU32(block.data() + 8, std::uint32_t(colourHeader.height) * 2);
  return true;
}

std::vector<std::uint8_t> IconImageBlock(const Icon& icon, int depth) {
  std::vector<std::uint8_t> block(IconImageBlockSize(icon, depth));
  // Both a refused size (0) and a failed write give an empty vector, so callers test only for
  // empty.
  if (block.empty() || !WriteIconImageBlock(icon, depth, block)) return {};
  return block;
}

}  // namespace quorlen
