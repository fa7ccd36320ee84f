#pragma once
// Where a Windows metafile's picture lies, found from its records alone (no rendering).
//
// The frame is the rectangle of logical coordinates that becomes the picture: the window the
// metafile sets up for its drawing (origin and extent), else the placeable header's bounding
// box; a plain metafile that sets no window has no frame, and the extent of its drawing is the
// picture. Its size in pixels is the placeable frame at 96 pixels per inch, or else the window
// extent in the units of its mapping mode at 96 pixels per inch (the unit-less modes count one
// unit as one pixel, a viewport extent given by the file as its size in pixels).
//
// The frame is also given in the device space of the metafile player (libwmf), which maps
// logical coordinates by the mapping state at each record: device = (logical - window origin)
// x unit size - viewport origin. The renderer maps that rectangle onto the picture's pixels,
// so the frame fills the picture whatever the origin, extent and mapping mode.
// This file is compiled into the platform and into the metafile renderer helper.
#include <cstdint>
#include <optional>
#include <span>

namespace quorlen {

struct WmfFrame {
  // Picture size in pixels at 96 per inch; 0 x 0 when only the drawing gives it.
  int width = 0, height = 0;
  bool hasFrame = false;
  // The frame in the player's device space, left <= right and top <= bottom (when hasFrame).
  double left = 0, top = 0, right = 0, bottom = 0;
  // Device units per pixel of a frameless picture (the player's units are points for the
  // physical mapping modes, pixels otherwise).
  double devicePerPixel = 1;
};

// Unit-less window extents larger than this (in pixels, on the longer side) are scaled down to
// it: a plain metafile says nothing about its size, and such a window is a drawing
// coordinate range rather than a picture size.
constexpr int kWmfUnitlessMaxSide = 4096;

// Scales a unit-less size (pixels) down so that its longer side is at most
// kWmfUnitlessMaxSide, keeping its proportions.
void capWmfUnitlessSize(int& width, int& height);

// Nothing when the bytes are not a metafile whose header and records lie inside them.
std::optional<WmfFrame> findWmfFrame(std::span<const std::uint8_t> bytes);

}  // namespace quorlen
