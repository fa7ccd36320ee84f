#pragma once
// The fixed palettes of the pixel formats and nearest-colour mapping onto them.
#include <cstdint>
#include <vector>

#include "platform/color.h"

namespace quorlen {

// 256-colour halftone palette: index 0 black, 1..214 the 6x6x6 colour cube without black and
// white, 215..254 a ramp of 40 greys, 255 white.
const std::vector<PaletteEntry>& halftonePalette();
// The 16 standard colours: 000000, 800000, 008000, 808000, 000080, 800080, 008080, 808080,
// C0C0C0, FF0000, 00FF00, FFFF00, 0000FF, FF00FF, 00FFFF, FFFFFF (as RGB).
const std::vector<PaletteEntry>& standard16Palette();
// Black (index 0) and white (index 1).
const std::vector<PaletteEntry>& monochromePalette();

// Nearest entry by squared RGB distance, ties to the lower index. These go through lookups
// computed once, never a search over the palette per pixel.
std::uint8_t nearestHalftone(int r, int g, int b);
std::uint8_t nearestStandard16(int r, int g, int b);
std::uint8_t nearestMonochrome(int r, int g, int b);
// Nearest index in an arbitrary palette (a plain search; for palettes of files).
std::uint8_t nearestInPalette(const std::vector<PaletteEntry>& pal, int r, int g, int b);

}  // namespace quorlen
