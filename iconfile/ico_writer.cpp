#include "iconfile/ico_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/dib.h"
#include "platform/file_io.h"

namespace quorlen {
namespace {

constexpr std::size_t kDirectoryBytes = 6 + 16;

bool validDepth(int d) { return d == 1 || d == 4 || d == 8 || d == 16 || d == 24 || d == 32; }

// The colour image and the AND mask that an icon hands out, as GetIconInfo would: a monochrome
// icon's XOR half serves as a 1-bit colour image. A colour icon's own bitmaps are used in place.
struct IconParts {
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
  const int w = icon.width(), h = icon.height();
  p.ownMask = Bitmap(w, h, PixelFormat::Pf1);
  p.ownColour = Bitmap(w, h, PixelFormat::Pf1);
  const std::size_t bytes = p.ownMask.stride();
  for (int y = 0; y < h; ++y) {
    std::memcpy(p.ownMask.scanLine(y), icon.mask().scanLine(y), bytes);
    std::memcpy(p.ownColour.scanLine(y), icon.mask().scanLine(y + h), bytes);
  }
  p.colour = &p.ownColour;
  p.mask = &p.ownMask;
}

// Appends the image block of `icon` at `depth` to `out`: colour header block (height doubled),
// colour rows, AND rows. False, with `out` as it was, when refused.
bool appendImageBlock(const Icon& icon, int depth, std::vector<std::uint8_t>& out) {
  if (!validDepth(depth) || icon.empty()) return false;
  IconParts parts;
  partsOf(icon, parts);
  const BitmapHeader colourHeader = MakeBitmapHeader(*parts.colour, depth);
  const BlockSizes colourSizes = BitmapBlockSizes(colourHeader);
  const BlockSizes maskSizes = BitmapBlockSizes(*parts.mask, 1);
  const std::size_t at = out.size();
  out.resize(at + colourSizes.headerBlock + colourSizes.rows + maskSizes.rows);
  const std::span<std::uint8_t> all(out.data() + at, out.size() - at);
  if (!GetBitmapBits(*parts.colour, all.subspan(0, colourSizes.headerBlock),
                     all.subspan(colourSizes.headerBlock, colourSizes.rows), depth) ||
      !dibRowsInto(*parts.mask, 1, false, all.subspan(colourSizes.headerBlock + colourSizes.rows))) {
    out.resize(at);
    return false;
  }
  // The height field counts the colour rows and the AND rows together.
  putU32(all.data() + 8, std::uint32_t(colourHeader.height) * 2);
  return true;
}

}  // namespace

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

int iconDepthOf(const Bitmap& colour) {
  switch (colour.format()) {
    case PixelFormat::Pf1: return 1;
    case PixelFormat::Pf4: return 4;
    case PixelFormat::Pf8: return 8;
    case PixelFormat::Pf16: return 16;
    case PixelFormat::Pf32: return 32;
    default: return 24;
  }
}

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
  if (!validDepth(depth) || bitmap.empty()) return false;
  const BitmapHeader header = MakeBitmapHeader(bitmap, depth);
  const BlockSizes sizes = BitmapBlockSizes(header);
  if (headerBlock.size() != sizes.headerBlock || rows.size() != sizes.rows) return false;
  std::vector<PaletteEntry> table;
  if (!dibRowsInto(bitmap, depth, header.compression == 3, rows, &table)) return false;
  std::memset(headerBlock.data(), 0, headerBlock.size());
  header.writeTo(headerBlock.data());
  std::uint8_t* q = headerBlock.data() + 40;
  if (depth <= 8) {
    for (std::size_t i = 0; i < table.size() && 40 + 4 * (i + 1) <= headerBlock.size(); ++i, q += 4) {
      q[0] = table[i].b;
      q[1] = table[i].g;
      q[2] = table[i].r;
      q[3] = 0;
    }
  } else if (header.compression == 3) {
    putU32(q, 0xF800);
    putU32(q + 4, 0x07E0);
    putU32(q + 8, 0x001F);
  }
  return true;
}

std::vector<std::uint8_t> IconImageBlock(const Icon& icon, int depth) {
  std::vector<std::uint8_t> block;
  appendImageBlock(icon, depth, block);
  return block;
}

std::vector<std::uint8_t> IconFileBytes(const Icon& icon, int depth) {
  std::vector<std::uint8_t> out(kDirectoryBytes, 0);
  if (!appendImageBlock(icon, depth, out)) return {};
  putU16(&out[0], 0);
  putU16(&out[2], 1);
  putU16(&out[4], 1);
  std::uint8_t* e = &out[6];
  e[0] = std::uint8_t(icon.width() & 0xFF);
  e[1] = std::uint8_t(icon.height() & 0xFF);
  e[2] = 0;  // colour count
  e[3] = 0;  // reserved
  putU16(e + 4, 0);  // planes
  putU16(e + 6, std::uint16_t(depth));
  putU32(e + 8, std::uint32_t(out.size() - kDirectoryBytes));
  putU32(e + 12, std::uint32_t(kDirectoryBytes));
  return out;
}

bool SaveIconHandle(const Icon& icon, const std::string& path, int depth) {
  if (path.empty()) return false;
  const std::vector<std::uint8_t> bytes = IconFileBytes(icon, depth);
  if (bytes.empty()) return false;
  return writeFileAtomic(path, bytes);
}

bool WriteIconFile(const Bitmap& colour, const Bitmap& mask, const std::string& path) {
  const std::optional<Icon> icon = Icon::create(colour, mask);
  if (!icon) return false;
  const CIcon owner(*icon);
  return SaveIconHandle(owner.icon(), path, iconDepthOf(colour));
}

}  // namespace quorlen
