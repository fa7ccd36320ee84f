#pragma once
// Optimised palettes for the 1-, 4- and 8-bit depths: a palette made from the image's own visible
// colours (median cut, then refined), and Floyd-Steinberg error diffusion. Both are choices of the
// colour depth page and of quorlen-cli convert; without them the fixed palettes and nearest
// colours of the formats stay the rule.
#include <vector>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace quorlen {

struct PaletteOptions {
  bool adaptive = false;  // the palette from the image's visible pixels
  bool dither = false;    // Floyd-Steinberg over the visible pixels
  bool any() const { return adaptive || dither; }
};

// At most `count` colours for the visible pixels (mask byte 0) of a 24- or 32-bit image: the
// colours themselves when there are no more than `count`, else the means of the boxes of a median
// cut (the box with the largest squared error split at the median of its widest channel) refined
// by a few rounds of moving each entry to the mean of the pixels nearest to it. When some pixel is
// transparent, one entry is black, the colour a transparent icon pixel must have.
std::vector<PaletteEntry> MedianCutPalette(const Bitmap& colour, const Bitmap& mask, int count);

// The visible pixels of a 24- or 32-bit image in a `bits`-bit (1, 4 or 8) bitmap with `palette`
// (padded with black to 2^bits entries): each the nearest entry, with `dither` the error of each
// visible pixel spread Floyd-Steinberg to its visible neighbours only (the weights of transparent
// neighbours shared among the visible ones). Transparent pixels take the black entry when there
// is one.
Bitmap QuantizeVisible(const Bitmap& colour, const Bitmap& mask, int bits,
                       std::vector<PaletteEntry> palette, bool dither);

// A flattened 24-bit working image to depth item 0, 1 or 2 (1, 4, 8 bits) with the options: the
// adaptive palette or the format's fixed one, dithered or not.
void QuantizeDepthItem(Bitmap& colour, const Bitmap& mask, int item, const PaletteOptions& options);

// The mean distance in RGB between the visible pixels of two images of the same size (their
// colours, whatever their formats), for measuring palettes.
double MeanVisibleColourError(const Bitmap& a, const Bitmap& b, const Bitmap& mask);

}  // namespace quorlen
