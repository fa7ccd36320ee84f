#include "platform/icon_loader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/bmp_codec.h"
#include "platform/byte_reader.h"
#include "platform/file_io.h"
#include "platform/png_codec.h"

namespace quorlen {
namespace {

struct Entry {
  int width = 0, height = 0;  // from the directory (0 read as 256)
  int depth = 0;
  std::uint32_t size = 0, offset = 0;
};

// Depth of an image block from its own header (a PNG block counts as 32 bits).
int blockDepth(const ByteReader& rd, std::uint32_t offset, std::uint32_t size) {
  auto block = rd.slice(offset, size);
  if (!block) return 0;
  if (isPngSignature(*block)) return 32;
  ByteReader b(*block);
  auto hdr = b.u32(0);
  if (!hdr) return 0;
  auto bits = *hdr == 12 ? b.u16(10) : b.u16(14);
  return bits ? int(*bits) : 0;
}

Bitmap maskFromAlpha(const Bitmap& rgba) {
  Bitmap m(rgba.width(), rgba.height(), PixelFormat::Pf8);
  for (int y = 0; y < rgba.height(); ++y)
    for (int x = 0; x < rgba.width(); ++x) m.scanLine(y)[x] = rgba.alpha(x, y) == 0 ? 255 : 0;
  return m;
}

}  // namespace

std::optional<Icon> decodeIconImage(std::span<const std::uint8_t> block) {
  if (isPngSignature(block)) {
    auto png = decodePng(block);
    if (!png) return std::nullopt;
    return Icon::create(png->rgba, maskFromAlpha(png->rgba));
  }
  ByteReader rd(block);
  auto hdr = rd.u32(0);
  if (!hdr || *hdr < 40 || *hdr > 124 || !rd.has(0, *hdr)) return std::nullopt;
  const std::int32_t width = *rd.i32(4), fullHeight = *rd.i32(8);
  const int bits = *rd.u16(14);
  const std::uint32_t compression = *rd.u32(16), clrUsed = *rd.u32(32);
  if (width <= 0 || fullHeight <= 1 || width > kMaxBitmapSide) return std::nullopt;
  const int height = fullHeight / 2;
  if (std::int64_t(width) * height > kMaxBitmapPixels) return std::nullopt;

  // Where the colour rows start: header, masks behind a 40-byte header, colour table.
  std::uint64_t tableBytes = 0;
  if (bits <= 8) {
    const std::uint64_t full = std::uint64_t(1) << std::min(bits, 8);
    tableBytes = 4 * ((clrUsed && clrUsed < full) ? clrUsed : full);
  }
  std::uint64_t colourPos = *hdr + tableBytes;
  if (*hdr == 40 && compression == 3) colourPos += 12;
  if (*hdr == 40 && compression == 6) colourPos += 16;
  const std::uint64_t colourBytes = std::uint64_t(rowStride(bits, width)) * std::uint64_t(height);
  if (bits == 0 || !rd.has(colourPos, colourBytes)) return std::nullopt;

  // The colour part is read as a BMP of the image's own height.
  std::vector<std::uint8_t> bmp(14 + std::size_t(colourPos + colourBytes));
  bmp[0] = 'B';
  bmp[1] = 'M';
  putU32(&bmp[2], std::uint32_t(bmp.size()));
  putU32(&bmp[10], std::uint32_t(14 + colourPos));
  std::memcpy(&bmp[14], block.data(), std::size_t(colourPos + colourBytes));
  putU32(&bmp[14 + 8], std::uint32_t(height));
  BmpResult colour = readBmp(bmp);
  if (!colour.bitmap) return std::nullopt;

  // AND rows follow; an image block without them is drawn opaque.
  const std::size_t maskStride = rowStride(1, width);
  const std::uint64_t maskPos = colourPos + colourBytes;
  const bool hasMask = rd.has(maskPos, std::uint64_t(maskStride) * std::uint64_t(height));
  Bitmap andBits(width, height, PixelFormat::Pf1);
  if (hasMask)
    for (int y = 0; y < height; ++y)
      std::memcpy(andBits.scanLine(y),
                  block.data() + maskPos + std::size_t(height - 1 - y) * maskStride, maskStride);

  if (bits == 1) {
    // A 1-bit image becomes a monochrome icon: AND rows above, XOR rows (white = 1) below.
    Bitmap mono(width, height * 2, PixelFormat::Pf1);
    for (int y = 0; y < height; ++y) {
      std::memcpy(mono.scanLine(y), andBits.scanLine(y), maskStride);
      for (int x = 0; x < width; ++x)
        if (colour.bitmap->pixel(x, y) == rgb(255, 255, 255))
          mono.setPixel(x, height + y, rgb(255, 255, 255));
    }
    return Icon::create(Bitmap(), mono);
  }
  return Icon::create(*colour.bitmap, andBits);
}

std::optional<Icon> loadIconBytes(std::span<const std::uint8_t> bytes) {
  ByteReader rd(bytes);
  auto count = rd.u16(4);
  if (!count || *count == 0) return std::nullopt;
  // Scan the directory into a checked index first; entries that do not fit the file end it.
  std::vector<Entry> entries;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::uint64_t at = 6 + 16 * std::uint64_t(i);
    if (!rd.has(at, 16)) break;
    Entry e;
    e.width = *rd.u8(at) ? *rd.u8(at) : 256;
    e.height = *rd.u8(at + 1) ? *rd.u8(at + 1) : 256;
    e.size = *rd.u32(at + 8);
    e.offset = *rd.u32(at + 12);
    if (!rd.has(e.offset, e.size) || e.size == 0) {
      if (i == 0) return std::nullopt;
      continue;
    }
    e.depth = *rd.u16(at + 6);
    const int own = blockDepth(rd, e.offset, e.size);
    if (own) e.depth = own;
    entries.push_back(e);
  }
  if (entries.empty()) return std::nullopt;
  // The first entry's size at the greatest depth offered for it (the first of equals).
  const Entry* best = &entries.front();
  for (const Entry& e : entries)
    if (e.width == best->width && e.height == best->height && e.depth > best->depth) best = &e;
  return decodeIconImage(*rd.slice(best->offset, best->size));
}

std::optional<Icon> loadIconFile(const std::string& path) {
  auto bytes = readWholeFile(path);
  if (!bytes) return std::nullopt;
  return loadIconBytes(*bytes);
}

}  // namespace quorlen
