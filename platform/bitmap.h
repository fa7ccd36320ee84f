#pragma once
// Bitmap: the pixel store every window and pixel operation works on.
//
// Rows are top-down in memory and padded to 4 bytes. Formats of 8 bits and fewer carry a palette.
// Pixel layouts: 24-bit = B,G,R; 32-bit = B,G,R,A (A not premultiplied); 16-bit = little-endian
// 5-6-5 word (red F800, green 07E0, blue 001F); 1/4/8-bit = palette indices packed from the most
// significant bit. The "device" format is stored as 32 bits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/color.h"

namespace quorlen {

enum class PixelFormat { None, Pf1, Pf4, Pf8, Pf16, Pf24, Pf32, Device };

int bitsOf(PixelFormat f);            // 0, 1, 4, 8, 16, 24, 32, 32
PixelFormat formatForBits(int bits);  // 1,4,8,16,24,32 -> format; anything else -> None
// Bytes of one row padded to 4 bytes: ((bits * width + 31) / 32) * 4, computed in 64 bits.
std::size_t rowStride(int bits, int width);

// Largest side and pixel count a Bitmap accepts; bigger requests throw std::length_error.
constexpr int kMaxBitmapSide = 65535;
constexpr std::int64_t kMaxBitmapPixels = 32LL * 1024 * 1024;

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, PixelFormat format);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  PixelFormat format() const { return format_; }
  int bits() const { return bitsOf(format_); }
  int bytesPerPixel() const { return bits() / 8; }  // 0 for 1- and 4-bit
  std::size_t stride() const { return stride_; }

  // Row y, counted from the top. No bounds check beyond an assertion.
  std::uint8_t* scanLine(int y) { return data_.data() + std::size_t(y) * stride_; }
  const std::uint8_t* scanLine(int y) const { return data_.data() + std::size_t(y) * stride_; }
  std::uint8_t* data() { return data_.data(); }
  const std::uint8_t* data() const { return data_.data(); }
  std::size_t dataSize() const { return data_.size(); }

  // Palette of a 1-, 4- or 8-bit bitmap (2, 16 or 256 entries); empty for other formats.
  const std::vector<PaletteEntry>& palette() const { return palette_; }
  void setPalette(std::vector<PaletteEntry> p);
  // True when the palette is the standard one of the format (halftone, 16 colours, black and
  // white), whose nearest colours come from precomputed lookups.
  bool standardPalette() const { return standardPalette_; }

  // Resize keeping the content of the common top-left area; new pixels are 0 (black, alpha 0).
  void setSize(int width, int height);
  // Change the pixel format, converting pixels: to 8 bits the nearest colour of the halftone
  // palette, to 4 bits the nearest of the 16 standard colours, to 1 bit black/white (nearest),
  // to 16 bits 5-6-5, 24->32 adds alpha 0, 32->24 drops alpha. No dithering.
  void setFormat(PixelFormat format);

  // Colour value (0x00BBGGRR) of pixel (x, y); alpha is not part of it.
  Color pixel(int x, int y) const;
  // Sets the colour of pixel (x, y) (nearest palette index for palette formats); a 32-bit pixel
  // keeps its alpha byte. Out-of-range coordinates are ignored.
  void setPixel(int x, int y, Color c);
  // Alpha byte of a 32-bit pixel (255 for other formats).
  std::uint8_t alpha(int x, int y) const;
  void setAlpha(int x, int y, std::uint8_t a);

  // Fill every byte of the pixel data with `value` (for 32 bits: B=G=R=A=value).
  void fillBytes(std::uint8_t value);

  friend bool operator==(const Bitmap& a, const Bitmap& b);

 private:
  void allocate();
  // Records whether the palette is the standard one of the format, so nearest-colour mapping
  // can use the precomputed lookups instead of a search.
  void notePalette();

  int width_ = 0, height_ = 0;
  PixelFormat format_ = PixelFormat::None;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t> data_;
  std::vector<PaletteEntry> palette_;
  bool standardPalette_ = false;
};

}  // namespace quorlen
