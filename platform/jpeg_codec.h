#pragma once
// JPEG reading with libjpeg-turbo: greyscale, RGB/YCbCr, CMYK/YCCK, baseline and progressive
// files all become 24-bit bitmaps, turned as their EXIF orientation says (as a viewer shows
// them). Every failure is a value; nothing throws or aborts.
#include <cstdint>
#include <span>
#include <string>

#include "platform/bitmap.h"

namespace quorlen {

// Truncated: the data ends before the decoder has what it needs (a file cut inside its scan
// data still decodes, its missing rows grey, as viewers show it).
enum class JpegError {
  None,
  CannotOpen,
  NotJpeg,
  Corrupt,
  TooLarge,
  TooManyScans,
  OutOfMemory,
  Unsupported,
  Truncated
};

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

struct JpegScaling {
  // Above 0: the picture is decoded with libjpeg's own scaling (1/2, 1/4 or 1/8) to the smallest
  // size that is still at least as large as the picture fitted inside fitBox x fitBox keeping its
  // proportions; only a whole decode needs the whole picture's memory. Baseline files may then be
  // as large as limits.maxPixels; files of several scans (progressive) keep the whole-picture
  // limit kMaxBitmapPixels, since libjpeg holds all their coefficients.
  int fitBox = 0;
};

struct JpegResult {
  Bitmap bitmap;              // Pf24 on success, empty otherwise
  int width = 0, height = 0;  // the picture's size in its header (also when it is refused)
  JpegError error = JpegError::None;
  bool ok() const { return error == JpegError::None; }
};

JpegResult decodeJpeg(std::span<const std::uint8_t> bytes, const JpegLimits& limits = {},
                      const JpegScaling& scaling = {});
JpegResult decodeJpegFile(const std::string& path, const JpegLimits& limits = {},
                          const JpegScaling& scaling = {});

// The EXIF orientation (1..8) of an APP1 segment's data ("Exif\0\0" and a TIFF block), 1 when it
// has none or an invalid one.
int exifOrientation(std::span<const std::uint8_t> app1);

// `picture` (24 or 32 bits) turned as EXIF orientation `orientation` says: 2 mirrored, 3 turned
// half round, 4 flipped, 5 transposed, 6 turned clockwise, 7 transposed the other way, 8 turned
// anticlockwise; 1 and other values leave it as it is.
Bitmap orientPicture(const Bitmap& picture, int orientation);

const char* jpegErrorText(JpegError e);

}  // namespace quorlen
