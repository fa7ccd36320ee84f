#pragma once
// Cursor files: icon files of type 2 whose directory entries hold each image's hot spot (the
// point of the image that the pointer's position names) in the planes and bit-count fields.
#include <cstdint>
#include <span>
#include <vector>

#include "iconfile/icon_file_builder.h"
#include "platform/color.h"

namespace quorlen {

// True when `file` starts with a cursor file's header: reserved 0, type 2.
bool IsCursorFileBytes(std::span<const std::uint8_t> file);

// The hot spot a cursor entry holds.
inline Point HotspotOf(const IconEntryFields& entry) { return {entry.planes, entry.bitCount}; }

// A hot spot given in the pixels of a `fromWidth` x `fromHeight` picture, moved to an image of
// `toWidth` x `toHeight`: each coordinate scaled and rounded to the nearest pixel, then clamped
// inside the image (0 .. side - 1).
Point ScaleHotspot(Point hotspot, int fromWidth, int fromHeight, int toWidth, int toHeight);

// A single-image cursor file holding `block` under the directory entry `entry` (size and offset
// are the builder's).
std::vector<std::uint8_t> SingleCursorFileBytes(const IconEntryFields& entry,
                                                std::span<const std::uint8_t> block);

// A cursor entry for an image block: the fields the splitter gives the block (EntryFromImageBlock)
// with the hot spot in place of planes and bit count.
IconEntryFields CursorEntryForBlock(std::span<const std::uint8_t> block, Point hotspot);

}  // namespace quorlen
