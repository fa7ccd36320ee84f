#pragma once
// A cursor in memory, whatever file it came from: frames of images (each image block with its
// directory entry, whose planes and bit-count fields hold the hot spot) and the steps that show
// them. A cursor file is one frame shown once; an animated cursor keeps its frames and steps;
// an X cursor file's images of one nominal size are its frames. The conversions between the
// forms live here, so that every command reads and writes cursors the same way.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "iconfile/ani_cursor.h"
#include "iconfile/ani_writer.h"
#include "iconfile/icon_file_builder.h"
#include "iconfile/xcursor.h"
#include "platform/icon.h"

namespace quorlen {

struct CursorImage {
  IconEntryFields entry;
  std::vector<std::uint8_t> block;
};

struct CursorFrame {
  bool cursor = true;  // the entries hold hot spots (false: an icon's images)
  std::vector<CursorImage> images;
};

struct CursorAnimation {
  std::vector<CursorFrame> frames;
  std::vector<AniStep> steps;  // one step of rate 0 for a still cursor
  std::string title, artist;
};

// Display times: animated cursors count jiffies (1/60 s), X cursors milliseconds. Both ways
// round to the nearest, so jiffies taken to milliseconds and back are the same jiffies; a
// time of milliseconds never gives 0 jiffies.
std::uint32_t JiffiesToMilliseconds(std::uint32_t jiffies);
std::uint32_t MillisecondsToJiffies(std::uint32_t ms);

// An icon or cursor file as one frame shown once: its images as they stand (empty when it has
// none), as far as their blocks together fit in the file (entries sharing a block are not
// copied without end).
CursorAnimation CursorFromIconFile(std::span<const std::uint8_t> file);
// An animated cursor read by ReadAniCursor from `bytes`.
CursorAnimation CursorFromAni(std::span<const std::uint8_t> bytes, const AniCursor& ani);
// An X cursor: frame k holds the k-th image of every nominal size (sizes with fewer images
// repeat their last), each a 32-bit cursor image; step k shows frame k for the delay of the
// first size's k-th image. A still cursor (one image per size) gets one step of rate 0.
CursorAnimation CursorFromXcursor(const XcursorFile& x);

// The 32-bit cursor image of an X cursor image: alpha taken back from premultiplied, AND bit 1
// where alpha is 0, the hot spot kept inside the image.
Icon IconFromXcursorImage(const XcursorImage& image);
// The X cursor image of an icon: 32-bit ARGB premultiplied (an icon without alpha opaque where
// its mask is clear, transparent where set), nominal size the longer side.
XcursorImage XcursorImageFromIcon(const Icon& icon, Point hotspot, std::uint32_t delayMs);

// One frame as an icon or cursor file.
std::vector<std::uint8_t> CursorFrameFileBytes(const CursorFrame& frame);

// For an X cursor file: every nominal size (ascending) with every step's image of that size in
// step order (a frame without that size gives its nearest one), each with the step's display
// time (0 for a still cursor). False when an image
// block cannot be decoded (`badFrame` names its frame).
bool XcursorFromCursor(const CursorAnimation& cursor, XcursorFile& out, std::size_t& badFrame);

// For an animated cursor file: every frame as a cursor file, every step.
AniContent AniFromCursor(const CursorAnimation& cursor);

}  // namespace quorlen
