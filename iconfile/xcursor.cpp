/*
 * Reads and writes X cursor files. ReadXcursor walks the entry table, checks each image or comment
 * chunk against the buffer through ByteReader's bounded reads, and copies pixels and text into an
 * XcursorFile. WriteXcursor computes every chunk offset into the table before writing any chunk. A
 * file that is read and written again has its images first and its comments after, and entries of
 * other types are not carried over.
 */
#include "iconfile/xcursor.h"

#include "platform/byte_reader.h"

namespace quorlen {
namespace {

constexpr std::uint32_t kFileHeaderBytes = 16;
constexpr std::uint32_t kEntryBytes = 12;
constexpr std::uint32_t kImageHeaderBytes = 36;
constexpr std::uint32_t kCommentHeaderBytes = 20;
constexpr std::uint32_t kVersion = 0x10000;
constexpr std::uint32_t kChunkVersion = 1;
// The longest comment kept.
constexpr std::uint32_t kMaxCommentBytes = 1 << 16;

// Grows out by 4 bytes and stores v there through putU32.
void append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  putU32(&out[at], v);
}

}  // namespace

// Only the four magic bytes are tested; ReadXcursor checks the rest of the header.
bool IsXcursorFile(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 'X' && bytes[1] == 'c' && bytes[2] == 'u' &&
         bytes[3] == 'r';
}

XcursorReadResult ReadXcursor(std::span<const std::uint8_t> bytes) {
  XcursorReadResult result;
  const ByteReader r(bytes);
  // Both reads come back empty when the bytes are too short, and that case is refused as
  // NotXcursor together with the magic test.
  auto headerSize = r.u32(4), count = r.u32(12);
  if (!IsXcursorFile(bytes) || !headerSize || !count || *headerSize < kFileHeaderBytes) {
    result.error = XcursorError::NotXcursor;
    return result;
  }
  // The table length is computed in 64 bits, so a huge count cannot wrap. A count over
  // kMaxXcursorEntries is refused before any entry is read.
  if (*count > kMaxXcursorEntries || !r.has(*headerSize, std::uint64_t(*count) * kEntryBytes)) {
    result.error = XcursorError::BadTable;
    return result;
  }
  XcursorFile file;
  // Bytes of pixels and texts taken so far: real files hold each chunk once, so more than the
  // file's size means entries share chunks, which would multiply what is allocated.
  std::uint64_t taken = 0;
  for (std::size_t i = 0; i < *count; ++i) {
    // The entry fields below are read without further checks, because the has() test above covered
    // all count x 12 table bytes from headerSize.
    const std::uint64_t e = *headerSize + std::uint64_t(i) * kEntryBytes;
    const std::uint32_t type = *r.u32(e), subtype = *r.u32(e + 4);
    const std::uint64_t at = *r.u32(e + 8);
    // Records the failing entry's index together with the error.
    auto fail = [&](XcursorError error) {
      result.error = error;
      result.entry = i;
      return result;
    };
    if (type != kXcursorImageType && type != kXcursorCommentType) continue;  // unknown: passed over
    auto chunkHeader = r.u32(at), chunkType = r.u32(at + 4), chunkSubtype = r.u32(at + 8);
    if (!chunkHeader || !chunkType || !chunkSubtype) return fail(XcursorError::ChunkPastEnd);
    // The chunk must be the one its entry names.
    if (*chunkType != type || *chunkSubtype != subtype) return fail(XcursorError::ChunkPastEnd);
    if (type == kXcursorImageType) {
      // The header size must cover the nine 32-bit fields (36 bytes) and lie inside the file.
      // Pixels start right after it, wherever the header size puts them.
      if (*chunkHeader < kImageHeaderBytes || !r.has(at, *chunkHeader))
        return fail(XcursorError::ChunkPastEnd);
      XcursorImage image;
      image.nominalSize = subtype;
      image.width = *r.u32(at + 16);
      image.height = *r.u32(at + 20);
      image.xhot = *r.u32(at + 24);
      image.yhot = *r.u32(at + 28);
      image.delay = *r.u32(at + 32);
      // A hot spot equal to the width or height is accepted; only one beyond it is refused.
      if (image.width == 0 || image.height == 0 || image.width > kMaxXcursorSide ||
          image.height > kMaxXcursorSide || image.xhot > image.width || image.yhot > image.height)
        return fail(XcursorError::BadImage);
      // With sides of at most 0x7fff, 4 * n stays far inside 64 bits.
      const std::uint64_t n = std::uint64_t(image.width) * image.height;
      auto pixels = r.slice(at + *chunkHeader, 4 * n);
      if (!pixels) return fail(XcursorError::ChunkPastEnd);
      taken += 4 * n;
      // Example: in a 100-byte file, two entries pointing at one chunk of 64 pixel bytes take 128
      // bytes, more than 100, so the file is refused as BadTable.
      if (taken > bytes.size()) return fail(XcursorError::BadTable);
      image.pixels.resize(std::size_t(n));
      const ByteReader p(*pixels);
      // Pixels are copied in file order, one 32-bit value each.
      for (std::size_t k = 0; k < n; ++k) image.pixels[k] = *p.u32(4 * k);
      file.images.push_back(std::move(image));
    } else {
      if (*chunkHeader < kCommentHeaderBytes || !r.has(at, *chunkHeader))
        return fail(XcursorError::ChunkPastEnd);
      auto length = r.u32(at + 16);
      if (!length) return fail(XcursorError::ChunkPastEnd);
      // The whole stated length must lie in the file, even though at most kMaxCommentBytes of it
      // is kept.
      auto text = r.slice(at + *chunkHeader, *length);
      if (!text) return fail(XcursorError::ChunkPastEnd);
      const std::size_t kept = std::size_t(std::min<std::uint64_t>(*length, kMaxCommentBytes));
      taken += kept;
      if (taken > bytes.size()) return fail(XcursorError::BadTable);
      file.comments.push_back({subtype, std::string(text->begin(), text->begin() + kept)});
    }
  }
  if (file.images.empty()) {
    result.error = XcursorError::NoImages;
    return result;
  }
  result.file = std::move(file);
  return result;
}

std::vector<std::uint8_t> WriteXcursor(const XcursorFile& file) {
  const std::size_t entries = file.images.size() + file.comments.size();
  std::uint64_t total = kFileHeaderBytes + std::uint64_t(entries) * kEntryBytes;
  for (const XcursorImage& image : file.images) {
    // An image whose pixel count differs from width x height makes the whole write return empty.
    if (image.pixels.size() != std::uint64_t(image.width) * image.height) return {};
    total += kImageHeaderBytes + 4 * std::uint64_t(image.pixels.size());
  }
  for (const XcursorComment& c : file.comments) total += kCommentHeaderBytes + c.text.size();
  // Because the total fits in 32 bits, the 32-bit offsets computed below cannot wrap.
  if (total > 0xFFFFFFFFu || entries > kMaxXcursorEntries) return {};

  std::vector<std::uint8_t> out;
  out.reserve(std::size_t(total));
  out.insert(out.end(), {'X', 'c', 'u', 'r'});
  append32(out, kFileHeaderBytes);
  append32(out, kVersion);
  append32(out, std::uint32_t(entries));
  // Offsets follow the order the chunks are written: all images, then all comments, right after
  // the table.
  std::uint32_t at = kFileHeaderBytes + std::uint32_t(entries) * kEntryBytes;
  for (const XcursorImage& image : file.images) {
    append32(out, kXcursorImageType);
    append32(out, image.nominalSize);
    append32(out, at);
    at += kImageHeaderBytes + 4 * std::uint32_t(image.pixels.size());
  }
  for (const XcursorComment& c : file.comments) {
    append32(out, kXcursorCommentType);
    append32(out, c.kind);
    append32(out, at);
    at += kCommentHeaderBytes + std::uint32_t(c.text.size());
  }
  for (const XcursorImage& image : file.images) {
    for (std::uint32_t v : {kImageHeaderBytes, kXcursorImageType, image.nominalSize, kChunkVersion,
                            image.width, image.height, image.xhot, image.yhot, image.delay})
      append32(out, v);
    for (std::uint32_t px : image.pixels) append32(out, px);
  }
  for (const XcursorComment& c : file.comments) {
    for (std::uint32_t v : {kCommentHeaderBytes, kXcursorCommentType, c.kind, kChunkVersion,
                            std::uint32_t(c.text.size())})
      append32(out, v);
    out.insert(out.end(), c.text.begin(), c.text.end());
  }
  return out;
}

}  // namespace quorlen
