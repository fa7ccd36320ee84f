#pragma once
// Byte builders for crafted input files (icon, cursor, BMP, executable and PNG headers whose fields
// lie), shared by the tests that feed bad files to the windows and to quorlen-cli.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorlen::test {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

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

inline Bytes bmpHeader(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t colours = 0,
                std::size_t total = 70) {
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

inline Bytes pngIhdr(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t type) {
  Bytes b = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
  b.insert(b.end(), {depth, type, 0, 0, 0});
  const std::uint32_t crc = std::uint32_t(crc32(0, b.data() + 12, 17));
  for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(crc >> s));
  return b;
}

}  // namespace quorlen::test
