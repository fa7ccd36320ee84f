#pragma once
// Pictures of an icon: a PNG with an alpha channel and a BMP drawn over a background colour.
// Both file writers go through a temporary file beside the target and a rename, so a failed
// write leaves any previous file at the path as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/icon.h"

namespace quorlen {

// W x H 32-bit B,G,R,A picture of the icon: where the AND mask is set the pixel is fully
// transparent black (0, 0, 0, 0); elsewhere the colour image's blue, green and red, with the
// colour image's own alpha when `bitCount` is 32 and 255 otherwise. A monochrome icon takes
// its XOR rows as white and black. Empty for an empty icon.
Bitmap IconRgba(const Icon& icon, int bitCount);
// PNG bytes (colour type 6, 8 bits per sample) of IconRgba; empty on failure.
std::vector<std::uint8_t> IconPngBytes(const Icon& icon, int bitCount);
// Writes IconPngBytes to `path` atomically; false when nothing could be written.
bool IconToPng(const Icon& icon, int bitCount, const std::string& path);

// 24-bit picture of the icon's size filled with `background`, with the icon drawn on it at
// (0, 0) at its own size (mask and alpha blend it over the background).
Bitmap IconOverBackground(const Icon& icon, Color background);
// Writes IconOverBackground as a 24-bit BMP file atomically; false on failure.
bool IconToBmp(const Icon& icon, Color background, const std::string& path);

}  // namespace quorlen
