#pragma once
// Icons and icon files shared by the save and failing-disk tests.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "iconfile/ico_writer.h"
#include "iconfile/splitter.h"
#include "platform/bitmap.h"
#include "platform/file_io.h"
#include "platform/icon.h"
#include "tests/support/icon_bytes.h"

namespace quorlen::test {

// 32-bit icon whose alpha falls from 255 in the middle to almost 0 at the left and right edges;
// the AND mask is set in the top-left corner pixel only.
inline Icon softEdgedIcon(int w, int h) {
  Bitmap c(w, h, PixelFormat::Pf32);
  Bitmap m(w, h, PixelFormat::Pf8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = c.scanLine(y) + std::size_t(x) * 4;
      p[0] = 40, p[1] = 160, p[2] = 220;
      p[3] = std::uint8_t(255 - 250 * std::abs(2 * x - (w - 1)) / w);
    }
  m.scanLine(0)[0] = 255;
  return *Icon::create(c, m);
}

// 24-bit icon of one colour whose AND mask is set on a checkerboard (colour black there).
inline Icon checkerIcon(int w, int h, Color colour) {
  Bitmap c(w, h, PixelFormat::Pf24);
  Bitmap m(w, h, PixelFormat::Pf8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool hole = (x + y) % 2 == 0;
      c.setPixel(x, y, hole ? Color(0) : colour);
      m.scanLine(y)[x] = hole ? 255 : 0;
    }
  return *Icon::create(c, m);
}

inline bool writeFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(f);
}

// The image blocks of an icon file, in directory order.
inline std::vector<Bytes> iconBlocks(const Bytes& file) {
  std::vector<Bytes> out;
  for (const IconImageRef& r : ScanIconDirectory(file))
    out.emplace_back(file.begin() + std::ptrdiff_t(r.offset),
                     file.begin() + std::ptrdiff_t(r.offset + r.size));
  return out;
}

}  // namespace quorlen::test
