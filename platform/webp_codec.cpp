/*
 * Decodes WebP bytes into a GifImage of 32-bit B, G, R, A frames with straight alpha. decodeWebp
 * checks the RIFF/WEBP signature, reads the bitstream features and rejects sizes over the limits
 * before allocating anything. It then decodes a still picture in one call into an RGBA buffer, or
 * steps an animation frame by frame through libwebp's animation decoder, copying out each whole
 * canvas. decodeWebpFile reads a file and hands its bytes over, and the two error functions turn a
 * WebpError into text or into the frame picker's GifError.
 */
#include "platform/webp_codec.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "platform/file_io.h"

namespace quorlen {

namespace {

// A result with only the error set; its image stays empty.
WebpResult failed(WebpError e) {
  WebpResult r;
  r.error = e;
  return r;
}

// libwebp's RGBA bytes (straight alpha) as our B, G, R, A rows.
void copyRgba(const std::uint8_t* rgba, int w, int h, Bitmap& out) {
  // Source rows are tightly packed at w * 4 bytes, and each pixel swaps its first and third bytes,
  // so RGBA 10, 20, 30, 255 becomes 30, 20, 10, 255.
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* s = rgba + std::size_t(y) * std::size_t(w) * 4;
    std::uint8_t* d = out.scanLine(y);
    for (int x = 0; x < w; ++x, s += 4, d += 4) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = s[3];
    }
  }
}

}  // namespace

bool isWebp(std::span<const std::uint8_t> b) {
  // Bytes 4 to 7, the RIFF size, are not looked at, and fewer than 12 bytes is never WebP.
  return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
         std::memcmp(b.data() + 8, "WEBP", 4) == 0;
}

WebpResult decodeWebp(std::span<const std::uint8_t> bytes, const WebpLimits& limits) {
  if (!isWebp(bytes)) return failed(WebpError::NotWebp);
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
  if (status == VP8_STATUS_NOT_ENOUGH_DATA || status != VP8_STATUS_OK)
    return failed(WebpError::Corrupt);
  const int w = features.width, h = features.height;
  if (w <= 0 || h <= 0) return failed(WebpError::Corrupt);
  // The product is taken in 64 bits, so a 20000 x 20000 picture gives 400000000 without overflow
  // before it meets maxPixels.
  if (w > kMaxBitmapSide || h > kMaxBitmapSide || std::int64_t(w) * h > limits.maxPixels)
    return failed(WebpError::TooLarge);

  WebpResult r;
  // A still picture: libwebp writes straight into a buffer of exactly h rows of w * 4 bytes.
  if (!features.has_animation) {
    std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
    if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), rgba.data(), rgba.size(), w * 4))
      return failed(WebpError::Corrupt);
    Bitmap bm(w, h, PixelFormat::Pf32);
    copyRgba(rgba.data(), w, h, bm);
    r.image.width = w;
    r.image.height = h;
    r.image.frames.push_back(std::move(bm));
    return r;
  }

  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return failed(WebpError::Corrupt);
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &options);
  if (!dec) return failed(WebpError::Corrupt);
  WebPAnimInfo info;
  // The animation's canvas must match the size the features reported, since every frame is stored
  // at w x h.
  if (!WebPAnimDecoderGetInfo(dec, &info) || int(info.canvas_width) != w ||
      int(info.canvas_height) != h) {
    WebPAnimDecoderDelete(dec);
    return failed(WebpError::Corrupt);
  }
  if (info.frame_count == 0) {
    WebPAnimDecoderDelete(dec);
    return failed(WebpError::Corrupt);
  }
  // Checked before any frame is decoded: a 100 x 100 canvas with 50 frames counts 500000 strip
  // pixels.
  if (info.frame_count > std::uint32_t(limits.maxFrames) ||
      std::int64_t(w) * h * std::int64_t(info.frame_count) > limits.maxStripPixels) {
    WebPAnimDecoderDelete(dec);
    return failed(WebpError::TooManyFrames);
  }
  r.image.width = w;
  r.image.height = h;
  while (WebPAnimDecoderHasMoreFrames(dec)) {
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    // The frame buffer belongs to the decoder and is replaced by the next call, so it is copied at
    // once.
    if (!WebPAnimDecoderGetNext(dec, &frame, &timestamp) || !frame) {
      WebPAnimDecoderDelete(dec);
      return failed(WebpError::Corrupt);
    }
    Bitmap bm(w, h, PixelFormat::Pf32);
    copyRgba(frame, w, h, bm);
    r.image.frames.push_back(std::move(bm));
  }
  WebPAnimDecoderDelete(dec);
  if (r.image.frames.empty()) return failed(WebpError::Corrupt);
  return r;
}

WebpResult decodeWebpFile(const std::string& path, const WebpLimits& limits) {
  auto bytes = readWholeFile(path);
  // An existing file that could not be read reports TooLarge, and a missing one reports
  // CannotOpen.
  if (!bytes) return failed(fileExists(path) ? WebpError::TooLarge : WebpError::CannotOpen);
  return decodeWebp(*bytes, limits);
}

const char* webpErrorText(WebpError e) {
  switch (e) {
    case WebpError::None: return "no error";
    case WebpError::CannotOpen: return "cannot open the file";
    case WebpError::NotWebp: return "not a WebP picture";
    case WebpError::Corrupt: return "corrupt WebP data";
    case WebpError::TooLarge: return "picture too large";
    case WebpError::TooManyFrames: return "too many frames";
  }
  return "unknown error";
}

GifError webpAsGifError(WebpError e) {
  switch (e) {
    case WebpError::None: return GifError::None;
    case WebpError::CannotOpen: return GifError::CannotOpen;
    case WebpError::TooLarge: return GifError::TooLarge;
    case WebpError::TooManyFrames: return GifError::TooManyFrames;
    // Neither has a GifError of its own, so both fall through to Corrupt.
    case WebpError::NotWebp:
    case WebpError::Corrupt: break;
  }
  return GifError::Corrupt;
}

}  // namespace quorlen
