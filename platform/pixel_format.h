#pragma once
// The pixel layouts, in one place: how each stores a pixel in a row, how pixels and whole rows
// are read as B, G, R, A bytes and written from them, the 5-6-5 and 5-5-5 packings, palette
// indices packed from the most significant bit, and the mapping of colours to the indices of a
// palette. Every module that handles the pixel bytes of more than one format goes through here.
//
// The row converters (readRow, writeRow, packIndices) are the fast forms; each rule for a single
// pixel (readPixel, writePixel, writeIndex) stands beside them, and the tests hold the one to the
// other.
#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace quorlen {

// One pixel as B, G, R, A bytes.
struct Bgra {
  std::uint8_t b = 0, g = 0, r = 0, a = 0;
  friend bool operator==(const Bgra&, const Bgra&) = default;
};

// How a row stores its pixels: palette indices of 1, 4 or 8 bits, 16-bit little-endian words in
// the 5-5-5 or 5-6-5 packing, B, G, R bytes, or B, G, R, A bytes (A not premultiplied).
enum class PixelLayout { Index1, Index4, Index8, Rgb555, Rgb565, Bgr24, Bgra32 };

// The layout of a bitmap format: Pf16 is 5-6-5, the device format is 32 bits.
PixelLayout layoutOf(PixelFormat f);
inline bool isIndexed(PixelLayout l) {
  return l == PixelLayout::Index1 || l == PixelLayout::Index4 || l == PixelLayout::Index8;
}
inline bool isIndexed(PixelFormat f) {
  return f == PixelFormat::Pf1 || f == PixelFormat::Pf4 || f == PixelFormat::Pf8;
}
inline bool is32(PixelFormat f) { return f == PixelFormat::Pf32 || f == PixelFormat::Device; }
// The same stored layout (32 bits and the device format are one).
inline bool sameLayout(PixelFormat a, PixelFormat b) { return a == b || (is32(a) && is32(b)); }

// 16-bit words from 8-bit channels (their high bits): 5-6-5 is red F800, green 07E0, blue 001F;
// 5-5-5 is red 7C00, green 03E0, blue 001F (the bit-field masks a file gives, red first).
inline constexpr std::uint32_t kRgb565Masks[3] = {0xF800, 0x07E0, 0x001F};
inline constexpr std::uint32_t kRgb555Masks[3] = {0x7C00, 0x03E0, 0x001F};
constexpr std::uint16_t pack565(unsigned b, unsigned g, unsigned r) {
  return std::uint16_t((b >> 3) | ((g >> 2) << 5) | ((r >> 3) << 11));
}
constexpr std::uint16_t pack555(unsigned b, unsigned g, unsigned r) {
  return std::uint16_t((b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10));
}
// The channels of a 5-6-5 word, each widened by repeating its high bits (31 -> 255, 63 -> 255).
constexpr Bgra unpack565(unsigned w, std::uint8_t a) {
  const unsigned r5 = (w >> 11) & 31, g6 = (w >> 5) & 63, b5 = w & 31;
  return Bgra{std::uint8_t((b5 << 3) | (b5 >> 2)), std::uint8_t((g6 << 2) | (g6 >> 4)),
              std::uint8_t((r5 << 3) | (r5 >> 2)), a};
}
inline unsigned loadWord(const std::uint8_t* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }
inline void storeWord(std::uint8_t* p, unsigned w) {
  p[0] = std::uint8_t(w & 0xFF);
  p[1] = std::uint8_t(w >> 8);
}

// Palette index of pixel x of a row of `bits`-bit indices (1, 4 or 8), packed from the most
// significant bit of each byte.
inline unsigned readIndex(int bits, const std::uint8_t* row, int x) {
  if (bits == 8) return row[x];
  if (bits == 4) return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}
inline void writeIndex(int bits, std::uint8_t* row, int x, unsigned idx) {
  if (bits == 8) {
    row[x] = std::uint8_t(idx);
  } else if (bits == 4) {
    std::uint8_t& byte = row[x >> 1];
    if (x & 1)
      byte = std::uint8_t((byte & 0xF0) | (idx & 0xF));
    else
      byte = std::uint8_t((byte & 0x0F) | ((idx & 0xF) << 4));
  } else {
    std::uint8_t& byte = row[x >> 3];
    const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
    if (idx & 1)
      byte |= bit;
    else
      byte &= std::uint8_t(~bit);
  }
}
// Packs `count` indices, one a byte, into a row of `bits`-bit indices from its pixel 0, as
// writeIndex would one by one (the bits of the last byte beyond `count` stay as they were).
void packIndices(int bits, const std::uint8_t* indices, int count, std::uint8_t* row);

// Maps colours to the index of the nearest entry of a palette: through the precomputed lookups
// for the standard palettes of the formats, through a search for any other.
class IndexMapper {
 public:
  // No palette: every colour maps to 0.
  IndexMapper() = default;
  // `standard`: `palette` is the standard palette of the `bits`-bit format.
  IndexMapper(int bits, const std::vector<PaletteEntry>& palette, bool standard);
  // The palette of a 1-, 4- or 8-bit bitmap (for other formats every colour maps to 0).
  explicit IndexMapper(const Bitmap& target);

  unsigned operator()(int r, int g, int b) const;
  // The indices of `count` pixels of B, G, R bytes `step` bytes apart, one a byte.
  void row(const std::uint8_t* bgr, int step, int count, std::uint8_t* out) const;

 private:
  int bits_ = 0;
  const std::vector<PaletteEntry>* palette_ = nullptr;
  bool standard_ = false;
};

// Pixel x of a row as B, G, R, A: a 32-bit pixel's own four bytes; any other its colour (a
// palette index beyond `palette` reads as black) with `missingAlpha` as A.
Bgra readPixel(PixelLayout l, const std::uint8_t* row, int x,
               const std::vector<PaletteEntry>* palette, std::uint8_t missingAlpha);
// Writes B, G, R into pixel x of a row, packed as the layout packs them or mapped to the nearest
// palette index by `mapper`; a 32-bit pixel takes A too when `takeAlpha`, else keeps its own.
void writePixel(PixelLayout l, std::uint8_t* row, int x, Bgra v, bool takeAlpha,
                const IndexMapper& mapper);

// Rows: `count` pixels from pixel x0, as readPixel and writePixel take them one by one, to and
// from B, G, R, A bytes (four a pixel).
void readRow(PixelLayout l, const std::uint8_t* row, int x0, int count,
             const std::vector<PaletteEntry>* palette, std::uint8_t missingAlpha,
             std::uint8_t* bgra);
void writeRow(PixelLayout l, std::uint8_t* row, int x0, int count, const std::uint8_t* bgra,
              bool takeAlpha, const IndexMapper& mapper);

// The same on row y of a bitmap.
Bgra readPixel(const Bitmap& bm, int x, int y, std::uint8_t missingAlpha);
void readRow(const Bitmap& bm, int y, int x0, int count, std::uint8_t missingAlpha,
             std::uint8_t* bgra);
void writeRow(Bitmap& bm, int y, int x0, int count, const std::uint8_t* bgra, bool takeAlpha,
              const IndexMapper& mapper);

// Row y of `src` into row y of `dst` (same width, any formats), as writeRow(readRow(...)) with
// alpha 0 for a 32-bit row from a format without alpha. A 24- or 32-bit row to palette indices
// is mapped where it lies. `scratch` is reused between rows.
void convertRow(const Bitmap& src, Bitmap& dst, int y, const IndexMapper& mapper,
                std::vector<std::uint8_t>& scratch);

// Inverts the colour of pixel x of a row: the B, G, R bytes of a 24- or 32-bit pixel (not its
// alpha), both bytes of a 16-bit word, every bit of a palette index.
void invertPixel(PixelLayout l, std::uint8_t* row, int x);

// True for a 32-bit bitmap with at least one non-zero alpha byte (an alpha channel that is zero
// everywhere counts as none).
bool hasAlpha(const Bitmap& bm);

}  // namespace quorlen
