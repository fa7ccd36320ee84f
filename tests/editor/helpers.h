/*
 * Builds solid bitmaps and reads or writes single pixels by byte address, taking colour pixels as
 * blue, green, red and, on 32-bit bitmaps only, alpha, and mask pixels as one byte each. Px
 * supplies the address, scanLine(y) plus x times bits/8, which SetBgra and the tests build on.
 */
#pragma once
// Small fixtures for the editor tests: bitmaps filled in code and byte accessors.
#include <cstdint>
#include <initializer_list>

#include "platform/bitmap.h"

namespace quorlen::test {

inline Bitmap Solid(int w, int h, PixelFormat f, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                    std::uint8_t a = 255) {
  Bitmap bm(w, h, f);
  const int bpp = bm.bits() / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = bm.scanLine(y) + x * bpp;
      p[0] = b;
      p[1] = g;
      p[2] = r;
      // On a 24-bit bitmap the alpha argument is ignored.
      if (bpp == 4) p[3] = a;
    }
  return bm;
}

inline std::uint8_t* Px(Bitmap& bm, int x, int y) { return bm.scanLine(y) + x * (bm.bits() / 8); }
inline const std::uint8_t* Px(const Bitmap& bm, int x, int y) {
  return bm.scanLine(y) + x * (bm.bits() / 8);
}
// The int channels are truncated to a byte, so the callers keep them within 0 to 255.
inline void SetBgra(Bitmap& bm, int x, int y, int b, int g, int r, int a = 255) {
  std::uint8_t* p = Px(bm, x, y);
  p[0] = std::uint8_t(b);
  p[1] = std::uint8_t(g);
  p[2] = std::uint8_t(r);
  if (bm.bits() == 32) p[3] = std::uint8_t(a);
}
// This reads the mask as one byte per pixel, the layout of an 8-bit mask.
inline std::uint8_t MaskAt(const Bitmap& m, int x, int y) { return m.scanLine(y)[x]; }

// Number of mask bytes equal to v.
inline int CountMask(const Bitmap& m, std::uint8_t v) {
  int n = 0;
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) n += m.scanLine(y)[x] == v;
  return n;
}

}  // namespace quorlen::test
