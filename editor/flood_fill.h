#pragma once
// Scanline seed fill of the paint page on the working colour image (24- or 32-bit) and mask
// (8-bit, 255 = transparent). Seeds live on a fixed stack owned by FloodFiller, allocated once;
// one fill request takes at most kFillBudget seeds, shared by both passes of a transparent fill.
#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace quorlen {

// Brush colour value meaning "keep the colour bytes, change only the alpha".
constexpr std::int32_t kAlphaOnlyColor = -1;
// Colour the first pass of a transparent fill paints, red 1, green 0, blue 0.
constexpr std::int32_t kFillMarkerColor = 0x000001;
constexpr std::size_t kSeedStackCapacity = 4194304;
constexpr int kFillBudget = 10240;

// The pixel test of the fill. B, G, R, A, M: the pixel (A = alpha of a 32-bit image, else 0;
// M = mask byte). B0..M0: the seed pixel's values. Bn, Gn, Rn: the new colour bytes; An the new
// alpha. newIsAlphaOnly: the new colour is -1 (colours are not compared). is32: a 32-bit image
// (alpha compared with An). exact: the transparent pass. In this order: both transparent -> yes;
// mask differs -> no; already the new values -> no; exact -> all of B, G, R, A equal the seed's;
// else each of B-B0, G-G0, R-R0 strictly between -T and T.
bool IsFillable(int B, int G, int R, int A, int M, int B0, int G0, int R0, int A0, int M0, int T,
                int Bn, int Gn, int Rn, int An, bool newIsAlphaOnly, bool is32, bool exact);

struct Seed {
  std::uint16_t x = 0, y = 0;
};

class FloodFiller {
 public:
  // Allocates the seed stack (16 MiB) once.
  FloodFiller();

  // One fill request at icon pixel (x, y) (ignored outside the image or while a request is
  // running). Transparent mode: two passes through the marker colour; otherwise one pass with
  // `brushColor` (0x00BBGGRR or -1) and alpha `opacity`. `colour` must be 24- or 32-bit and
  // `mask` 8-bit of the same size.
  void FillArea(Bitmap& mask, Bitmap& colour, bool transparent, int similarity,
                std::int32_t brushColor, std::uint8_t opacity, int x, int y);

  // One pass from (x0, y0). Returns false when the pass stopped early (budget used up or the
  // stack full); what was written stays.
  bool ScanFill(Bitmap& mask, Bitmap& colour, int x0, int y0, std::int32_t newColor, int similarity,
                bool transparentPass, std::uint8_t newAlpha);

  bool PushSeed(int x, int y);  // false when the stack is full
  bool PopSeed(Seed& seed);     // false when the stack is empty
  void ClearSeeds();

  int FillCounter() const { return fillCounter_; }
  // Seeds taken by the last finished request (FillCounter is back at 0 then).
  int LastSeedCount() const { return lastSeedCount_; }
  std::size_t StackTop() const { return top_; }

 private:
  template <bool Is32>
  bool ScanPass(Bitmap& mask, Bitmap& colour, int x0, int y0, std::int32_t newColor, int similarity,
                bool transparentPass, std::uint8_t newAlpha);

  std::vector<std::uint32_t> stack_;
  std::size_t top_ = 0;
  int fillCounter_ = 0;
  int lastSeedCount_ = 0;
};

}  // namespace quorlen
