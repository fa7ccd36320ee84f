#pragma once
// Thumbnails: the picture a file manager shows for an icon file, a cursor, an animated cursor or a
// Windows module, at the size it asks for.
//
// The image shown is the one that draws best at that size: the smallest image whose larger side
// is at least the size, else the largest; among images of the same width and height the deepest;
// among equals the first. An icon or cursor file offers all its images, an animated cursor the
// images of the frame its first step shows, a module the images of its first icon group (the icon
// the shell shows for it; when that group names no image the module holds, the next one of the
// first 16 that does; a module without groups offers all its icon images). The image is
// drawn with its transparency, as drawIcon draws it, then shrunk to fit the size (keeping its
// proportions, colours weighted by alpha) or, when it is at most half the size, doubled; it is
// never enlarged further.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "iconfile/ani_reader.h"
#include "platform/bitmap.h"
#include "platform/icon.h"

namespace quorlen {

// Images tried per thumbnail, best first, before giving up on a file whose images cannot be read.
constexpr std::size_t kMaxThumbnailDecodeAttempts = 8;

enum class ThumbnailSource { IconFile, AnimatedCursor, Module };
// What the bytes are: an animated cursor (RIFF "ACON"), an icon or cursor file (reserved 0,
// type 1 or 2), anything else is read as a module.
ThumbnailSource SniffThumbnailSource(std::span<const std::uint8_t> bytes);

// Width, height and depth of an image block from its own header: a PNG stream's IHDR (depth =
// its bits per pixel, at most 32) or a bitmap header of at least 40 bytes (height halved: colour
// and mask rows). Width and height are 0 for a block that is neither, or claims no pixels.
struct ImageMeasure {
  int width = 0, height = 0, depth = 0;
};
ImageMeasure MeasureIconImage(std::span<const std::uint8_t> block);

// Indices of `images` in the order a thumbnail of `size` tries them (images of width or height 0
// are left out): first those whose larger side is at least `size`, smallest first; then the
// others, largest first. Same larger side: the larger area first; same width and height: the
// deeper first; then directory order.
std::vector<std::size_t> RankImagesForSize(std::span<const ImageMeasure> images, int size);

// The size of the thumbnail of a w x h image at `size`: fitted inside size x size keeping its
// proportions when its larger side exceeds `size` (the other side rounded, at least 1), twice its
// size when that still fits, else its own size.
struct ThumbnailSize {
  int width = 0, height = 0;
};
ThumbnailSize ThumbnailSizeFor(int w, int h, int size);

// The icon as a 32-bit B,G,R,A picture of its own size, by the drawing rule: an icon blended by
// its alpha (Icon::alphaBlended) gives its colour image's pixels as they are (alpha 0 as
// transparent black); any other icon is
// drawn over white, and a pixel is transparent (0, 0, 0, 0) exactly where the icon leaves every
// background as it was (mask bit 1, colour black). Pixels the mask inverts keep the colour they
// take over white.
Bitmap IconPicture(const Icon& icon);

// A 32-bit picture scaled to w x h: shrunk by the area average with colours weighted by alpha
// (resampleArea), enlarged by repeating pixels.
Bitmap ScaleThumbnail(const Bitmap& picture32, int w, int h);

enum class ThumbnailError {
  None,
  NotRecognised,  // neither an icon, cursor or animated cursor file nor a module with PE headers
  NoIcon,         // no icon image in it (an empty directory, a module without icon resources)
  Unreadable,     // icon images there, but none of those tried could be decoded
  BadAnimation,   // an animated cursor the reader refuses (see aniError)
};

struct ThumbnailResult {
  Bitmap picture;  // 32-bit B,G,R,A; empty on error
  ThumbnailError error = ThumbnailError::None;
  AniError aniError = AniError::None;
};

// The thumbnail of a whole file's bytes at `size` (at least 1).
ThumbnailResult MakeThumbnail(std::span<const std::uint8_t> bytes, int size);

}  // namespace quorlen
