#pragma once
// GIF reading with giflib: every frame as its own 8-bit palette bitmap at its own size, with
// its local colour table or the global one, without its offset on the logical screen, without
// combining it with earlier frames and without applying transparency (the transparent index
// keeps its palette colour). The logical screen size is reported beside the frames.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace quorlen {

enum class GifError { None, CannotOpen, NotGif, Corrupt, TooLarge, TooManyFrames, NoFrames,
                      OutOfMemory };

struct GifLimits {
  int maxFrames = 4096;
  std::int64_t maxFramePixels = kMaxBitmapPixels;
  // The frame picker stacks every frame in a logical-screen-sized slot: screen width x screen
  // height x frames must stay within this.
  std::int64_t maxStripPixels = kMaxBitmapPixels;
  // Sum of the pixels of all decoded frames (8-bit each).
  std::int64_t maxTotalPixels = 4 * kMaxBitmapPixels;
  // LZW codes are at most 12 bits and one code yields at most 4096 pixels, so a frame cannot
  // hold more than about 2731 pixels per byte of the data left in the file; a frame that claims
  // more than this many is refused before its bitmap is allocated.
  std::int64_t maxPixelsPerFileByte = 8192;
};

struct GifImage {
  int width = 0, height = 0;    // logical screen
  std::vector<Bitmap> frames;   // Pf8, palette of 256 entries (unused entries black)
};

struct GifResult {
  GifImage image;
  GifError error = GifError::None;
  bool ok() const { return error == GifError::None; }
};

// A file with no image at all gives GifError::NoFrames. Pixel indices beyond the colour table
// show black; a frame without any colour table uses a grey ramp (index i = grey i).
GifResult decodeGif(std::span<const std::uint8_t> bytes, const GifLimits& limits = {});
GifResult decodeGifFile(const std::string& path, const GifLimits& limits = {});

const char* gifErrorText(GifError e);

}  // namespace quorlen
