#pragma once
// BMP files: reading every common variant, writing uncompressed bottom-up files.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/row_stream.h"

namespace quorlen {

enum class BmpError { None, CannotOpen, Truncated, BadHeader, Unsupported, TooLarge, BadData };

struct BmpResult {
  std::optional<Bitmap> bitmap;
  BmpError error = BmpError::None;
};

// Reads BMP bytes: 1, 4, 8, 16 (5-5-5 and bit fields), 24 and 32 bits (bit fields too), RLE4
// and RLE8, bottom-up and top-down, header sizes 12 (OS/2 core), 40, 52, 56, 64, 108 and 124.
// 1/4/8-bit files give palette bitmaps; 16-bit files give Pf16 (5-6-5); 32-bit files keep their
// fourth byte as alpha. Every read is bounds-checked; dimensions over the Bitmap limits or rows
// that exceed the bytes the file holds are refused before allocation. `maxPixels` lowers the
// picture-size limit for callers that want smaller pictures only (it never raises it).
BmpResult readBmp(std::span<const std::uint8_t> bytes, std::int64_t maxPixels = kMaxBitmapPixels);
BmpResult readBmpFile(const std::string& path);

// Reads a BMP file row by row into `sink`, each row converted as readBmp converts it and handed
// over as B, G, R (32-bit pictures as B, G, R, A), so memory does not grow with the picture.
// Pictures over `maxPixels` are refused; run-length files are read whole, under the lower of
// `maxPixels` and the limit of a whole picture (kMaxBitmapPixels). `pixels` (optional) receives
// the picture's pixel count from its header, also when the picture is refused.
BmpError streamBmpFile(const std::string& path, RowSink& sink, std::int64_t maxPixels,
                       std::int64_t* pixels = nullptr);

// BMP bytes of `bitmap` at its own depth (40-byte header; 16-bit as bit fields 5-6-5;
// palette formats with their colour table; 32-bit with the alpha byte).
std::vector<std::uint8_t> encodeBmp(const Bitmap& bitmap);
// Writes the file through a temporary file in the same folder and a rename; false on failure
// (the previous file then stays as it was).
bool writeBmpFile(const Bitmap& bitmap, const std::string& path);

}  // namespace quorlen
