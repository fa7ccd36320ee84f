#pragma once
// The tests' byte builders: icon and cursor files (laid out by the program's own icon-file
// builder), their image blocks, PNG, BMP and executable headers whose fields may lie, and small
// file helpers with a private temporary folder.
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "iconfile/icon_file_builder.h"
#include "iconfile/splitter.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"

namespace quorlen::test {

using Bytes = std::vector<std::uint8_t>;

// Little-endian writers that grow `b` as needed.
inline void put16(Bytes& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// A bitmap-form image block of the usual size: header, colour table, colour rows, mask rows, the
// bytes after the header a pattern.
inline Bytes bmpBlock(int w, int h, int bits) {
  const std::uint32_t colours = bits <= 8 ? (1u << bits) : 0;
  const std::uint32_t stride = std::uint32_t(rowStride(bits, w)),
                      maskStride = std::uint32_t(rowStride(1, w));
  Bytes b(40 + 4 * colours + stride * h + maskStride * h);
  putU32(&b[0], 40);
  putU32(&b[4], std::uint32_t(w));
  putU32(&b[8], std::uint32_t(2 * h));
  putU16(&b[12], 1);
  putU16(&b[14], std::uint16_t(bits));
  putU32(&b[20], stride * h);
  putU32(&b[32], colours);
  for (std::size_t i = 40; i < b.size(); ++i) b[i] = std::uint8_t(i * 7 + w);
  return b;
}

// A bitmap-form image block of one colour, opaque (AND rows 0): the B, G, R, A bytes of `bgra`
// (its low byte blue) in every pixel of a 24- or 32-bit image, or in colour table entry 0, which
// every pixel of a palette image uses. No image size in the header.
inline Bytes dibBlock(int w, int h, int bits, std::uint32_t bgra) {
  const std::size_t colours = bits <= 8 ? std::size_t(1) << bits : 0;
  const std::size_t stride = rowStride(bits, w), maskStride = rowStride(1, w);
  Bytes b(40 + 4 * colours + (stride + maskStride) * std::size_t(h), 0);
  putU32(&b[0], 40);
  putU32(&b[4], std::uint32_t(w));
  putU32(&b[8], std::uint32_t(2 * h));
  putU16(&b[12], 1);
  putU16(&b[14], std::uint16_t(bits));
  const std::uint8_t px[4] = {std::uint8_t(bgra), std::uint8_t(bgra >> 8), std::uint8_t(bgra >> 16),
                              std::uint8_t(bgra >> 24)};
  if (colours) {
    std::copy(px, px + 3, &b[40]);
    return b;
  }
  const std::size_t bytes = std::size_t(bits / 8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::copy(px, px + bytes, &b[40 + std::size_t(y) * stride + std::size_t(x) * bytes]);
  return b;
}

// B, G, R, A of an opaque colour, for dibBlock.
inline std::uint32_t opaque(Color c) {
  return 0xFF000000u | std::uint32_t(blueOf(c)) | (std::uint32_t(greenOf(c)) << 8) |
         (std::uint32_t(redOf(c)) << 16);
}

// A PNG stream's signature and IHDR chunk (enough for everything that reads its header), then
// `filler` bytes of image data and the end chunk. The CRCs are placeholders.
inline Bytes pngBlock(std::uint32_t w, std::uint32_t h, std::uint8_t depth = 8,
                      std::uint8_t colourType = 6, std::uint32_t filler = 0) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
  b.insert(b.end(), {depth, colourType, 0, 0, 0, 0x12, 0x34, 0x56, 0x78});  // + a CRC
  if (filler) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(filler >> s));
    b.insert(b.end(), {'I', 'D', 'A', 'T'});
    for (std::uint32_t i = 0; i < filler + 4; ++i) b.push_back(std::uint8_t(i * 13));
  }
  b.insert(b.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
  return b;
}

// The PNG signature and an IHDR chunk with its true CRC, nothing else.
inline Bytes pngIhdr(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t type) {
  Bytes b = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
  b.insert(b.end(), {depth, type, 0, 0, 0});
  const std::uint32_t crc = std::uint32_t(crc32(0, b.data() + 12, 17));
  for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(crc >> s));
  return b;
}

// An icon file with the blocks behind the directory, in order, each entry as the splitter
// describes its block. A cursor file (`type` Cursor) gives every entry the hot spot instead of
// planes and bit count.
inline Bytes icoFile(const std::vector<Bytes>& blocks, IconFileType type = IconFileType::Icon,
                     Point hotspot = {7, 9}) {
  IconFileBuilder file(type);
  for (const Bytes& block : blocks) {
    IconEntryFields entry = EntryFromImageBlock(block);
    if (type == IconFileType::Cursor)
      entry = cursorEntry(entry.width, entry.height, entry.colorCount, hotspot);
    file.add(entry, block);
  }
  return file.bytes();
}

// The first six bytes of an icon file: reserved 0, `type`, `count`.
inline Bytes iconHeader(std::uint16_t type, std::uint16_t count) {
  Bytes b(6, 0);
  put16(b, 2, type);
  put16(b, 4, count);
  return b;
}

// An icon file with one entry whose block is a bitmap header claiming w x h at `bits`.
inline Bytes iconWithBlock(std::uint16_t type, std::uint32_t w, std::uint32_t h, std::uint16_t bits,
                           std::uint32_t claimedSize, std::uint32_t offset = 22) {
  Bytes b = iconHeader(type, 1);
  put32(b, 6 + 8, claimedSize);
  put32(b, 6 + 12, offset);
  put32(b, 22, 40);
  put32(b, 26, w);
  put32(b, 30, h);
  put16(b, 34, 1);
  put16(b, 36, bits);
  b.resize(22 + 40 + 64, 0);
  return b;
}

// A BMP file's two headers (14 + 40 bytes), zero-filled to `total` bytes.
inline Bytes bmpHeader(std::int32_t w, std::int32_t h, std::uint16_t bits,
                       std::uint32_t colours = 0, std::size_t total = 70) {
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, std::uint32_t(total));
  put32(b, 10, 54);
  put32(b, 14, 40);
  put32(b, 18, std::uint32_t(w));
  put32(b, 22, std::uint32_t(h));
  put16(b, 26, 1);
  put16(b, 28, bits);
  put32(b, 46, colours);
  b.resize(total, 0);
  return b;
}

// An executable's DOS header pointing at `lfanew`, where a PE signature and a file header with
// `sections` sections stand when they fit in `total` bytes.
inline Bytes exeWith(std::uint32_t lfanew, std::uint16_t sections, std::size_t total) {
  Bytes b(64, 0);
  b[0] = 'M';
  b[1] = 'Z';
  put32(b, 0x3C, lfanew);
  if (lfanew + 24 <= total) {
    b.resize(total, 0);
    b[lfanew] = 'P';
    b[lfanew + 1] = 'E';
    put16(b, lfanew + 6, sections);
    put16(b, lfanew + 20, 0xE0);
  }
  b.resize(total, 0);
  return b;
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A private folder under the system's temporary path, removed with its content afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorlen-test.XXXXXX").string();
    path_ = std::string(::mkdtemp(tmpl.data())) + "/";
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }  // ends with '/'
  std::string operator/(const std::string& name) const { return path_ + name; }
  std::size_t count() const {
    return std::size_t(std::distance(std::filesystem::directory_iterator(path_), {}));
  }

 private:
  std::string path_;
};

}  // namespace quorlen::test
