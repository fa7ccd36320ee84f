#pragma once
// The single-image ICO writer: a colour image and a mask become an icon file with one image at
// 1, 4, 8, 16, 24 or 32 bits per pixel. Layout: 6-byte directory header, one 16-byte entry,
// then the image block (bitmap header block, colour rows, AND rows) at offset 22.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/icon.h"

namespace quorlen {

// The 40-byte bitmap header of an image block, field by field.
struct BitmapHeader {
  std::uint32_t size = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;  // 0 plain rows, 3 bit fields (16 bits, masks behind the header)
  std::uint32_t sizeImage = 0;    // bytes of the colour rows only
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  std::uint32_t clrUsed = 0;
  std::uint32_t clrImportant = 0;

  // The 40 little-endian bytes.
  void writeTo(std::uint8_t* out) const;
};

struct BlockSizes {
  std::size_t headerBlock = 0;  // header plus colour table or colour masks
  std::size_t rows = 0;         // the pixel rows (the header's image size)
};

// Header of `bitmap` for depth `depth`. A 16-bit (5-6-5) bitmap written at 16 bits keeps its own
// bit-field form (compression 3); every other case starts from a plain header.
BitmapHeader MakeBitmapHeader(const Bitmap& bitmap, int depth);
BlockSizes BitmapBlockSizes(const BitmapHeader& header);
BlockSizes BitmapBlockSizes(const Bitmap& bitmap, int depth);
// Fills `headerBlock` (sized by BitmapBlockSizes) with the header, then the colour table (depths
// up to 8) or the three colour masks (bit-field form), and `rows` with the bottom-up rows at that
// depth. False when a buffer has the wrong size or the depth is not one of 1/4/8/16/24/32.
bool GetBitmapBits(const Bitmap& bitmap, std::span<std::uint8_t> headerBlock,
                   std::span<std::uint8_t> rows, int depth);

// The image block of `icon` at `depth` (colour header block with the height doubled, colour
// rows, AND rows); empty when the depth is not valid or the icon is empty.
std::vector<std::uint8_t> IconImageBlock(const Icon& icon, int depth);
// The whole single-image file; empty when refused.
std::vector<std::uint8_t> IconFileBytes(const Icon& icon, int depth);
// Writes the icon as a single-image file through a temporary file and a rename. False (and the
// previous file untouched) for a bad depth, an empty icon or path, or a failed write.
bool SaveIconHandle(const Icon& icon, const std::string& path, int depth);
// Depth from the colour image's format (Pf1 1, Pf4 4, Pf8 8, Pf16 16, Pf32 32, any other 24);
// `mask` is the 8-bit mask with 255 for transparent pixels. False when nothing was written.
bool WriteIconFile(const Bitmap& colour, const Bitmap& mask, const std::string& path);
// The depth WriteIconFile chooses for a colour image.
int iconDepthOf(const Bitmap& colour);

// Owner of one icon: empty, or holding an Icon that is released with it.
class CIcon {
 public:
  CIcon() = default;
  explicit CIcon(Icon icon) : icon_(std::move(icon)) {}
  bool empty() const { return !icon_ || icon_->empty(); }
  const Icon& icon() const { return *icon_; }
  void reset() { icon_.reset(); }

 private:
  std::optional<Icon> icon_;
};

}  // namespace quorlen
