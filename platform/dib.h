#pragma once
// GetDIBits-style access to a bitmap's rows at a requested depth.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/bitmap.h"

namespace quorlen {

struct DibRows {
  int bits = 0;
  std::vector<PaletteEntry> colourTable;  // 2^bits entries for bits <= 8, else empty
  std::vector<std::uint8_t> rows;         // bottom-up, each row padded to 4 bytes
};

// Rows of `bitmap` at depth `bits` (1, 4, 8, 16, 24, 32). A bitmap already of that depth (and,
// for 16 bits, of the same 16-bit form) keeps its palette and indices; otherwise pixels are
// converted as Bitmap::setFormat converts them. 16 bits gives 5-5-5 words unless `rgb565`.
DibRows dibRows(const Bitmap& bitmap, int bits, bool rgb565 = false);
// Same, written straight into `rows` (exactly stride x height bytes) and, when given, the colour
// table. False for an empty bitmap, a depth not listed or a buffer of the wrong size.
bool dibRowsInto(const Bitmap& bitmap, int bits, bool rgb565, std::span<std::uint8_t> rows,
                 std::vector<PaletteEntry>* colourTable = nullptr);

}  // namespace quorlen
