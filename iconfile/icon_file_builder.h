#pragma once
// Icon and cursor files as bytes, built in one place: the 6-byte header (reserved 0, the type, the
// image count), one 16-byte directory entry per image (eight bytes describing the image, then its
// block's size and offset), then the image blocks in entry order. Every writer of icon files (the
// single-image writer, the splitter's single-image files, the collection writer, quorlen-cli)
// assembles its files here, under the same limits.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/color.h"
#include "platform/icon.h"

namespace quorlen {

// The most entries an icon file's directory can hold (its image count is a 16-bit number): every
// reader takes them all, and no writer makes a file with more.
constexpr std::size_t kMaxIconDirectoryEntries = 65535;

// Bytes of the header and of one directory entry.
constexpr std::size_t kIconHeaderBytes = 6;
constexpr std::size_t kIconEntryBytes = 16;

enum class IconFileType : std::uint16_t { Icon = 1, Cursor = 2 };

// The first eight bytes of a directory entry. In a cursor file the planes and bit-count fields
// hold the hot spot's x and y (cursorEntry).
struct IconEntryFields {
  std::uint8_t width = 0, height = 0;  // pixels, low 8 bits (0 stands for 256)
  std::uint8_t colorCount = 0;
  std::uint8_t reserved = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  friend bool operator==(const IconEntryFields&, const IconEntryFields&) = default;
};

// The colour count an entry gives an image of `bits` bits per pixel: the low 8 bits of 2^bits (2
// for 1 bit, 16 for 4 bits, 0 from 8 bits up), without a shift by 32 or more.
std::uint8_t colourCountForBits(unsigned bits);
// The fields of a cursor image of `width` x `height` with its hot spot.
IconEntryFields cursorEntry(int width, int height, std::uint8_t colorCount, Point hotspot);
// The fields stored in the first eight bytes of `entry` (missing bytes read as 0).
IconEntryFields entryFieldsOf(std::span<const std::uint8_t> entry);

// Why a file was refused: more images than a directory holds, or more bytes than its 32-bit
// offsets reach.
enum class IconFileLimit { None, TooManyImages, TooLarge };

class IconFileBuilder {
 public:
  explicit IconFileBuilder(IconFileType type = IconFileType::Icon) : type_(type) {}

  // An image block as it stands, borrowed: `block` must stay valid until bytes() is called.
  void add(const IconEntryFields& entry, std::span<const std::uint8_t> block);
  // An image block that the builder keeps.
  void add(const IconEntryFields& entry, std::vector<std::uint8_t>&& block);
  // `icon` in DIB form at `depth` (1, 4, 8, 16, 24 or 32), with the entry the single-image writer
  // has always given it: width and height, colour count 0, planes 0, bit count `depth`. In a
  // cursor file use addCursor. False, nothing added, for another depth or an empty icon. The
  // block is written straight into the file by bytes(): `icon` must stay valid until then.
  bool addIcon(const Icon& icon, int depth);
  bool addIcon(const Icon&& icon, int depth) = delete;
  // `icon` in PNG form: a 32-bit PNG with alpha (IconPngBytes, which keeps the colour image's own
  // alpha only when `bitCount` is 32); entry planes 1, bit count 32. False when no PNG is made.
  bool addPng(const Icon& icon, int bitCount);
  // `icon` in DIB form at `depth` as a cursor image with its hot spot (colour count
  // colourCountForBits). False, and kept until bytes(), as addIcon.
  bool addCursor(const Icon& icon, int depth, Point hotspot);
  bool addCursor(const Icon&& icon, int depth, Point hotspot) = delete;
  // `icon` in PNG form (as addPng) as a cursor image with its hot spot (colour count 0).
  bool addCursorPng(const Icon& icon, int bitCount, Point hotspot);

  std::size_t count() const { return images_.size(); }
  IconFileLimit limit() const;
  // The whole file; empty when limit() refuses it.
  std::vector<std::uint8_t> bytes() const;

 private:
  // An image: its block as bytes, or an icon whose DIB block bytes() writes in place.
  struct Image {
    IconEntryFields entry;
    std::span<const std::uint8_t> block;
    const Icon* icon = nullptr;
    int depth = 0;
    std::size_t size() const;
  };
  bool addDib(const IconEntryFields& entry, const Icon& icon, int depth);
  IconFileType type_;
  std::vector<Image> images_;
  std::deque<std::vector<std::uint8_t>> kept_;  // blocks handed over; a deque keeps them in place
};

}  // namespace quorlen
