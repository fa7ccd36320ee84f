#include "platform/bmp_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/byte_reader.h"
#include "platform/dib.h"
#include "platform/file_io.h"
#include "platform/pixel_format.h"

namespace quorlen {
namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3,
                        kBiAlphaBitfields = 6;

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
    if (value == 0) {
      x = 0;
      ++y;
      if (y >= h) return true;
      continue;
    }                             // end of line
    if (value == 1) return true;  // end of bitmap
    if (value == 2) {             // delta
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

// What the header says about the pixel data, checked against the file's size.
struct Layout {
  int w = 0, h = 0, bits = 0;
  bool topDown = false, hasMasks = false;
  std::uint32_t compression = kBiRgb;
  Channel red, green, blue, alpha;
  std::vector<PaletteEntry> palette;
  std::uint64_t dataPos = 0;
  std::size_t stride = 0;   // bytes of one uncompressed file row
  std::int64_t pixels = 0;  // width x height, known before the size limits are checked
  bool rle() const { return compression == kBiRle8 || compression == kBiRle4; }
  // The bitmap format rows are decoded into.
  PixelFormat format() const {
    if (bits <= 8 || bits == 24) return formatForBits(bits);
    return bits == 16 ? PixelFormat::Pf16 : PixelFormat::Pf32;
  }
};

// Reads the header and the colour table from `head` (the file's first bytes; the whole file for
// an in-memory read) of a file of `fileSize` bytes. Pictures over `pixelLimit` are refused.
BmpError parseLayout(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                     std::int64_t pixelLimit, Layout& L) {
  ByteReader rd(head);
  if (head.size() < 14 + 12) return BmpError::Truncated;
  if (head[0] != 'B' || head[1] != 'M') return BmpError::BadHeader;
  const std::uint32_t offBits = *rd.u32(10);
  const std::uint32_t hdr = *rd.u32(14);
  std::int64_t width = 0, height = 0;
  std::uint32_t clrUsed = 0;
  std::uint64_t tablePos = 0;
  int entrySize = 4;

  if (hdr == 12) {
    width = *rd.u16(18);
    height = *rd.u16(20);
    L.bits = *rd.u16(24);
    tablePos = 14 + 12;
    entrySize = 3;
  } else if (hdr == 40 || hdr == 52 || hdr == 56 || hdr == 64 || hdr == 108 || hdr == 124) {
    if (!rd.has(14, hdr)) return BmpError::Truncated;
    width = *rd.i32(18);
    height = *rd.i32(22);
    L.bits = *rd.u16(28);
    L.compression = *rd.u32(30);
    clrUsed = *rd.u32(46);
    tablePos = 14 + std::uint64_t(hdr);
    if (hdr == 64 && L.compression > kBiRle4) return BmpError::Unsupported;  // OS/2 codes
    if (L.compression == kBiBitfields || L.compression == kBiAlphaBitfields) {
      // The masks follow the 40 header bytes without a gap: inside a larger header (52 bytes
      // hold red, green and blue; 56 and more the alpha mask too), and whatever the header does
      // not hold follows it, before the colour table.
      const std::uint64_t masks = L.compression == kBiAlphaBitfields || hdr >= 56 ? 4 : 3;
      const std::uint64_t at = 14 + 40;
      if (!rd.has(at, 4 * masks)) return BmpError::Truncated;
      tablePos = std::max(tablePos, at + 4 * masks);
      L.red.set(*rd.u32(at));
      L.green.set(*rd.u32(at + 4));
      L.blue.set(*rd.u32(at + 8));
      if (masks == 4) L.alpha.set(*rd.u32(at + 12));
      L.hasMasks = true;
    }
  } else {
    return BmpError::BadHeader;
  }

  L.topDown = height < 0;
  if (L.topDown) height = -height;
  if (width <= 0 || height <= 0) return BmpError::BadHeader;
  L.pixels = width * height;
  if (width > kMaxBitmapSide || height > kMaxBitmapSide || width * height > pixelLimit)
    return BmpError::TooLarge;
  L.w = int(width);
  L.h = int(height);
  const int bits = L.bits;

  switch (bits) {
    case 1:
    case 4:
    case 8:
    case 24:
      if (L.compression != kBiRgb && !(bits == 8 && L.compression == kBiRle8) &&
          !(bits == 4 && L.compression == kBiRle4))
        return BmpError::Unsupported;
      break;
    case 16:
    case 32:
      if (L.compression != kBiRgb && !L.hasMasks) return BmpError::Unsupported;
      break;
    default: return BmpError::Unsupported;
  }
  if (L.topDown && L.compression != kBiRgb && !L.hasMasks) return BmpError::BadHeader;

  if (bits <= 8) {
    std::uint64_t n = clrUsed ? clrUsed : (1u << bits);
    if (n > (1u << bits)) n = 1u << bits;
    if (!rd.has(tablePos, n * std::uint64_t(entrySize))) return BmpError::Truncated;
    L.palette.resize(std::size_t(n));
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint64_t at = tablePos + k * std::uint64_t(entrySize);
      L.palette[k] = PaletteEntry{head[at], head[at + 1], head[at + 2], 0};
    }
  }
  L.dataPos = offBits;
  if (L.dataPos < tablePos || L.dataPos > fileSize) return BmpError::BadHeader;
  if (bits == 16 && !L.hasMasks) {
    L.red.set(kRgb555Masks[0]);
    L.green.set(kRgb555Masks[1]);
    L.blue.set(kRgb555Masks[2]);
  }
  L.stride = rowStride(bits, L.w);
  if (!L.rle() && std::uint64_t(L.stride) * std::uint64_t(L.h) > fileSize - L.dataPos)
    return BmpError::Truncated;
  return BmpError::None;
}

// One uncompressed file row into one row of a bitmap of L.format().
void decodeRow(const Layout& L, const std::uint8_t* src, std::uint8_t* row) {
  const int bits = L.bits, w = L.w;
  if (bits <= 8 || bits == 24 || (bits == 32 && !L.hasMasks)) {
    std::memcpy(row, src, L.stride);
    return;
  }
  for (int x = 0; x < w; ++x) {
    std::uint32_t px;
    if (bits == 16)
      px = loadWord(src + std::size_t(x) * 2);
    else
      px = std::uint32_t(src[x * 4]) | (std::uint32_t(src[x * 4 + 1]) << 8) |
           (std::uint32_t(src[x * 4 + 2]) << 16) | (std::uint32_t(src[x * 4 + 3]) << 24);
    const std::uint8_t r = L.red.get(px), g = L.green.get(px), b = L.blue.get(px);
    if (bits == 16) {
      storeWord(row + std::size_t(x) * 2, pack565(b, g, r));
    } else {
      std::uint8_t* p = row + std::size_t(x) * 4;
      p[0] = b;
      p[1] = g;
      p[2] = r;
      p[3] = L.alpha.get(px);
    }
  }
}

// The run-length picture of a parsed file whose bytes are all in memory.
BmpResult decodeRlePicture(const Layout& L, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> idx;
  if (!decodeRle(bytes.subspan(std::size_t(L.dataPos)), L.w, L.h, L.compression == kBiRle4, idx))
    return fail(BmpError::BadData);
  const int w = L.w, h = L.h;
  Bitmap bm(w, h, L.format());
  bm.setPalette(L.palette);
  for (int y = 0; y < h; ++y) {
    packIndices(L.bits, idx.data() + std::size_t(h - 1 - y) * w, w, bm.scanLine(y));
  }
  BmpResult res;
  res.bitmap = std::move(bm);
  return res;
}

}  // namespace

BmpResult readBmp(std::span<const std::uint8_t> bytes, std::int64_t maxPixels) {
  Layout L;
  if (BmpError e = parseLayout(bytes, bytes.size(), std::min(maxPixels, kMaxBitmapPixels), L);
      e != BmpError::None)
    return fail(e);
  if (L.rle()) return decodeRlePicture(L, bytes);
  Bitmap bm(L.w, L.h, L.format());
  if (L.bits <= 8) bm.setPalette(L.palette);
  const std::uint8_t* data = bytes.data() + L.dataPos;
  for (int y = 0; y < L.h; ++y) {
    const int k = L.topDown ? y : L.h - 1 - y;  // file row of bitmap row y
    decodeRow(L, data + std::size_t(k) * L.stride, bm.scanLine(y));
  }
  BmpResult res;
  res.bitmap = std::move(bm);
  return res;
}

BmpError streamBmpFile(const std::string& path, RowSink& sink, std::int64_t maxPixels,
                       std::int64_t* pixels) {
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
  if (!in || ec || !std::filesystem::is_regular_file(path, ec)) return BmpError::CannotOpen;
  // The header and colour table lie in the first bytes (at most 14 + 124 + 16 + 1024).
  std::vector<std::uint8_t> head(std::size_t(std::min<std::uintmax_t>(fileSize, 4096)));
  if (!in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size())))
    return BmpError::CannotOpen;
  Layout L;
  const BmpError e = parseLayout(head, fileSize, maxPixels, L);
  if (pixels) *pixels = L.pixels;
  if (e != BmpError::None) return e;

  if (L.rle()) {
    // Run-length data may move anywhere in the picture: those files are read whole, under the
    // limit of a whole picture.
    if (std::int64_t(L.w) * L.h > std::min(maxPixels, kMaxBitmapPixels)) return BmpError::TooLarge;
    BmpResult r = readBmpFile(path);
    if (!r.bitmap) return r.error;
    if (!sink.begin(RowStreamInfo{L.w, L.h, false})) return BmpError::TooLarge;
    Bitmap wide = std::move(*r.bitmap);
    wide.setFormat(PixelFormat::Pf24);
    for (int y = 0; y < L.h; ++y) sink.row(y, wide.scanLine(y), 3);
    return BmpError::None;
  }

  const PixelFormat f = L.format();
  if (!sink.begin(RowStreamInfo{L.w, L.h, f == PixelFormat::Pf32})) return BmpError::TooLarge;
  Bitmap row(L.w, 1, f);
  if (L.bits <= 8) row.setPalette(L.palette);
  std::vector<std::uint8_t> fileRow(L.stride);
  in.seekg(std::streamoff(L.dataPos));
  for (int k = 0; k < L.h; ++k) {
    if (!in.read(reinterpret_cast<char*>(fileRow.data()), std::streamsize(fileRow.size())))
      return BmpError::Truncated;
    const int y = L.topDown ? k : L.h - 1 - k;
    decodeRow(L, fileRow.data(), row.scanLine(0));
    if (f == PixelFormat::Pf32 || f == PixelFormat::Pf24) {
      sink.row(y, row.scanLine(0), row.bits() / 8);
    } else {
      // Palette and 16-bit pixels become B, G, R through the bitmap's own format change.
      Bitmap wide = row;
      wide.setFormat(PixelFormat::Pf24);
      sink.row(y, wide.scanLine(0), 3);
    }
  }
  return BmpError::None;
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
    for (std::uint32_t m : kRgb565Masks) {
      putU32(q, m);
      q += 4;
    }
  }
  for (const auto& e : dib.colourTable) {
    q[0] = e.b;
    q[1] = e.g;
    q[2] = e.r;
    q[3] = 0;
    q += 4;
  }
  std::memcpy(q, dib.rows.data(), dib.rows.size());
  return out;
}

bool writeBmpFile(const Bitmap& bitmap, const std::string& path) {
  const auto bytes = encodeBmp(bitmap);
  return !bytes.empty() && writeFileAtomic(path, bytes);
}

}  // namespace quorlen
