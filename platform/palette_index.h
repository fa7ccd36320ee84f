#pragma once
// Reading and writing the palette index of pixel x in a row of a 1-, 4- or 8-bit bitmap
// (indices packed from the most significant bit of each byte).
#include <cstdint>

#include "platform/bitmap.h"

namespace quorlen {

inline unsigned readPaletteIndex(PixelFormat f, const std::uint8_t* row, int x) {
  if (f == PixelFormat::Pf8) return row[x];
  if (f == PixelFormat::Pf4) return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

inline void writePaletteIndex(PixelFormat f, std::uint8_t* row, int x, unsigned idx) {
  if (f == PixelFormat::Pf8) {
    row[x] = std::uint8_t(idx);
  } else if (f == PixelFormat::Pf4) {
    std::uint8_t& byte = row[x >> 1];
    if (x & 1) byte = std::uint8_t((byte & 0xF0) | (idx & 0xF));
    else byte = std::uint8_t((byte & 0x0F) | ((idx & 0xF) << 4));
  } else {
    std::uint8_t& byte = row[x >> 3];
    std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
    if (idx & 1) byte |= bit;
    else byte &= std::uint8_t(~bit);
  }
}

}  // namespace quorlen
