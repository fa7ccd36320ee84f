#pragma once
// Optional sharpening of small icon sizes: shrinking a picture to 32 x 32 or less averages its
// edges away, and a light unsharp mask brings their contrast back.
#include "platform/bitmap.h"

namespace quorlen {

// The largest icon side that is sharpened.
constexpr int kMaxSharpenedSide = 32;
// How much of the difference to the blurred image is added back.
constexpr double kSharpenAmount = 0.6;

// Whether an icon of w x h made from a sw x sh picture is sharpened: both icon sides at most
// kMaxSharpenedSide, and the picture shrunk to make it.
bool SharpensSize(int w, int h, int sw, int sh);

// Unsharp mask on the colour channels of the visible pixels (mask byte 0 and, for 32 bits,
// alpha above 0) of a 24- or 32-bit working image: each channel plus kSharpenAmount times its
// difference to the 3 x 3 (1 2 1) blur over its visible neighbours. Alpha, the mask and hidden
// pixels are not changed.
void SharpenVisible(Bitmap& colour, const Bitmap& mask);

}  // namespace quorlen
