#pragma once
// JPEG reading with libjpeg-turbo: greyscale, RGB/YCbCr, CMYK/YCCK, baseline and progressive
// files all become 24-bit bitmaps. Every failure is a value; nothing throws or aborts.
#include <cstdint>
#include <span>
#include <string>

#include "platform/bitmap.h"

namespace quorlen {

// Truncated: the data ends before the decoder has what it needs (a file cut inside its scan
// data still decodes, its missing rows grey, as viewers show it).
enum class JpegError { None, CannotOpen, NotJpeg, Corrupt, TooLarge, TooManyScans, OutOfMemory,
                       Unsupported, Truncated };

struct JpegLimits {
  std::int64_t maxPixels = kMaxBitmapPixels;
  // A file must hold at least one byte per this many pixels: a Huffman-coded JPEG spends at
  // least one bit on each 8x8 block of its first component, so a header that claims far more
  // than its data can carry is a truncated or crafted file, refused before any decoding.
  std::int64_t maxPixelsPerFileByte = 4096;
  // Progressive files: scans beyond this many are refused (each scan costs a pass over the
  // whole coefficient buffer, which is how tiny files take very long).
  int maxScans = 100;
  // libjpeg's own cap for its working memory.
  long maxDecoderMemory = 512L * 1024 * 1024;
};

struct JpegResult {
  Bitmap bitmap;  // Pf24 on success, empty otherwise
  JpegError error = JpegError::None;
  bool ok() const { return error == JpegError::None; }
};

JpegResult decodeJpeg(std::span<const std::uint8_t> bytes, const JpegLimits& limits = {});
JpegResult decodeJpegFile(const std::string& path, const JpegLimits& limits = {});

const char* jpegErrorText(JpegError e);

}  // namespace quorlen
