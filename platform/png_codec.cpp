/*
 * Decodes PNG bytes or files into 8-bit B, G, R, A bitmaps, streams a file's rows to a RowSink,
 * and encodes 32-bit bitmaps as colour type 6 PNGs, all through libpng with custom read and write
 * callbacks. readPngHeader checks the fixed 33-byte start of the file by hand before libpng is
 * created, so common refusals get a precise error code. readInfo, readRows, streamRows and
 * writeAll each set their own setjmp point, so a libpng error raised by quietError or by a
 * callback returns false from that helper alone. The reader and writer structs record whether a
 * failure came from running out of input or out of memory, and the callers turn that into
 * Truncated or an empty result.
 */
#include "platform/png_codec.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <new>

#include "platform/file_io.h"

// libpng reports errors by longjmp. Every function below that calls libpng under setjmp keeps
// only trivially destructible locals, so a jump never skips a destructor; buffers are owned by
// the callers and handed in as pointers.

namespace quorlen {
namespace {

// The eight bytes every PNG starts with, compared whole by isPngSignature and as a prefix by the
// truncation checks.
constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Reads a big-endian 32-bit value, the byte order of chunk lengths and IHDR sizes; bytes 00 00 00
// 0D give 13.
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

// Jumps back to the setjmp of whichever helper is running, so it never returns to libpng and
// prints nothing.
void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped and decoding goes on.
void quietWarning(png_structp, png_const_charp) {}

// Input state for readFromMemory; pos never exceeds size, since a read that would pass the end
// fails before pos moves.
struct MemoryReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
  bool truncated;  // libpng asked for bytes beyond the end
};

// The check is written as count > size - pos so it cannot overflow. A request past the end raises
// a libpng error instead of returning part of the data, and truncated lets decodePng report
// Truncated rather than Corrupt.
void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (count > r->size - r->pos) {
    r->truncated = true;
    png_error(png, "truncated");
  }
  std::memcpy(out, r->data + r->pos, count);
  r->pos += count;
}

// Output state for writeToMemory; failed marks an allocation failure so encodePngRgba discards the
// partial output.
struct MemoryWriter {
  std::vector<std::uint8_t>* out;
  bool failed;
};

// A throwing insert is caught and turned into a libpng error, so the exception does not travel
// through libpng's frames and the jump lands in writeAll.
void writeToMemory(png_structp png, png_bytep data, png_size_t count) {
  auto* w = static_cast<MemoryWriter*>(png_get_io_ptr(png));
  try {
    w->out->insert(w->out->end(), data, data + count);
  } catch (...) {
    w->failed = true;
    png_error(png, "out of memory");
  }
}
// Nothing is buffered outside the vector, so there is nothing to flush.
void flushMemory(png_structp) {}

// Reads the header and sets the transforms that give 8-bit B, G, R, A rows; pictures over
// `maxPixels` are refused.
bool readInfo(png_structp png, png_infop info, PngInfo* out,
              std::int64_t maxPixels = kMaxBitmapPixels) {
  // Errors raised while the header is read come back here and return false.
  if (setjmp(png_jmpbuf(png))) return false;
  // Lets libpng refuse a width or height over kMaxBitmapSide while it reads IHDR.
  png_set_user_limits(png, kMaxBitmapSide, kMaxBitmapSide);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
  out->width = int(w);
  out->height = int(h);
  out->bitDepth = depth;
  out->colourType = colourType;
  out->channels = png_get_channels(png, info);
  out->hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Refused before any transform is set; the product is taken in 64 bits. With maxPixels
  // 1,000,000, a 2000 by 1000 picture (2,000,000) is refused.
  if (std::int64_t(w) * std::int64_t(h) > maxPixels) return false;

  png_set_expand(png);  // palette -> RGB, grey below 8 bits -> 8 bits, tRNS -> alpha
  // 16-bit samples become 8-bit, so every channel is one byte.
  png_set_strip_16(png);
  // Grey and grey-alpha gain three colour channels.
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  // Output order becomes B, G, R, matching the Pf32 rows the callers read into.
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // only acts where there is no alpha yet
  // Makes png_read_image run every pass, so an interlaced file arrives as the finished picture.
  png_set_interlace_handling(png);
  // Applies the transforms so the row size below describes the output format.
  png_read_update_info(png, info);
  // Ensures the transforms gave exactly 4 bytes per pixel, the layout the callers' buffers assume;
  // a 100-pixel row must be 400 bytes.
  return png_get_rowbytes(png, info) == std::size_t(w) * 4;
}

// Each row pointer must hold the row size readInfo checked; png_read_end then reads the chunks
// after the image data.
bool readRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

// Input state for readFromFile; the FILE stays owned by streamPngFile.
struct FileReader {
  std::FILE* f;
  bool truncated;  // libpng asked for bytes beyond the end of the file
};

// A short fread, from end of file or a read error alike, is reported as truncation.
void readFromFile(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<FileReader*>(png_get_io_ptr(png));
  if (std::fread(out, 1, count, r->f) != count) {
    r->truncated = true;
    png_error(png, "truncated");
  }
}

// Reads the rows of a non-interlaced picture one at a time into `row` and hands each to `sink`.
bool streamRows(png_structp png, png_infop info, png_bytep row, int height, RowSink* sink) {
  // Every row overwrites the same buffer before the sink sees it, so its bytes change on the next
  // row; 4 is the bytes per pixel.
  if (setjmp(png_jmpbuf(png))) return false;
  for (int y = 0; y < height; ++y) {
    png_read_row(png, row, nullptr);
    sink->row(y, row, 4);
  }
  png_read_end(png, info);
  return true;
}

// Valid once png_read_info has run, which readInfo does.
bool isInterlaced(png_structp png, png_infop info) {
  return png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
}

// Writes 8-bit RGBA with default compression and filtering, never interlaced.
bool writeAll(png_structp png, png_infop info, int w, int h, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Swaps the caller's B, G, R, A rows to PNG's R, G, B, A order as they are written.
  png_set_bgr(png);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

// Fewer than eight bytes is never a signature.
bool isPngSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

std::optional<PngInfo> readPngHeader(std::span<const std::uint8_t> bytes) {
  // 33 bytes: 8 of signature, 8 of chunk length and type, 13 of IHDR data and 4 of CRC; the CRC is
  // not checked.
  if (!isPngSignature(bytes) || bytes.size() < 8 + 8 + 13 + 4) return std::nullopt;
  const std::uint8_t* p = bytes.data();
  // IHDR must be the first chunk and exactly 13 bytes long.
  if (be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return std::nullopt;
  PngInfo info;
  const std::uint32_t w = be32(p + 16), h = be32(p + 20);
  // Sizes above INT_MAX are refused so the casts to int stay positive.
  if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return std::nullopt;
  info.width = int(w);
  info.height = int(h);
  // The bit depth is stored as read; only the colour type is checked here.
  info.bitDepth = p[24];
  info.colourType = p[25];
  // Samples per pixel for each colour type; a palette index (type 3) is one sample, and any other
  // type refuses the header.
  switch (info.colourType) {
    case 0: info.channels = 1; break;
    case 2: info.channels = 3; break;
    case 3: info.channels = 1; break;
    case 4: info.channels = 2; break;
    case 6: info.channels = 4; break;
    default: return std::nullopt;
  }
  // Look for a tRNS chunk before the image data; the walk stops at the end of the bytes.
  std::size_t pos = 8 + 8 + 13 + 4;
  // Each chunk takes 12 bytes plus its data (length, type, data, CRC); a chunk of length 20 at 33
  // moves pos to 65. A walk that runs out of bytes leaves hasTrns false.
  while (pos + 8 <= bytes.size()) {
    const std::uint64_t len = be32(p + pos);
    if (std::memcmp(p + pos + 4, "tRNS", 4) == 0) {
      info.hasTrns = true;
      break;
    }
    // tRNS only counts before the image data, so the walk ends at IDAT or IEND.
    if (std::memcmp(p + pos + 4, "IDAT", 4) == 0 || std::memcmp(p + pos + 4, "IEND", 4) == 0) break;
    // A length larger than the whole input ends the walk early.
    if (len > bytes.size()) break;
    pos += std::size_t(len) + 12;
  }
  return info;
}

// why refers to `error` or to a local, so the code below writes it without checking for null.
std::optional<PngImage> decodePng(std::span<const std::uint8_t> bytes, PngError* error) {
  PngError unused = PngError::None;
  PngError& why = error ? *error : unused;
  why = PngError::None;
  // A short input that matches the start of the signature, such as its first 4 bytes alone, is
  // Truncated; anything else without the signature is NotPng.
  if (!isPngSignature(bytes)) {
    const bool prefix = !bytes.empty() && bytes.size() < 8 &&
                        std::memcmp(bytes.data(), kSignature, bytes.size()) == 0;
    why = prefix ? PngError::Truncated : PngError::NotPng;
    return std::nullopt;
  }
  // IHDR must be the first chunk; libpng would also take a file that puts an unknown chunk
  // before it, which the header checks of the callers refuse.
  if (!readPngHeader(bytes)) {
    // Under 33 bytes the header was cut short; otherwise it is malformed.
    why = bytes.size() < 8 + 8 + 13 + 4 ? PngError::Truncated : PngError::Corrupt;
    return std::nullopt;
  }
  // From here every failure that does not flag truncation is Corrupt, including libpng allocation
  // failures and the size limits.
  why = PngError::Corrupt;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  // Reading starts at position 0, so libpng checks the signature itself.
  MemoryReader reader{bytes.data(), bytes.size(), 0, false};
  png_set_read_fn(png, &reader, readFromMemory);

  std::optional<PngImage> result;
  PngInfo header;
  // A refused header or size skips decoding; the read struct is still destroyed below.
  if (readInfo(png, info, &header)) {
    try {
      PngImage image;
      image.info = header;
      // An allocation in this block that throws a std::exception leads to an empty result through
      // the catch below.
      image.rgba = Bitmap(header.width, header.height, PixelFormat::Pf32);
      std::vector<png_bytep> rows(std::size_t(header.height));
      // libpng writes straight into the bitmap's scan lines, so no copy follows.
      for (int y = 0; y < header.height; ++y) rows[std::size_t(y)] = image.rgba.scanLine(y);
      // readRows has its own jump point, so a libpng error returns false here rather than jumping
      // past the vector's destructor.
      if (readRows(png, info, rows.data())) result = std::move(image);
    } catch (const std::exception&) {
      result.reset();
    }
  }
  // Runs on every path once the structs exist, failed header reads included.
  png_destroy_read_struct(&png, &info, nullptr);
  // Truncated replaces Corrupt only when the reader ran past the end of the bytes.
  if (result)
    why = PngError::None;
  else if (reader.truncated)
    why = PngError::Truncated;
  return result;
}

std::optional<PngImage> decodePngFile(const std::string& path) {
  // An unreadable file gives nullopt, and the decode error is not passed on.
  auto bytes = readWholeFile(path);
  if (!bytes) return std::nullopt;
  return decodePng(*bytes);
}

PngStreamError streamPngFile(const std::string& path, RowSink& sink, std::int64_t maxPixels,
                             PngInfo* header) {
  // Closes the file on every return.
  struct File {
    std::FILE* f = nullptr;
    ~File() {
      if (f) std::fclose(f);
    }
  } file;
  std::error_code ec;
  // Directories and other non-regular paths are CannotOpen; ec keeps the check from throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return PngStreamError::CannotOpen;
  file.f = std::fopen(path.c_str(), "rb");
  if (!file.f) return PngStreamError::CannotOpen;
  // Holds the fixed 33-byte start that readPngHeader needs; a shorter file leaves got below 33.
  std::uint8_t first[8 + 8 + 13 + 4] = {};
  const std::size_t got = std::fread(first, 1, sizeof first, file.f);
  const auto ihdr = readPngHeader(std::span<const std::uint8_t>(first, got));
  if (!ihdr) {
    // A signature (or the start of one) without its whole header is a file cut short.
    const bool signature =
        got > 0 && std::memcmp(first, kSignature, std::min<std::size_t>(got, 8)) == 0;
    if (!signature) return PngStreamError::NotPng;
    // A full 33 bytes with a bad IHDR is Corrupt; fewer bytes is Truncated.
    return got < sizeof first ? PngStreamError::Truncated : PngStreamError::Corrupt;
  }
  // Filled before the size checks so the caller learns the size of a refused picture.
  if (header) *header = *ihdr;
  // Refuses oversized pictures from the hand-parsed header before libpng allocates anything.
  if (ihdr->width > kMaxBitmapSide || ihdr->height > kMaxBitmapSide ||
      std::int64_t(ihdr->width) * ihdr->height > maxPixels)
    return PngStreamError::TooLarge;
  // libpng reads from the start of the file, signature included.
  std::rewind(file.f);

  // Destroys the read struct, and the info struct once created, on every return.
  struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reader() {
      if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
  } r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (!r.png) return PngStreamError::Corrupt;
  r.info = png_create_info_struct(r.png);
  if (!r.info) return PngStreamError::Corrupt;
  FileReader reader{file.f, false};
  png_set_read_fn(r.png, &reader, readFromFile);
  // Turns a libpng failure into Truncated when the file ran out, otherwise into Corrupt.
  const auto failed = [&] {
    return reader.truncated ? PngStreamError::Truncated : PngStreamError::Corrupt;
  };
  PngInfo h;
  // maxPixels is applied again inside readInfo, which also sets the transforms.
  if (!readInfo(r.png, r.info, &h, maxPixels)) return failed();
  // Replaces the hand-parsed header with libpng's values.
  if (header) *header = h;

  if (isInterlaced(r.png, r.info)) {
    // The passes of an interlaced picture fill the whole picture in turn: it is decoded whole,
    // under the limit of a whole picture.
    if (std::int64_t(h.width) * h.height > std::min(maxPixels, kMaxBitmapPixels))
      return PngStreamError::TooLarge;
    Bitmap whole(h.width, h.height, PixelFormat::Pf32);
    std::vector<png_bytep> rows(std::size_t(h.height));
    for (int y = 0; y < h.height; ++y) rows[std::size_t(y)] = whole.scanLine(y);
    if (!readRows(r.png, r.info, rows.data())) return failed();
    // begin comes only after a complete decode, so a sink sees nothing of an interlaced file that
    // fails; a refusal by the sink is reported as TooLarge.
    if (!sink.begin(RowStreamInfo{h.width, h.height, true})) return PngStreamError::TooLarge;
    for (int y = 0; y < h.height; ++y) sink.row(y, whole.scanLine(y), 4);
    return PngStreamError::None;
  }
  // For a non-interlaced file begin comes first, so a failure inside streamRows leaves the sink
  // with the rows already delivered.
  if (!sink.begin(RowStreamInfo{h.width, h.height, true})) return PngStreamError::TooLarge;
  // One row of 4 bytes per pixel, the size readInfo checked.
  std::vector<std::uint8_t> row(std::size_t(h.width) * 4);
  if (!streamRows(r.png, r.info, row.data(), h.height, &sink)) return failed();
  return PngStreamError::None;
}

// An empty bitmap gives an empty vector, the same result as a libpng failure.
std::vector<std::uint8_t> encodePngRgba(const Bitmap& bitmap32) {
  if (bitmap32.empty()) return {};
  Bitmap converted;
  const Bitmap* src = &bitmap32;
  // Any format other than 32 bits is copied and converted, leaving the input untouched.
  if (bitmap32.bits() != 32) {
    // A picture without alpha is written opaque.
    converted = bitmap32;
    converted.setFormat(PixelFormat::Pf32);
    for (int y = 0; y < converted.height(); ++y)
      for (int x = 0; x < converted.width(); ++x) converted.setAlpha(x, y, 255);
    src = &converted;
  }
  std::vector<std::uint8_t> out;
  // Row pointers into the source; the const_cast is there because png_write_image takes non-const
  // rows.
  std::vector<png_bytep> rows(std::size_t(src->height()));
  for (int y = 0; y < src->height(); ++y)
    rows[std::size_t(y)] = const_cast<png_bytep>(src->scanLine(y));

  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  MemoryWriter writer{&out, false};
  png_set_write_fn(png, &writer, writeToMemory, flushMemory);
  // rows point into src, which stays alive until writeAll returns.
  const bool ok = writeAll(png, info, src->width(), src->height(), rows.data());
  png_destroy_write_struct(&png, &info);
  // A jump in writeAll or a failed append discards whatever bytes were written.
  if (!ok || writer.failed) return {};
  return out;
}

bool writePngRgbaFile(const Bitmap& bitmap32, const std::string& path) {
  const auto bytes = encodePngRgba(bitmap32);
  // An empty encoding returns false before the file is touched.
  return !bytes.empty() && writeFileAtomic(path, bytes);
}

}  // namespace quorlen
