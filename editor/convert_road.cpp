#include "editor/convert_road.h"

#include <algorithm>

#include "editor/depth.h"
#include "editor/fit_picture.h"
#include "editor/size_page.h"
#include "editor/transparency.h"
#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "platform/png_codec.h"

namespace quorlen {

// The background a PNG without an alpha channel is drawn over: RGB (254, 255, 255).
constexpr Color kPngBackground = 0xFFFFFE;

Bitmap PngToWorkingBitmap(const Bitmap& rgba, int colourType) {
  if (colourType == 4 || colourType == 6) {
    Bitmap out = rgba;
    out.setFormat(PixelFormat::Pf32);
    return out;
  }
  Bitmap out(rgba.width(), rgba.height(), PixelFormat::Pf24);
  const unsigned bg[3] = {unsigned(blueOf(kPngBackground)), unsigned(greenOf(kPngBackground)),
                          unsigned(redOf(kPngBackground))};
  for (int y = 0; y < rgba.height(); ++y) {
    const std::uint8_t* in = rgba.scanLine(y);
    std::uint8_t* o = out.scanLine(y);
    for (int x = 0; x < rgba.width(); ++x) {
      const std::uint8_t* p = in + std::size_t(x) * 4;
      const unsigned a = p[3];
      for (int k = 0; k < 3; ++k)
        o[std::size_t(x) * 3 + k] = std::uint8_t((p[k] * a + bg[k] * (255 - a)) / 255);
    }
  }
  return out;
}

PictureResult LoadPictureFile(const std::string& path) {
  PictureResult r;
  std::optional<std::vector<std::uint8_t>> bytes = readWholeFile(path);
  if (!bytes) {
    r.error = PictureError::CannotOpen;
    return r;
  }
  const std::span<const std::uint8_t> data(*bytes);
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
    BmpResult b = readBmp(data);
    if (!b.bitmap || b.bitmap->empty()) {
      r.error = PictureError::BadData;
      return r;
    }
    r.bitmap = std::move(b.bitmap);
    return r;
  }
  if (isPngSignature(data)) {
    std::optional<PngImage> png = decodePng(data);
    if (!png || png->rgba.empty()) {
      r.error = PictureError::BadData;
      return r;
    }
    r.bitmap = PngToWorkingBitmap(png->rgba, png->info.colourType);
    return r;
  }
  r.error = PictureError::Unsupported;
  return r;
}

int DepthItemForBits(int bits) {
  for (std::size_t i = 0; i < kDepthItemBits.size(); ++i)
    if (kDepthItemBits[i] == bits) return int(i);
  return -1;
}

ConvertResult ConvertPicture(const Bitmap& picture, const ConvertOptions& options) {
  ConvertResult result;
  // The Load command: limit the picture to 256 x 256 as a 32-bit bitmap.
  Bitmap src = FitPicture(picture);
  if (src.empty()) return result;

  // The size page: alpha detection, the source over the canvas colour, the working images.
  Bitmap srcMask;
  result.hasAlpha = DetectSourceAlpha(src, srcMask, options.autoAlpha);
  Bitmap xorBmp;
  if (src.bits() == 32) xorBmp = Bitmap(0, 0, PixelFormat::Pf32);
  Bitmap srcView;
  ComposeSource(src, srcMask, options.canvas, srcView);
  SizeChoice size;
  size.width = std::clamp(options.width < 0 ? src.width() : options.width, 0, kMaxIconSide);
  size.height = std::clamp(options.height < 0 ? src.height() : options.height, 0, kMaxIconSide);
  size.stretch = options.stretch;
  size.smooth = options.smooth;
  Bitmap andBmp;
  MakeWorkingImages(src, srcMask, srcView, size, xorBmp, andBmp);
  if (xorBmp.empty()) return result;

  // The transparency page, shown only when the picture brought no transparency of its own.
  if (!result.hasAlpha) {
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
  if (item < 0) item = DepthItemForFormat(xorBmp.format(), 5);
  FinishDepth(xorBmp, andBmp, item, options.opacityThreshold, options.canvas);
  result.xorBmp = std::move(xorBmp);
  result.andBmp = std::move(andBmp);
  return result;
}

}  // namespace quorlen
