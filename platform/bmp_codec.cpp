#include "platform/bmp_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/dib.h"
#include "platform/file_io.h"

namespace quorlen {
namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// One channel of a bit-field pixel: position and width of its mask, scaled to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  void set(std::uint32_t m) {
    mask = m;
    if (!m) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  std::uint8_t get(std::uint32_t px) const {
    if (!mask) return 0;
    const std::uint64_t v = (px & mask) >> shift;
    return std::uint8_t((v * 255 + max / 2) / max);
  }
};

BmpResult fail(BmpError e) { return BmpResult{std::nullopt, e}; }

// Expands RLE4 / RLE8 data into one palette index per pixel (rows bottom-up as in the file).
// Runs and moves that leave the picture are clipped; unwritten pixels stay index 0.
bool decodeRle(std::span<const std::uint8_t> data, int w, int h, bool four,
               std::vector<std::uint8_t>& idx) {
  idx.assign(std::size_t(w) * std::size_t(h), 0);
  std::size_t i = 0;
  std::int64_t x = 0, y = 0;
  auto put = [&](std::uint8_t v) {
    if (x < w && y < h) idx[std::size_t(y) * w + std::size_t(x)] = v;
    ++x;
  };
  while (i + 1 < data.size()) {
    const std::uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k)
        put(four ? std::uint8_t((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) { x = 0; ++y; if (y >= h) return true; continue; }  // end of line
    if (value == 1) return true;                                        // end of bitmap
    if (value == 2) {                                                   // delta
      if (i + 2 > data.size()) return false;
      x += data[i];
      y += data[i + 1];
      i += 2;
      if (y >= h) return true;
      continue;
    }
    // Absolute run of `value` pixels, padded to a 16-bit boundary.
    const std::size_t bytes = four ? (std::size_t(value) + 1) / 2 : value;
    if (i + bytes > data.size()) return false;
    for (int k = 0; k < value; ++k) {
      const std::uint8_t b = data[i + (four ? std::size_t(k / 2) : std::size_t(k))];
      put(four ? std::uint8_t((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
    }
    i += bytes + (bytes & 1);
  }
  // Data that ends without an end-of-bitmap marker keeps what was decoded.
  return true;
}

}  // namespace

BmpResult readBmp(std::span<const std::uint8_t> bytes, std::int64_t maxPixels) {
  ByteReader rd(bytes);
  if (bytes.size() < 14 + 12) return fail(BmpError::Truncated);
  if (bytes[0] != 'B' || bytes[1] != 'M') return fail(BmpError::BadHeader);
  const std::uint32_t offBits = *rd.u32(10);
  const std::uint32_t hdr = *rd.u32(14);
  std::int64_t width = 0, height = 0;
  int bits = 0;
  std::uint32_t compression = kBiRgb, clrUsed = 0;
  std::uint64_t tablePos = 0;
  int entrySize = 4;
  Channel red, green, blue, alpha;
  bool hasMasks = false;

  if (hdr == 12) {
    width = *rd.u16(18);
    height = *rd.u16(20);
    bits = *rd.u16(24);
    tablePos = 14 + 12;
    entrySize = 3;
  } else if (hdr == 40 || hdr == 52 || hdr == 56 || hdr == 64 || hdr == 108 || hdr == 124) {
    if (!rd.has(14, hdr)) return fail(BmpError::Truncated);
    width = *rd.i32(18);
    height = *rd.i32(22);
    bits = *rd.u16(28);
    compression = *rd.u32(30);
    clrUsed = *rd.u32(46);
    tablePos = 14 + std::uint64_t(hdr);
    if (hdr == 64 && compression > kBiRle4) return fail(BmpError::Unsupported);  // OS/2 codes
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
      // The masks follow the 40 header bytes without a gap: inside a larger header (52 bytes
      // hold red, green and blue; 56 and more the alpha mask too), and whatever the header does
      // not hold follows it, before the colour table.
      const std::uint64_t masks = compression == kBiAlphaBitfields || hdr >= 56 ? 4 : 3;
      const std::uint64_t at = 14 + 40;
      if (!rd.has(at, 4 * masks)) return fail(BmpError::Truncated);
      tablePos = std::max(tablePos, at + 4 * masks);
      red.set(*rd.u32(at));
      green.set(*rd.u32(at + 4));
      blue.set(*rd.u32(at + 8));
      if (masks == 4) alpha.set(*rd.u32(at + 12));
      hasMasks = true;
    }
  } else {
    return fail(BmpError::BadHeader);
  }

  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) return fail(BmpError::BadHeader);
  if (width > kMaxBitmapSide || height > kMaxBitmapSide || width * height > std::min(maxPixels, kMaxBitmapPixels))
    return fail(BmpError::TooLarge);
  const int w = int(width), h = int(height);

  switch (bits) {
    case 1: case 4: case 8: case 24:
      if (compression != kBiRgb && !(bits == 8 && compression == kBiRle8) &&
          !(bits == 4 && compression == kBiRle4))
        return fail(BmpError::Unsupported);
      break;
    case 16: case 32:
      if (compression != kBiRgb && !hasMasks) return fail(BmpError::Unsupported);
      break;
    default:
      return fail(BmpError::Unsupported);
  }
  if (topDown && compression != kBiRgb && !hasMasks) return fail(BmpError::BadHeader);

  std::vector<PaletteEntry> palette;
  if (bits <= 8) {
    std::uint64_t n = clrUsed ? clrUsed : (1u << bits);
    if (n > (1u << bits)) n = 1u << bits;
    if (!rd.has(tablePos, n * std::uint64_t(entrySize))) return fail(BmpError::Truncated);
    palette.resize(std::size_t(n));
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint64_t at = tablePos + k * std::uint64_t(entrySize);
      palette[k] = PaletteEntry{bytes[at], bytes[at + 1], bytes[at + 2], 0};
    }
  }
  const std::uint64_t dataPos = offBits;
  if (dataPos < tablePos || dataPos > bytes.size()) return fail(BmpError::BadHeader);
  const auto data = bytes.subspan(std::size_t(dataPos));

  BmpResult res;
  if (compression == kBiRle8 || compression == kBiRle4) {
    std::vector<std::uint8_t> idx;
    if (!decodeRle(data, w, h, compression == kBiRle4, idx)) return fail(BmpError::BadData);
    Bitmap bm(w, h, formatForBits(bits));
    bm.setPalette(palette);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* src = idx.data() + std::size_t(h - 1 - y) * w;
      std::uint8_t* row = bm.scanLine(y);
      if (bits == 8) {
        std::memcpy(row, src, std::size_t(w));
        continue;
      }
      for (int x = 0; x + 1 < w; x += 2)
        row[x >> 1] = std::uint8_t(((src[x] & 0xF) << 4) | (src[x + 1] & 0xF));
      if (w & 1) row[w >> 1] = std::uint8_t((src[w - 1] & 0xF) << 4);
    }
    res.bitmap = std::move(bm);
    return res;
  }

  const std::size_t stride = rowStride(bits, w);
  if (std::uint64_t(stride) * std::uint64_t(h) > data.size()) return fail(BmpError::Truncated);
  auto fileRow = [&](int y) {  // row y counted from the top
    const int k = topDown ? y : h - 1 - y;
    return data.data() + std::size_t(k) * stride;
  };

  if (bits <= 8 || bits == 24 || (bits == 32 && !hasMasks)) {
    Bitmap bm(w, h, formatForBits(bits));
    if (bits <= 8) bm.setPalette(palette);
    for (int y = 0; y < h; ++y) std::memcpy(bm.scanLine(y), fileRow(y), stride);
    res.bitmap = std::move(bm);
    return res;
  }
  if (bits == 16 && !hasMasks) {
    red.set(0x7C00);
    green.set(0x03E0);
    blue.set(0x001F);
  }
  const PixelFormat outFormat = bits == 16 ? PixelFormat::Pf16 : PixelFormat::Pf32;
  Bitmap bm(w, h, outFormat);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = fileRow(y);
    std::uint8_t* row = bm.scanLine(y);
    for (int x = 0; x < w; ++x) {
      std::uint32_t px;
      if (bits == 16) px = std::uint32_t(src[x * 2]) | (std::uint32_t(src[x * 2 + 1]) << 8);
      else px = std::uint32_t(src[x * 4]) | (std::uint32_t(src[x * 4 + 1]) << 8) |
                (std::uint32_t(src[x * 4 + 2]) << 16) | (std::uint32_t(src[x * 4 + 3]) << 24);
      const std::uint8_t r = red.get(px), g = green.get(px), b = blue.get(px);
      if (bits == 16) {
        const unsigned v = (unsigned(b) >> 3) | ((unsigned(g) >> 2) << 5) | ((unsigned(r) >> 3) << 11);
        row[x * 2] = std::uint8_t(v & 0xFF);
        row[x * 2 + 1] = std::uint8_t(v >> 8);
      } else {
        std::uint8_t* p = row + std::size_t(x) * 4;
        p[0] = b; p[1] = g; p[2] = r; p[3] = alpha.get(px);
      }
    }
  }
  res.bitmap = std::move(bm);
  return res;
}

BmpResult readBmpFile(const std::string& path) {
  auto bytes = readWholeFile(path);
  if (!bytes) return fail(BmpError::CannotOpen);
  return readBmp(*bytes);
}

std::vector<std::uint8_t> encodeBmp(const Bitmap& bitmap) {
  if (bitmap.empty() || bitmap.format() == PixelFormat::None) return {};
  const int bits = bitmap.bits();
  const DibRows dib = dibRows(bitmap, bits, /*rgb565=*/true);
  const bool masks = bits == 16;
  const std::size_t headerBlock = 40 + (masks ? 12 : 0) + dib.colourTable.size() * 4;
  const std::size_t offBits = 14 + headerBlock;
  std::vector<std::uint8_t> out(offBits + dib.rows.size(), 0);
  std::uint8_t* p = out.data();
  p[0] = 'B';
  p[1] = 'M';
  putU32(p + 2, std::uint32_t(out.size()));
  putU32(p + 10, std::uint32_t(offBits));
  std::uint8_t* h = p + 14;
  putU32(h, 40);
  putU32(h + 4, std::uint32_t(bitmap.width()));
  putU32(h + 8, std::uint32_t(bitmap.height()));
  putU16(h + 12, 1);
  putU16(h + 14, std::uint16_t(bits));
  putU32(h + 16, masks ? kBiBitfields : kBiRgb);
  putU32(h + 20, std::uint32_t(dib.rows.size()));
  putU32(h + 32, std::uint32_t(dib.colourTable.size()));
  std::uint8_t* q = h + 40;
  if (masks) {
    putU32(q, 0xF800);
    putU32(q + 4, 0x07E0);
    putU32(q + 8, 0x001F);
    q += 12;
  }
  for (const auto& e : dib.colourTable) {
    q[0] = e.b; q[1] = e.g; q[2] = e.r; q[3] = 0;
    q += 4;
  }
  std::memcpy(q, dib.rows.data(), dib.rows.size());
  return out;
}

bool writeBmpFile(const Bitmap& bitmap, const std::string& path) {
  const auto bytes = encodeBmp(bitmap);
  if (bytes.empty()) return false;
  return writeFileAtomic(path, bytes);
}

}  // namespace quorlen
