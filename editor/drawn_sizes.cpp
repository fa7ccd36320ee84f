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
  return std::move(PicturesForSizes(path, fitted, {options}, {given}).front());
}

std::vector<LoadedPicture> PicturesForSizes(const std::string& path, const Bitmap& fitted,
                                            const std::vector<ConvertOptions>& options,
                                            const std::vector<std::string>& given) {
  std::vector<LoadedPicture> out(options.size());
  // The sizes the drawing is rendered at, and which picture each rendering is for.
  std::vector<std::pair<int, int>> sizes;
  std::vector<std::size_t> drawnFor;
  const bool drawing = IsDrawingFile(path);
  for (std::size_t k = 0; k < options.size(); ++k) {
    const ConvertOptions& o = options[k];
    if (k < given.size() && !given[k].empty()) {
      out[k] = loadFittedPicture(given[k], 0, kMaxIconSide);
      continue;
    }
    out[k].bitmap = fitted;
    if (!drawing || o.width <= 0 || o.height <= 0 || !o.stretch || fitted.empty()) continue;
    SizeChoice size;
    size.width = std::min(o.width, kMaxIconSide);
    size.height = std::min(o.height, kMaxIconSide);
    size.keepProportions = o.keepProportions;
    const Rect target = StretchTarget(fitted.width(), fitted.height(), size);
    if (target.width() <= 0 || target.height() <= 0) continue;
    sizes.emplace_back(target.width(), target.height());
    drawnFor.push_back(k);
  }
  if (sizes.empty()) return out;
  // A drawing that cannot be rendered again keeps the fitted picture for its sizes.
  SvgSizesResult drawn = renderSvgFileSizes(path, sizes);
  if (!drawn.ok()) return out;
  for (std::size_t i = 0; i < drawnFor.size(); ++i)
    out[drawnFor[i]].bitmap = std::move(drawn.bitmaps[i]);
  return out;
}

}  // namespace quorlen
