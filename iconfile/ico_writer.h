#pragma once
// The single-image ICO writer: a colour image and a mask become an icon file with one image at
// 1, 4, 8, 16, 24 or 32 bits per pixel. Layout: 6-byte directory header, one 16-byte entry,
// then the image block (bitmap header block, colour rows, AND rows) at offset 22.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "iconfile/dib_block.h"
#include "platform/bitmap.h"
#include "platform/icon.h"

namespace quorlen {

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
