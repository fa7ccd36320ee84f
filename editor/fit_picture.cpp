#include "editor/fit_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/bmp_codec.h"
#include "platform/draw.h"

namespace quorlen {

Bitmap FitPicture(const Bitmap& source) {
  if (source.empty() || source.format() == PixelFormat::None) return Bitmap();
  const int sw = source.width(), sh = source.height();
  const int dw = std::min(sw, kMaxIconSide), dh = std::min(sh, kMaxIconSide);
  const bool src32 = source.bits() == 32;

  // Colours through a 32-bit copy of the source, so every source format takes the same
  // byte-wise path; the fourth byte is cleared before alpha is picked.
  Bitmap s32 = source;
  if (!src32) s32.setFormat(PixelFormat::Pf32);
  Bitmap d(dw, dh, PixelFormat::Pf32);
  if (dw == sw && dh == sh) {
    for (int y = 0; y < dh; ++y) std::memcpy(d.scanLine(y), s32.scanLine(y), std::size_t(dw) * 4);
  } else {
    stretch(s32, d, Rect{0, 0, dw, dh}, StretchMode::Halftone);
  }
  for (int i = 0; i < dh; ++i) {
    std::uint8_t* row = d.scanLine(i);
    for (int j = 0; j < dw; ++j) row[std::size_t(j) * 4 + 3] = 0;
  }
  if (src32) {
    for (int i = 0; i < dh; ++i) {
      const std::uint8_t* srow = source.scanLine(int(std::int64_t(sh) * i / dh));
      std::uint8_t* row = d.scanLine(i);
      for (int j = 0; j < dw; ++j)
        row[std::size_t(j) * 4 + 3] = srow[std::size_t(std::int64_t(sw) * j / dw) * 4 + 3];
    }
  }
  return d;
}

FitError FitPicture(const std::string& sourcePath, const std::string& targetPath) {
  BmpResult r = readBmpFile(sourcePath);
  if (!r.bitmap || r.bitmap->empty()) return FitError::CannotRead;
  Bitmap d = FitPicture(*r.bitmap);
  return writeBmpFile(d, targetPath) ? FitError::None : FitError::CannotWrite;
}

}  // namespace quorlen
