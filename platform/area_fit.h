#pragma once
// Area-average resampling that takes its source one row at a time, with colours weighted by
// alpha, and the proportion-keeping fit of a picture inside a box.
//
// The area average is the halftone stretch's box filter: destination pixel i of an axis covers
// the source interval [i * s / d, (i + 1) * s / d), every source pixel weighted by how much of it
// lies inside. All sums are exact integers and each result is rounded once, so the order in which
// rows arrive does not matter: a picture fed row by row as it is decoded gives the same bytes as
// the whole picture resampled at once.
#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace quorlen {

// Largest picture (in pixels) that the loaders read row by row into a fitted picture: the rows
// are shrunk as they arrive, so memory does not grow with the picture.
constexpr std::int64_t kMaxStreamedPixels = std::int64_t(1) << 28;

struct Size {
  int width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The size of a sw x sh picture fitted inside maxW x maxH keeping its proportions: the limiting
// side takes the box's side, the other one is scaled and rounded to nearest (at least 1). With
// `enlarge` false, a picture that fits already keeps its own size.
Size fitInside(int sw, int sh, int maxW, int maxH, bool enlarge);

// Top-left corner of a w x h picture centred in a W x H box: W / 2 - w / 2 and H / 2 - h / 2, each
// half truncated, as image tools place a centred picture.
Point centredIn(int W, int H, int w, int h);

// Resamples a sw x sh picture to dw x dh (any sizes of at least 1, shrinking or enlarging) from
// rows handed in one at a time, in any order, each row exactly once.
//
// Rows without alpha (B, G, R): colours are area-averaged, the result's alpha is 0.
// Rows with alpha (B, G, R, A, not premultiplied): when some alpha byte of the picture is non-zero,
// colours are averaged weighted by their alpha and divided back, so transparent pixels never
// darken or lighten their neighbours, and the alpha is the plain area average; a pixel whose
// alpha comes out 0 is black. When every alpha byte is 0 (a 32-bit picture that does not use its
// fourth byte) the colours are averaged as without alpha and the alpha stays 0. Pictures whose
// alpha is 255 everywhere give the same bytes as a plain area average.
// Equal sizes copy every byte unchanged.
class AreaResampler {
 public:
  AreaResampler(int sw, int sh, int dw, int dh, bool withAlpha);

  // Source row y (0 = top): sw pixels of `bytesPerPixel` bytes, B, G, R first; with alpha the
  // fourth byte is A (so 4 bytes per pixel), without alpha a fourth byte is ignored.
  void addRow(int y, const std::uint8_t* row, int bytesPerPixel);

  // The resampled picture, 32 bits per pixel.
  Bitmap result() const;

 private:
  struct Target {
    int row;
    std::uint32_t weight;
  };
  int sw_, sh_, dw_, dh_;
  bool alpha_, copy_;
  bool anyAlpha_ = false;
  int sums_;  // accumulated values per destination pixel
  // Horizontal taps of destination column x: [tapStart_[x], tapStart_[x + 1]).
  std::vector<std::uint32_t> tapStart_;
  std::vector<int> tapSrc_;
  std::vector<std::uint32_t> tapWeight_;
  // Destination rows that source row y feeds: [rowStart_[y], rowStart_[y + 1]).
  std::vector<std::uint32_t> rowStart_;
  std::vector<Target> rowTargets_;
  std::vector<std::uint64_t> acc_;      // dw x dh x sums_
  std::vector<std::uint64_t> rowSums_;  // dw x sums_, one source row at a time
  Bitmap copied_;                       // equal sizes
};

// The area average of a whole bitmap to dw x dh (a 32-bit bitmap with its alpha, others as
// colours without alpha), 32 bits per pixel.
Bitmap resampleArea(const Bitmap& source, int dw, int dh);

// Feeds rows of `source` (any format) to `r`, 32-bit bitmaps with their alpha and other formats as
// B, G, R values.
void feedRows(const Bitmap& source, AreaResampler& r);

// Limits a picture to maxSide x maxSide keeping its proportions, by the weighted area average: a
// picture that fits already is copied as it is (widened to 32 bits, alpha 0 for pictures without
// alpha). 32 bits per pixel.
Bitmap fitPictureInside(const Bitmap& source, int maxSide);

}  // namespace quorlen
