#pragma once
// X cursor files (the cursors of Linux cursor themes).
//
// The file: a 16-byte header ("Xcur", header size 16, version, entry count), a table of entries
// (type, subtype, position; 12 bytes each), and the chunks the entries point at. Every chunk
// starts with its header size, type, subtype and version. An image chunk (type 0xfffd0002, its
// subtype the nominal size) continues with width, height, hot spot x and y and the delay in
// milliseconds, then width x height 32-bit ARGB pixels with premultiplied alpha, row by row
// from the top. A comment chunk (type 0xfffe0001) holds a length and UTF-8 text. An animated
// cursor holds several images of one nominal size, shown in table order, each for its delay;
// several nominal sizes hold the same cursor at different sizes.
//
// The file is untrusted: the table and every chunk are checked against the real file size in
// 64 bits, sides are limited as X limits them, and pixels are only allocated for what the file
// holds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorlen {

constexpr std::uint32_t kXcursorImageType = 0xfffd0002u;
constexpr std::uint32_t kXcursorCommentType = 0xfffe0001u;
// The longest side an image may have, and the most table entries read.
constexpr std::uint32_t kMaxXcursorSide = 0x7fff;
constexpr std::size_t kMaxXcursorEntries = 65535;

struct XcursorImage {
  std::uint32_t nominalSize = 0;
  std::uint32_t width = 0, height = 0;
  std::uint32_t xhot = 0, yhot = 0;
  std::uint32_t delay = 0;            // milliseconds
  std::vector<std::uint32_t> pixels;  // ARGB, premultiplied, top row first
  friend bool operator==(const XcursorImage&, const XcursorImage&) = default;
};

struct XcursorComment {
  std::uint32_t kind = 0;  // 1 copyright, 2 licence, 3 other
  std::string text;
};

struct XcursorFile {
  std::vector<XcursorImage> images;  // in table order
  std::vector<XcursorComment> comments;
};

enum class XcursorError {
  None,
  NotXcursor,    // no "Xcur" header
  BadTable,      // the entry table runs past the end of the file, has too many entries, or
                 // names the same data more than once
  ChunkPastEnd,  // an entry's chunk (or its pixels) lies beyond the end of the file
  BadImage,  // an image chunk with a side of 0 or over kMaxXcursorSide, or its hot spot beyond it
  NoImages,  // no image at all
};

struct XcursorReadResult {
  std::optional<XcursorFile> file;  // set exactly when error is None
  XcursorError error = XcursorError::None;
  std::size_t entry = 0;  // the table entry an error is about
};

bool IsXcursorFile(std::span<const std::uint8_t> bytes);
XcursorReadResult ReadXcursor(std::span<const std::uint8_t> bytes);

// The file's bytes: images then comments, in the order given. Empty when an image's pixels do
// not match its size or the file would pass 4 GiB.
std::vector<std::uint8_t> WriteXcursor(const XcursorFile& file);

}  // namespace quorlen
