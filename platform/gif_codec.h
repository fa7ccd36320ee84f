#pragma once
// GIF reading with giflib. Frame K is the picture a viewer shows at that moment: the logical
// screen after frames 0..K are drawn at their offsets with their colour tables, each frame's
// transparent index leaving what lies under it, and each earlier frame disposed of as its
// graphic control extension says (kept; its rectangle cleared to transparent; or the screen
// restored to what it was before that frame). The screen starts transparent; every pixel no
// frame has painted is transparent black (alpha 0).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace quorlen {

// Truncated: giflib failed with every byte read (the file ends inside a block).
enum class GifError {
  None,
  CannotOpen,
  NotGif,
  Corrupt,
  TooLarge,
  TooManyFrames,
  NoFrames,
  OutOfMemory,
  Truncated
};

struct GifLimits {
  int maxFrames = 4096;
  std::int64_t maxFramePixels = kMaxBitmapPixels;
  // Every frame is a logical-screen-sized picture: screen width x screen height x frames must
  // stay within this.
  std::int64_t maxStripPixels = kMaxBitmapPixels;
  // Sum of the pixels of all decoded frames (8-bit each).
  std::int64_t maxTotalPixels = 4 * kMaxBitmapPixels;
  // LZW codes are at most 12 bits and one code yields at most 4096 pixels, so a frame cannot
  // hold more than about 2731 pixels per byte of the data left in the file; a frame that claims
  // more than this many is refused before its bitmap is allocated.
  std::int64_t maxPixelsPerFileByte = 8192;
};

// How a frame is put away before the next one is drawn (graphic control extension).
enum class GifDisposal { None, Background, Previous };

struct GifImage {
  // The logical screen; a file that gives it as 0 wide or high uses the extent of its frames.
  int width = 0, height = 0;
  std::vector<Bitmap> frames;  // Pf32, width x height each, alpha 0 where nothing is painted
  std::vector<int> delays;     // each frame's display time in hundredths of a second (0: none)
};

struct GifResult {
  GifImage image;
  GifError error = GifError::None;
  bool ok() const { return error == GifError::None; }
};

// A file with no image at all gives GifError::NoFrames. Pixel indices beyond the colour table
// show black; a frame without any colour table uses a grey ramp (index i = grey i). Parts of a
// frame outside the logical screen are cut off.
GifResult decodeGif(std::span<const std::uint8_t> bytes, const GifLimits& limits = {});
GifResult decodeGifFile(const std::string& path, const GifLimits& limits = {});

const char* gifErrorText(GifError e);

}  // namespace quorlen
