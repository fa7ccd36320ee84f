/*
 * Fills a connected area of the working colour image and mask column by column, driven by a stack
 * of packed seeds. FillArea checks the images and runs one ScanFill pass, or two for transparency.
 * ScanFill empties the stack and picks the 24- or 32-bit ScanPass, whose pixel test folds in
 * IsFillable's rule. fillCounter_ is shared by both passes and reset when the request ends.
 */
#include "editor/flood_fill.h"

#include <vector>

namespace quorlen {

bool IsFillable(int B, int G, int R, int A, int M, int B0, int G0, int R0, int A0, int M0, int T,
                int Bn, int Gn, int Rn, int An, bool newIsAlphaOnly, bool is32, bool exact) {
  // Two transparent pixels always join; otherwise the mask bytes must match.
  if (M == 255 && M0 == 255) return true;
  if (M != M0) return false;
  // A pixel already holding the new values is refused, so a filled pixel is never taken again.
  if ((newIsAlphaOnly || (B == Bn && G == Gn && R == Rn)) && (!is32 || A == An)) return false;
  if (exact) return B == B0 && G == G0 && R == R0 && A == A0;
  // Needed because with T = 0 span would wrap to the largest unsigned value and pass almost any
  // difference.
  if (T < 1) return false;
  // -T < d < T, as one unsigned comparison per channel.
  const unsigned span = unsigned(2 * T - 1);
  // Example, T = 3, span 5: d = 2 gives 4 and passes; d = 3 gives 5 and d = -3 wraps to a huge
  // value, so both are refused.
  return unsigned(B - B0 + T - 1) < span && unsigned(G - G0 + T - 1) < span &&
         unsigned(R - R0 + T - 1) < span;
}

FloodFiller::FloodFiller() : stack_(kSeedStackCapacity, 0) {}

bool FloodFiller::PushSeed(int x, int y) {
  // Slot 0 stays unused because top_ 0 means empty, so at most kSeedStackCapacity - 1 seeds fit.
  if (top_ + 1 >= stack_.size()) return false;
  ++top_;
  stack_[top_] = (std::uint32_t(std::uint16_t(x)) << 16) | std::uint16_t(y);
  return true;
}

bool FloodFiller::PopSeed(Seed& seed) {
  if (top_ < 1) return false;
  const std::uint32_t v = stack_[top_];
  --top_;
  seed.x = std::uint16_t(v >> 16);
  seed.y = std::uint16_t(v & 0xFFFF);
  return true;
}

void FloodFiller::ClearSeeds() {
  Seed s;
  while (PopSeed(s)) {
  }
}

bool FloodFiller::ScanFill(Bitmap& mask, Bitmap& colour, int x0, int y0, std::int32_t newColor,
                           int similarity, bool transparentPass, std::uint8_t newAlpha) {
  ClearSeeds();
  if (x0 < 0 || y0 < 0 || x0 >= colour.width() || y0 >= colour.height()) return true;
  return colour.bits() == 32
             ? ScanPass<true>(mask, colour, x0, y0, newColor, similarity, transparentPass, newAlpha)
             : ScanPass<false>(mask, colour, x0, y0, newColor, similarity, transparentPass,
                               newAlpha);
}

template <bool Is32>
bool FloodFiller::ScanPass(Bitmap& mask, Bitmap& colour, int x0, int y0, std::int32_t newColor,
                           int similarity, bool transparentPass, std::uint8_t newAlpha) {
  constexpr std::size_t bpp = Is32 ? 4 : 3;
  const int W = colour.width(), H = colour.height();
  const bool alphaOnly = newColor == kAlphaOnlyColor;
  const unsigned Bn = (unsigned(newColor) >> 16) & 0xFF, Gn = (unsigned(newColor) >> 8) & 0xFF,
                 Rn = unsigned(newColor) & 0xFF;

  // Row addresses of both images, collected once per pass.
  std::vector<std::uint8_t*> crow(static_cast<std::size_t>(H)), mrow(static_cast<std::size_t>(H));
  for (int y = 0; y < H; ++y) {
    crow[std::size_t(y)] = colour.scanLine(y);
    mrow[std::size_t(y)] = mask.scanLine(y);
  }

  // A pixel as one number B | G << 8 | R << 16 | A << 24 (A = 0 in a 24-bit image).
  auto load = [](const std::uint8_t* p) -> std::uint32_t {
    std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    if constexpr (Is32) v |= std::uint32_t(p[3]) << 24;
    return v;
  };
  const std::uint32_t seed = load(crow[std::size_t(y0)] + std::size_t(x0) * bpp);
  const int M0 = mrow[std::size_t(y0)][x0];
  const int B0 = int(seed & 0xFF), G0 = int((seed >> 8) & 0xFF), R0 = int((seed >> 16) & 0xFF);
  // The IsFillable rule with this pass's constants folded in: "already holds the new values"
  // compares the colour bytes (unless the colour is -1) and, in a 32-bit image, the alpha.
  const std::uint32_t newValue = Bn | Gn << 8 | Rn << 16 | std::uint32_t(newAlpha) << 24;
  // Colour -1 drops the colour bytes from the comparison and a 24-bit image drops the alpha; with
  // both, the mask is 0 and the seed check below ends the pass at once.
  const std::uint32_t newMask = (alphaOnly ? 0u : 0x00FFFFFFu) | (Is32 ? 0xFF000000u : 0u);
  const int T = similarity;
  const unsigned span = T >= 1 ? unsigned(2 * T - 1) : 0u;

  auto fillable = [&](int x, int y) -> bool {
    const int M = mrow[std::size_t(y)][x];
    if (M == 255 && M0 == 255) return true;
    if (M != M0) return false;
    const std::uint32_t v = load(crow[std::size_t(y)] + std::size_t(x) * bpp);
    if (((v ^ newValue) & newMask) == 0) return false;
    // The transparent pass takes only exact copies of the seed's bytes, alpha included in a 32-bit
    // image.
    if (transparentPass) return v == seed;
    return unsigned(int(v & 0xFF) - B0 + T - 1) < span &&
           unsigned(int((v >> 8) & 0xFF) - G0 + T - 1) < span &&
           unsigned(int((v >> 16) & 0xFF) - R0 + T - 1) < span;
  };

  if (!PushSeed(x0, y0)) return false;
  if (((seed ^ newValue) & newMask) == 0) return true;  // nothing to change

  Seed s;
  while (PopSeed(s)) {
    // fillCounter_ counts the seeds popped by both passes of a request; past kFillBudget the pass
    // stops and keeps what it painted.
    if (++fillCounter_ > kFillBudget) {
      ClearSeeds();
      return false;
    }
    const int x = s.x;
    int row = s.y;
    while (row >= 0 && fillable(x, row)) --row;
    // The upward walk ended on the first row that is not fillable (or -1); painting runs down from
    // the row after it.
    ++row;
    // One seed is pushed per run of fillable pixels in each neighbouring column: fillable rows 3-5
    // and 7 beside the run give seeds at 3 and 7.
    bool spanLeft = false, spanRight = false;
    while (row < H && fillable(x, row)) {
      std::uint8_t* p = crow[std::size_t(row)] + std::size_t(x) * bpp;
      std::uint8_t& m = mrow[std::size_t(row)][x];
      if (transparentPass) {
        m = 255;
        p[0] = p[1] = p[2] = 0;
        if constexpr (Is32) p[3] = newAlpha;
      } else {
        m = 0;
        if (!alphaOnly) {
          p[0] = std::uint8_t(Bn);
          p[1] = std::uint8_t(Gn);
          p[2] = std::uint8_t(Rn);
        }
        if constexpr (Is32) p[3] = newAlpha;
      }
      if (x > 0) {
        const bool f = fillable(x - 1, row);
        if (!spanLeft && f) {
          if (!PushSeed(x - 1, row)) return false;
          spanLeft = true;
        } else if (spanLeft && !f) {
          spanLeft = false;
        }
      }
      if (x < W - 1) {
        const bool f = fillable(x + 1, row);
        if (!spanRight && f) {
          if (!PushSeed(x + 1, row)) return false;
          spanRight = true;
        } else if (spanRight && !f) {
          spanRight = false;
        }
      }
      ++row;
    }
  }
  return true;
}

void FloodFiller::FillArea(Bitmap& mask, Bitmap& colour, bool transparent, int similarity,
                           std::int32_t brushColor, std::uint8_t opacity, int x, int y) {
  // A non-zero counter means a request is still running, so this one is ignored.
  if (fillCounter_ > 0) return;
  fillCounter_ = 0;
  const int bits = colour.bits();
  if ((bits != 24 && bits != 32) || mask.bits() != 8 || mask.width() != colour.width() ||
      mask.height() != colour.height() || x < 0 || y < 0 || x >= colour.width() ||
      y >= colour.height() || colour.width() > 65536 || colour.height() > 65536) {
    lastSeedCount_ = 0;
    return;
  }
  // The counter goes back to 0 however the passes end, so later requests run.
  struct Reset {
    FloodFiller& f;
    ~Reset() {
      f.lastSeedCount_ = f.fillCounter_;
      f.fillCounter_ = 0;
    }
  } reset{*this};
  if (transparent) {
    // Only an opaque start pixel can be made transparent.
    if (mask.scanLine(y)[x] != 0) return;
    // The first pass paints the similar area opaque in the marker colour; the second takes exactly
    // the connected marker pixels and makes them transparent with alpha 0.
    ScanFill(mask, colour, x, y, kFillMarkerColor, similarity, false, 255);
    ScanFill(mask, colour, x, y, 0, 1, true, 0);
  } else {
    ScanFill(mask, colour, x, y, brushColor, similarity, false, opacity);
  }
}

}  // namespace quorlen
