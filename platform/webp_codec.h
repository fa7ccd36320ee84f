#pragma once
// WebP pictures through libwebp: a still picture with or without alpha, and an animated one as
// the frames a viewer shows (each the whole canvas, composed by libwebp's animation decoder), in
// the same form as a GIF's frames so the frame picker takes them. Sizes and the frame count are
// checked against the limits before any frame is allocated, and the strip of all frames too.
#include <cstdint>
#include <span>
#include <string>

#include "platform/bitmap.h"
#include "platform/gif_codec.h"

namespace quorlen {

enum class WebpError { None, CannotOpen, NotWebp, Corrupt, TooLarge, TooManyFrames };

struct WebpLimits {
  std::int64_t maxPixels = kMaxBitmapPixels;  // one frame (the canvas)
  int maxFrames = 4096;
  // Canvas width x height x frames: every frame is kept as a whole canvas.
  std::int64_t maxStripPixels = kMaxBitmapPixels;
};

struct WebpResult {
  GifImage image;  // frames Pf32 with straight alpha, width x height each
  WebpError error = WebpError::None;
  bool ok() const { return error == WebpError::None; }
};

// "RIFF", a size, "WEBP".
bool isWebp(std::span<const std::uint8_t> bytes);

WebpResult decodeWebp(std::span<const std::uint8_t> bytes, const WebpLimits& limits = {});
WebpResult decodeWebpFile(const std::string& path, const WebpLimits& limits = {});

const char* webpErrorText(WebpError e);
// The same failure in the frame picker's terms.
GifError webpAsGifError(WebpError e);

}  // namespace quorlen
