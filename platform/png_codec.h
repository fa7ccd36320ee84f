#pragma once
// PNG reading and writing with libpng.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/row_stream.h"

namespace quorlen {

struct PngInfo {
  int width = 0, height = 0;
  int bitDepth = 0;    // bits per sample
  int colourType = 0;  // IHDR colour type 0, 2, 3, 4 or 6
  int channels = 0;    // samples per pixel
  bool hasTrns = false;
};

bool isPngSignature(std::span<const std::uint8_t> bytes);
// IHDR of PNG bytes, checked (signature, chunk length 13, "IHDR", sizes > 0).
std::optional<PngInfo> readPngHeader(std::span<const std::uint8_t> bytes);

struct PngImage {
  PngInfo info;
  Bitmap rgba;  // Pf32, B,G,R,A; every colour type expanded (tRNS becomes alpha), 16 bits -> 8
};

// Why PNG bytes could not be decoded.
enum class PngError { None, NotPng, Truncated, Corrupt };

// Decodes PNG bytes. Pictures over 32 megapixels or beyond the Bitmap limits are refused.
// `error`, when given, says why nothing was decoded: bytes that are not a PNG (or only the
// start of a signature, Truncated), data that ends before the picture does, or anything else
// libpng refuses (Corrupt, which includes the size limits).
std::optional<PngImage> decodePng(std::span<const std::uint8_t> bytes, PngError* error = nullptr);
std::optional<PngImage> decodePngFile(const std::string& path);

enum class PngStreamError { None, CannotOpen, NotPng, Truncated, Corrupt, TooLarge };

// Reads a PNG file row by row into `sink`, each row as 8-bit B, G, R, A (every colour type
// expanded as decodePng does), so memory does not grow with the picture. `header` (optional) is
// filled before the sink's begin (its size also when the picture is refused). Pictures over
// `maxPixels` are refused; interlaced files are decoded whole, under the lower of `maxPixels` and
// the limit of a whole picture (kMaxBitmapPixels).
PngStreamError streamPngFile(const std::string& path, RowSink& sink, std::int64_t maxPixels,
                             PngInfo* header = nullptr);

// Colour type 6, 8 bits per sample, from a 32-bit bitmap (its alpha byte as the PNG alpha); a
// bitmap of another format is written opaque. Empty when libpng fails.
std::vector<std::uint8_t> encodePngRgba(const Bitmap& bitmap32);
// Writes through a temporary file and a rename; false on failure.
bool writePngRgbaFile(const Bitmap& bitmap32, const std::string& path);

}  // namespace quorlen
