#pragma once
// Alpha adjustment: turning colours on the line from a background colour to a target colour into
// partial transparency of a 32-bit working image, and the list of target candidates.
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace quorlen {

constexpr Color kAlphaDefaultBackground = 0xFFFFFF;
constexpr Color kAlphaDefaultShadow = 0x888888;
constexpr int kAlphaDefaultTolerance = 5;
constexpr int kAlphaDefaultItem = 127;

// For every pixel of the 32-bit `colour` that is opaque in `mask` (0) and inside `region` (0):
// dK = ((pK - aK) * 255) / (bK - aK) per channel (signed, truncated toward zero),
// g = (dB + dG + dR) / 3 (truncated), clamped to 0..255; if every dK is strictly between g - T
// and g + T the alpha byte becomes g. Nothing happens for a non-32-bit image or when a and b are
// equal in any channel. Colour bytes never change. An empty `region` counts as all 0.
void AdjustAlpha(Bitmap& colour, const Bitmap& mask, const Bitmap& region, Color a, Color b, int T);

// Target candidates for background `a` and shadow `s`: for i = 1..249, tK = ((sK - aK) * 255) / i
// + aK (signed, truncated); when all three lie in 0..255 the decimal text of
// tR + tG * 256 + tB * 65536.
std::vector<std::string> BuildColorList(Color a, Color s);
// The list on opening: the 255 greys i = 0..254 (decimal colour values); item 127 is selected.
std::vector<std::string> DefaultColorList();
// An item's text read as a colour value, 0 when it is not a number.
Color ColorOfItem(const std::string& text);

}  // namespace quorlen
