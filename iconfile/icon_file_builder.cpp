/*
 * Assembles icon and cursor files. Each add method queues an entry's eight bytes with either a
 * finished block (borrowed, or moved into kept_) or a pointer to an Icon and a depth whose DIB
 * block is made later. limit() checks the image count and the total size. bytes() then lays out
 * the header, the directory and the blocks in one buffer, with images_ order giving both entry
 * order and block order. Borrowed spans and icons are read only when bytes() runs, so they must
 * live until then.
 */
#include "iconfile/icon_file_builder.h"

#include <algorithm>
#include <cstring>

#include "iconfile/dib_block.h"
#include "iconfile/icon_export.h"
#include "platform/byte_reader.h"

namespace quorlen {
// 4 bits give 16 and 1 bit gives 2; 8 bits and more give 0, so a shift of 32 or more never
// happens.
std::uint8_t colourCountForBits(unsigned bits) { return bits < 8 ? std::uint8_t(1u << bits) : 0; }

IconEntryFields cursorEntry(int width, int height, std::uint8_t colorCount, Point hotspot) {
  // A width of 256 is stored as 0 by the & 0xFF. The hot spot goes into the fields that an icon
  // uses for planes and bit count.
  return IconEntryFields{std::uint8_t(width & 0xFF), std::uint8_t(height & 0xFF), colorCount, 0,
                         std::uint16_t(hotspot.x),   std::uint16_t(hotspot.y)};
}

IconEntryFields entryFieldsOf(std::span<const std::uint8_t> entry) {
  const ByteReader r(entry);
  return IconEntryFields{r.u8(0).value_or(0), r.u8(1).value_or(0),  r.u8(2).value_or(0),
                         r.u8(3).value_or(0), r.u16(4).value_or(0), r.u16(6).value_or(0)};
}

void IconFileBuilder::add(const IconEntryFields& entry, std::span<const std::uint8_t> block) {
  images_.push_back({entry, block});
}

void IconFileBuilder::add(const IconEntryFields& entry, std::vector<std::uint8_t>&& block) {
  // push_back on a deque leaves earlier elements where they are, so the spans already taken from
  // earlier kept blocks stay valid.
  kept_.push_back(std::move(block));
  images_.push_back({entry, kept_.back()});
}

std::size_t IconFileBuilder::Image::size() const {
  // An icon's size is computed from the icon and depth on each call; it is not stored.
  return icon ? IconImageBlockSize(*icon, depth) : block.size();
}

bool IconFileBuilder::addDib(const IconEntryFields& entry, const Icon& icon, int depth) {
  // A size of 0 stands for a depth that cannot be written or an empty icon; the image is then not
  // added.
  if (IconImageBlockSize(icon, depth) == 0) return false;
  images_.push_back({entry, {}, &icon, depth});
  return true;
}

bool IconFileBuilder::addIcon(const Icon& icon, int depth) {
  return addDib(IconEntryFields{std::uint8_t(icon.width() & 0xFF),
                                std::uint8_t(icon.height() & 0xFF), 0, 0, 0, std::uint16_t(depth)},
                icon, depth);
}

bool IconFileBuilder::addPng(const Icon& icon, int bitCount) {
  std::vector<std::uint8_t> block = IconPngBytes(icon, bitCount);
  if (block.empty()) return false;
  // The entry says planes 1 and bit count 32 whatever `bitCount` is, because the PNG is always
  // 32-bit RGBA.
  add(IconEntryFields{std::uint8_t(icon.width() & 0xFF), std::uint8_t(icon.height() & 0xFF), 0, 0,
                      1, 32},
      std::move(block));
  return true;
}

bool IconFileBuilder::addCursor(const Icon& icon, int depth, Point hotspot) {
  return addDib(
      cursorEntry(icon.width(), icon.height(), colourCountForBits(unsigned(depth)), hotspot), icon,
      depth);
}

bool IconFileBuilder::addCursorPng(const Icon& icon, int bitCount, Point hotspot) {
  std::vector<std::uint8_t> block = IconPngBytes(icon, bitCount);
  if (block.empty()) return false;
  add(cursorEntry(icon.width(), icon.height(), 0, hotspot), std::move(block));
  return true;
}

IconFileLimit IconFileBuilder::limit() const {
  // Nor is a file written with more entries than our readers take: the images past that count
  // would be in the file but never shown, split or listed again.
  if (images_.size() > kMaxIconDirectoryEntries) return IconFileLimit::TooManyImages;
  // The sum is kept in 64 bits so it cannot wrap. 65535 entries alone take 6 + 16 * 65535 =
  // 1048566 bytes before any image.
  std::uint64_t total = kIconHeaderBytes + kIconEntryBytes * std::uint64_t(images_.size());
  for (const Image& image : images_) total += image.size();
  // The sizes and offsets are 32-bit fields.
  if (total > 0xFFFFFFFFu) return IconFileLimit::TooLarge;
  return IconFileLimit::None;
}

std::vector<std::uint8_t> IconFileBuilder::bytes() const {
  // Once limit() passes, the total fits in 32 bits, so the size and offset casts below keep every
  // bit.
  if (limit() != IconFileLimit::None) return {};
  std::vector<std::size_t> sizes;
  sizes.reserve(images_.size());
  std::size_t total = kIconHeaderBytes + kIconEntryBytes * images_.size();
  // Each size is recorded once, so the entry's size field and the room given to the block agree.
  for (const Image& image : images_) total += sizes.emplace_back(image.size());
  // One buffer for the whole file; blocks of icons are written into it in place.
  std::vector<std::uint8_t> out(total);
  putU16(&out[0], 0);
  putU16(&out[2], std::uint16_t(type_));
  putU16(&out[4], std::uint16_t(images_.size()));
  // Blocks start right after the directory: with 2 images, the first block is at 6 + 32 = 38.
  std::size_t at = kIconHeaderBytes + kIconEntryBytes * images_.size();
  for (std::size_t k = 0; k < images_.size(); ++k) {
    const Image& image = images_[k];
    const IconEntryFields& f = image.entry;
    std::uint8_t* e = &out[kIconHeaderBytes + kIconEntryBytes * k];
    e[0] = f.width;
    e[1] = f.height;
    e[2] = f.colorCount;
    e[3] = f.reserved;
    putU16(e + 4, f.planes);
    putU16(e + 6, f.bitCount);
    putU32(e + 8, std::uint32_t(sizes[k]));
    putU32(e + 12, std::uint32_t(at));
    const std::span<std::uint8_t> place(out.data() + at, sizes[k]);
    if (image.icon) {
      // A block that fails to write drops the whole file rather than leaving a hole in it.
      if (!WriteIconImageBlock(*image.icon, image.depth, place)) return {};
    } else if (!image.block.empty()) {
      std::memcpy(place.data(), image.block.data(), place.size());
    }
    at += sizes[k];
  }
  return out;
}

}  // namespace quorlen
