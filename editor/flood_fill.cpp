#include "editor/flood_fill.h"

#include <vector>

namespace quorlen {

bool IsFillable(int B, int G, int R, int A, int M, int B0, int G0, int R0, int A0, int M0, int T,
                int Bn, int Gn, int Rn, int An, bool newIsAlphaOnly, bool is32, bool exact) {
  if (M == 255 && M0 == 255) return true;
  if (M != M0) return false;
  if ((newIsAlphaOnly || (B == Bn && G == Gn && R == Rn)) && (!is32 || A == An)) return false;
  if (exact) return B == B0 && G == G0 && R == R0 && A == A0;
  if (T < 1) return false;
  // -T < d < T, as one unsigned comparison per channel.
  const unsigned span = unsigned(2 * T - 1);
  return unsigned(B - B0 + T - 1) < span && unsigned(G - G0 + T - 1) < span &&
         unsigned(R - R0 + T - 1) < span;
}

FloodFiller::FloodFiller() : stack_(kSeedStackCapacity, 0) {}

bool FloodFiller::PushSeed(int x, int y) {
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
  const int W = colour.width(), H = colour.height();
  if (x0 < 0 || y0 < 0 || x0 >= W || y0 >= H) return true;
  const bool is32 = colour.bits() == 32;
  const std::size_t bpp = is32 ? 4 : 3;
  const bool alphaOnly = newColor == kAlphaOnlyColor;
  const int Bn = (newColor >> 16) & 0xFF, Gn = (newColor >> 8) & 0xFF, Rn = newColor & 0xFF;
  const int An = newAlpha;

  // Row addresses of both images, collected once per pass.
  std::vector<std::uint8_t*> crow(static_cast<std::size_t>(H)), mrow(static_cast<std::size_t>(H));
  for (int y = 0; y < H; ++y) {
    crow[std::size_t(y)] = colour.scanLine(y);
    mrow[std::size_t(y)] = mask.scanLine(y);
  }

  const std::uint8_t* seedPx = crow[std::size_t(y0)] + std::size_t(x0) * bpp;
  const int M0 = mrow[std::size_t(y0)][x0];
  const int B0 = seedPx[0], G0 = seedPx[1], R0 = seedPx[2], A0 = is32 ? seedPx[3] : 0;

  auto fillable = [&](int x, int y) {
    const std::uint8_t* p = crow[std::size_t(y)] + std::size_t(x) * bpp;
    return IsFillable(p[0], p[1], p[2], is32 ? p[3] : 0, mrow[std::size_t(y)][x], B0, G0, R0, A0,
                      M0, similarity, Bn, Gn, Rn, An, alphaOnly, is32, transparentPass);
  };

  if (!PushSeed(x0, y0)) return false;
  {
    const bool sameColour = alphaOnly || (B0 == Bn && G0 == Gn && R0 == Rn);
    if (sameColour && (!is32 || A0 == An)) return true;
  }

  Seed s;
  while (PopSeed(s)) {
    if (++fillCounter_ > kFillBudget) {
      ClearSeeds();
      return false;
    }
    const int x = s.x;
    int row = s.y;
    while (row >= 0 && fillable(x, row)) --row;
    ++row;
    bool spanLeft = false, spanRight = false;
    while (row < H && fillable(x, row)) {
      std::uint8_t* p = crow[std::size_t(row)] + std::size_t(x) * bpp;
      std::uint8_t& m = mrow[std::size_t(row)][x];
      if (transparentPass) {
        m = 255;
        p[0] = p[1] = p[2] = 0;
        if (is32) p[3] = newAlpha;
      } else {
        m = 0;
        if (!alphaOnly) {
          p[0] = std::uint8_t(Bn); p[1] = std::uint8_t(Gn); p[2] = std::uint8_t(Rn);
        }
        if (is32) p[3] = newAlpha;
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
    if (mask.scanLine(y)[x] != 0) return;
    ScanFill(mask, colour, x, y, kFillMarkerColor, similarity, false, 255);
    ScanFill(mask, colour, x, y, 0, 1, true, 0);
  } else {
    ScanFill(mask, colour, x, y, brushColor, similarity, false, opacity);
  }
}

}  // namespace quorlen
