#include "editor/drawn_sizes.h"

#include <algorithm>

#include "editor/fit_picture.h"
#include "platform/fitted_load.h"
#include "platform/svg_codec.h"

namespace quorlen {

bool IsDrawingFile(const std::string& path) {
  if (path.empty()) return false;
  PictureKind kind = pictureKindOfPath(path);
  if (kind == PictureKind::Unknown) kind = sniffPictureKind(path);
  return kind == PictureKind::Svg;
}

std::optional<Bitmap> RenderDrawingForSize(const std::string& path, int sw, int sh,
                                           const SizeChoice& choice) {
  if (!choice.stretch || sw <= 0 || sh <= 0 || !IsDrawingFile(path)) return std::nullopt;
  const Rect target = StretchTarget(sw, sh, choice);
  if (target.width() <= 0 || target.height() <= 0) return std::nullopt;
  SvgResult drawn = renderSvgFile(path, target.width(), target.height());
  if (!drawn.ok()) return std::nullopt;
  return std::move(drawn.bitmap);
}

bool MakeDrawnWorkingImages(const std::string& drawingPath, const Bitmap& src,
                            const Bitmap& srcMask, const Bitmap& srcView, bool autoAlpha,
                            Color canvas, const SizeChoice& choice, Bitmap& xorBmp,
                            Bitmap& andBmp) {
  std::optional<Bitmap> drawn =
      RenderDrawingForSize(drawingPath, src.width(), src.height(), choice);
  if (!drawn) {
    MakeWorkingImages(src, srcMask, srcView, choice, xorBmp, andBmp);
    return false;
  }
  // The rendering takes the source's place with the same alpha rule, and is then placed on
  // the icon as the source would be: its size is the target's, so it is not resampled.
  Bitmap mask;
  if (src.format() != PixelFormat::Pf32) drawn->setFormat(src.format());
  DetectSourceAlpha(*drawn, mask, autoAlpha);
  Bitmap view(drawn->width(), drawn->height(), drawn->format());
  ComposeSource(*drawn, mask, canvas, view);
  // Its size is the target's already (fitting a fitted size again gives the same size).
  MakeWorkingImages(*drawn, mask, view, choice, xorBmp, andBmp);
  return true;
}

LoadedPicture PictureForSize(const std::string& path, const Bitmap& fitted,
                             const ConvertOptions& options, const std::string& given) {
  if (!given.empty()) return loadFittedPicture(given, 0, kMaxIconSide);
  LoadedPicture r;
  if (options.width > 0 && options.height > 0) {
    SizeChoice size;
    size.width = std::min(options.width, kMaxIconSide);
    size.height = std::min(options.height, kMaxIconSide);
    size.stretch = options.stretch;
    size.keepProportions = options.keepProportions;
    if (auto drawn = RenderDrawingForSize(path, fitted.width(), fitted.height(), size)) {
      r.bitmap = std::move(*drawn);
      return r;
    }
  }
  r.bitmap = fitted;
  return r;
}

}  // namespace quorlen
