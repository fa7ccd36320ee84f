/*
 * Runs the picture wizard's steps without windows. LoadPictureFile reads and fits a picture and
 * turns loader failures into PictureError values. ConvertPicture then takes the result through the
 * size, sharpening, transparency and colour depth steps in that order, each editing xorBmp and
 * andBmp in place. DepthItemForBits maps a requested bit count to a depth item.
 */
#include "editor/convert_road.h"

#include <algorithm>

#include "editor/depth.h"
#include "editor/fit_picture.h"
#include "editor/sharpen.h"
#include "editor/size_page.h"
#include "editor/transparency.h"
#include "platform/fitted_load.h"
#include "platform/picture_convert.h"

namespace quorlen {

// A failed load and a load that returns an empty bitmap are both failures; the loader's own detail
// is preferred over the generic text.
PictureResult LoadPictureFile(const std::string& path) {
  PictureResult r;
  LoadedPicture loaded = loadFittedPicture(path, 0, kMaxIconSide);
  if (!loaded.ok() || loaded.bitmap.empty()) {
    r.detail = loaded.detail.empty() ? pictureLoadErrorText(loaded.error) : loaded.detail;
    switch (loaded.error) {
      case PictureLoadError::CannotOpen: r.error = PictureError::CannotOpen; break;
      // The loader reported no error yet gave no pixels, so this counts as bad data with its own
      // text.
      case PictureLoadError::None:
        r.error = PictureError::BadData;
        r.detail = "empty picture";
        break;
      default:
        // Unsupported only when neither the extension nor the bytes name a kind; a recognised file
        // that still failed is bad data.
        r.error = pictureKindOfPath(path) == PictureKind::Unknown &&
                          sniffPictureKind(path) == PictureKind::Unknown
                      ? PictureError::Unsupported
                      : PictureError::BadData;
        break;
    }
    return r;
  }
  r.bitmap = std::move(loaded.bitmap);
  return r;
}

// The index into kDepthItemBits is the depth item.
int DepthItemForBits(int bits) {
  for (std::size_t i = 0; i < kDepthItemBits.size(); ++i)
    if (kDepthItemBits[i] == bits) return int(i);
  return -1;
}

ConvertResult ConvertPicture(const Bitmap& picture, const ConvertOptions& options) {
  ConvertResult result;
  // The Load command: limit the picture to 256 x 256 as a 32-bit bitmap (a picture the loaders
  // fitted already comes through unchanged).
  Bitmap src = FitPicture(picture);
  // A picture that fits to nothing returns empty bitmaps.
  if (src.empty()) return result;

  // The size page: alpha detection, the source over the canvas colour, the working images.
  Bitmap srcMask;
  result.hasAlpha = DetectSourceAlpha(src, srcMask, options.autoAlpha);
  Bitmap xorBmp;
  if (src.bits() == 32) xorBmp = Bitmap(0, 0, PixelFormat::Pf32);
  Bitmap srcView;
  ComposeSource(src, srcMask, options.canvas, srcView);
  SizeChoice size;
  // Any negative size means the picture's own; each side is clamped to 0..kMaxIconSide.
  size.width = std::clamp(options.width < 0 ? src.width() : options.width, 0, kMaxIconSide);
  size.height = std::clamp(options.height < 0 ? src.height() : options.height, 0, kMaxIconSide);
  size.stretch = options.stretch;
  size.smooth = options.smooth;
  size.keepProportions = options.keepProportions;
  Bitmap andBmp;
  MakeWorkingImages(src, srcMask, srcView, size, xorBmp, andBmp);
  if (xorBmp.empty()) return result;
  // Sharpening needs both a resample and SharpensSize agreeing for these sizes.
  if (options.sharpen && size.stretch &&
      SharpensSize(size.width, size.height, src.width(), src.height()))
    SharpenVisible(xorBmp, andBmp);

  // The transparency page, shown only when the picture brought no transparency of its own.
  if (!result.hasAlpha) {
    // ApplyTransparency reads the copy while it rewrites xorBmp; the all-0 region lets every pixel
    // take part.
    const Bitmap viewCopy = xorBmp;
    const Bitmap region = MakeMask(xorBmp.width(), xorBmp.height(), 0);
    TransparencyChoice t;
    t.enabled = options.transparent;
    t.key = options.key;
    t.similarity = options.similarity;
    ApplyTransparency(viewCopy, region, t, xorBmp, andBmp);
  }

  // The colour depth page's "Finish".
  int item = DepthItemForBits(options.depthBits);
  // A bit count not in the list keeps the working image's own depth, or item 5 for an unknown
  // format.
  if (item < 0) item = DepthItemForFormat(xorBmp.format(), 5);
  FinishDepth(xorBmp, andBmp, item, options.opacityThreshold, options.canvas,
              PaletteOptions{options.adaptivePalette, options.dither});
  result.xorBmp = std::move(xorBmp);
  result.andBmp = std::move(andBmp);
  return result;
}

}  // namespace quorlen
