/*
 * Builds single-image icon files. IconFileBytes passes the icon to IconFileBuilder, SaveIconHandle
 * writes those bytes atomically, and WriteIconFile first makes an Icon from bitmaps and takes the
 * depth from the colour format.
 */
#include "iconfile/ico_writer.h"

#include "iconfile/icon_file_builder.h"
#include "platform/file_io.h"

namespace quorlen {

int iconDepthOf(const Bitmap& colour) {
  switch (colour.format()) {
    case PixelFormat::Pf1: return 1;
    case PixelFormat::Pf4: return 4;
    case PixelFormat::Pf8: return 8;
    case PixelFormat::Pf16: return 16;
    case PixelFormat::Pf32: return 32;
    default: return 24;
  }
}

std::vector<std::uint8_t> IconFileBytes(const Icon& icon, int depth) {
  IconFileBuilder file;
  if (!file.addIcon(icon, depth)) return {};
  return file.bytes();
}

bool SaveIconHandle(const Icon& icon, const std::string& path, int depth) {
  if (path.empty()) return false;
  const std::vector<std::uint8_t> bytes = IconFileBytes(icon, depth);
  if (bytes.empty()) return false;
  return writeFileAtomic(path, bytes);
}

bool WriteIconFile(const Bitmap& colour, const Bitmap& mask, const std::string& path) {
  const std::optional<Icon> icon = Icon::create(colour, mask);
  if (!icon) return false;
  // The owner holds the created icon only for the duration of this call.
  const CIcon owner(*icon);
  return SaveIconHandle(owner.icon(), path, iconDepthOf(colour));
}

}  // namespace quorlen
