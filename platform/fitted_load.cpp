/*
 * Loads pictures into bitmaps fitted inside a maxSide square, picking a decoder by extension or
 * else by content. PNG and BMP are streamed: the decoder pushes rows through RowSink objects into
 * a FittingSink, whose AreaResampler is created in begin() from the picture's size, so only the
 * fitted result is held whole. JPEG is decoded at a reduced scale and then fitted, SVG is rendered
 * at the fitted size, and the other kinds load whole through loadPictureAsBitmap and are fitted
 * afterwards. Each success passes through fitted(), which turns an empty bitmap into a Damaged
 * failure.
 */
#include "platform/fitted_load.h"

#include <algorithm>
#include <optional>

#include "platform/area_fit.h"
#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "platform/jpeg_codec.h"
#include "platform/png_codec.h"

namespace quorlen {

namespace {

LoadedPicture failure(PictureReason reason, std::string detail) {
  LoadedPicture r;
  // Only CannotOpen maps to the CannotOpen error; every other reason reports Undecodable, which
  // tooLarge then overrides.
  r.error = reason == PictureReason::CannotOpen ? PictureLoadError::CannotOpen
                                                : PictureLoadError::Undecodable;
  r.reason = reason;
  r.detail = std::move(detail);
  return r;
}

// A refusal by size: the streamed limit when the picture is beyond it, else the whole-picture one.
LoadedPicture tooLarge(std::int64_t pixels) {
  LoadedPicture r = failure(PictureReason::TooLarge, "");
  r.error = PictureLoadError::TooLarge;
  // A count of zero or below, or one above kMaxStreamedPixels, names the streamed limit; a count
  // between the two limits names kMaxBitmapPixels.
  r.pixelLimit = pixels > kMaxStreamedPixels || pixels <= 0 ? kMaxStreamedPixels : kMaxBitmapPixels;
  // Shifting by 20 gives the limit in units of 2^20 pixels, rounded down.
  r.detail = "the picture is larger than " + std::to_string(r.pixelLimit >> 20) + " megapixels";
  return r;
}

// Rows into an area resampler sized, at the first row, to the picture fitted inside the box.
class FittingSink : public RowSink {
 public:
  explicit FittingSink(int maxSide) : maxSide_(maxSide) {}
  bool begin(const RowStreamInfo& info) override {
    const Size s = fitInside(info.width, info.height, maxSide_, maxSide_, false);
    // A zero or negative fitted side refuses the stream by returning false.
    if (s.width <= 0 || s.height <= 0) return false;
    // The resampler exists only after a successful begin(), so row() relies on that; a sink that
    // never began yields an empty Bitmap, which fitted() reports as damaged.
    resampler_.emplace(info.width, info.height, s.width, s.height, info.alpha);
    return true;
  }
  void row(int y, const std::uint8_t* pixels, int bytesPerPixel) override {
    resampler_->addRow(y, pixels, bytesPerPixel);
  }
  Bitmap result() const { return resampler_ ? resampler_->result() : Bitmap(); }

 private:
  int maxSide_;
  std::optional<AreaResampler> resampler_;
};

// PNG rows arrive as B, G, R, A of every colour type; a PNG without transparency goes on as
// colours without alpha, as the whole-picture conversion gives it.
class PngRows : public RowSink {
 public:
  // info_ refers to the PngInfo that the caller hands to streamPngFile; pngKeepsAlpha reads it
  // only when begin() runs.
  PngRows(FittingSink& out, const PngInfo& info) : out_(out), info_(info) {}
  bool begin(const RowStreamInfo& info) override {
    // Width and height pass through, but the alpha flag comes from the PNG's own info rather than
    // from the stream.
    return out_.begin(RowStreamInfo{info.width, info.height, pngKeepsAlpha(info_)});
  }
  // The decoder's byte count is ignored and replaced by 4.
  void row(int y, const std::uint8_t* pixels, int) override { out_.row(y, pixels, 4); }

 private:
  FittingSink& out_;
  const PngInfo& info_;
};

LoadedPicture fitted(Bitmap bm) {
  LoadedPicture r;
  r.bitmap = std::move(bm);
  if (r.bitmap.empty()) return failure(PictureReason::Damaged, "empty picture");
  return r;
}

}  // namespace

LoadedPicture loadFittedJpeg(const std::string& path, int maxSide) {
  JpegLimits limits;
  limits.maxPixels = kMaxStreamedPixels;
  JpegResult r = decodeJpegFile(path, limits, JpegScaling{maxSide});
  if (r.ok()) return fitted(fitPictureInside(r.bitmap, maxSide));
  // The pixel count is multiplied in 64 bits, so large sides cannot overflow int.
  if (r.error == JpegError::TooLarge) return tooLarge(std::int64_t(r.width) * r.height);
  return jpegLoadFailure(r.error);
}

LoadedPicture loadFittedPng(const std::string& path, int maxSide, std::int64_t maxPixels) {
  FittingSink sink(maxSide);
  PngInfo info;
  PngRows rows(sink, info);
  // The caller's limit is capped at kMaxStreamedPixels and never raised.
  switch (streamPngFile(path, rows, std::min(maxPixels, kMaxStreamedPixels), &info)) {
    case PngStreamError::None: return fitted(sink.result());
    case PngStreamError::CannotOpen:
      return failure(PictureReason::CannotOpen, "cannot open the file");
    case PngStreamError::NotPng: return failure(PictureReason::NotPng, "not a PNG file");
    case PngStreamError::Truncated:
      return failure(PictureReason::CutShort, "the PNG data is cut short");
    case PngStreamError::Corrupt: return failure(PictureReason::Damaged, "corrupt PNG data");
    case PngStreamError::TooLarge: return tooLarge(std::int64_t(info.width) * info.height);
  }
  // Reached only for a value outside the listed cases.
  return failure(PictureReason::Damaged, "corrupt PNG data");
}

LoadedPicture loadFittedBmp(const std::string& path, int maxSide, std::int64_t maxPixels) {
  FittingSink sink(maxSide);
  std::int64_t pixels = 0;
  const BmpError e = streamBmpFile(path, sink, std::min(maxPixels, kMaxStreamedPixels), &pixels);
  switch (e) {
    case BmpError::None: return fitted(sink.result());
    case BmpError::TooLarge: return tooLarge(pixels);
    // Every other BMP error goes to bmpLoadFailure, which also gets the path.
    default: return bmpLoadFailure(e, path);
  }
}

LoadedPicture loadFittedPicture(const std::string& path, int frame, int maxSide) {
  PictureKind kind = pictureKindOfPath(path);
  // An unrecognised extension falls back to sniffing the content.
  if (kind == PictureKind::Unknown) kind = sniffPictureKind(path);
  switch (kind) {
    case PictureKind::Bmp: return loadFittedBmp(path, maxSide);
    case PictureKind::Jpeg: return loadFittedJpeg(path, maxSide);
    case PictureKind::Png: return loadFittedPng(path, maxSide);
    case PictureKind::Svg: {
      // Rendered at the fitted size itself, not shrunk from a larger rendering.
      LoadedPicture drawn = svgToBitmap(path, maxSide);
      // A failed rendering is returned unchanged.
      if (!drawn.ok()) return drawn;
      return fitted(std::move(drawn.bitmap));
    }
    case PictureKind::Gif:
    case PictureKind::Webp:
    case PictureKind::Wmf:
    case PictureKind::Unknown: break;
  }
  // GIF, WebP, WMF and still-unknown kinds are decoded whole, with frame choosing the frame, then
  // fitted.
  LoadedPicture whole = loadPictureAsBitmap(path, frame);
  if (!whole.ok()) return whole;
  return fitted(fitPictureInside(whole.bitmap, maxSide));
}

}  // namespace quorlen
