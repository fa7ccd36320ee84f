/*
 * Wraps the shared fitting helpers with the editor's 256-pixel limit, either in memory or from one
 * BMP file to another.
 */
#include "editor/fit_picture.h"

#include "platform/area_fit.h"
#include "platform/bmp_codec.h"
#include "platform/fitted_load.h"

namespace quorlen {

Bitmap FitPicture(const Bitmap& source) {
  if (source.empty() || source.format() == PixelFormat::None) return Bitmap();
  return fitPictureInside(source, kMaxIconSide);
}

FitError FitPicture(const std::string& sourcePath, const std::string& targetPath) {
  LoadedPicture r = loadFittedBmp(sourcePath, kMaxIconSide);
  // A read that succeeds but gives no pixels counts as unreadable.
  if (!r.ok() || r.bitmap.empty()) return FitError::CannotRead;
  return writeBmpFile(r.bitmap, targetPath) ? FitError::None : FitError::CannotWrite;
}

}  // namespace quorlen
