// Writes the seed corpus of the icon-loading and collection fuzz targets with our own writers:
// small single-image files at every depth, a two-image file with a DIB and a PNG block, a
// PNG-only file and a cursor. Run: make_icon_seeds DIR
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "iconfile/ico_writer.h"
#include "iconfile/icon_file_builder.h"
#include "platform/file_io.h"

using namespace quorlen;

namespace {

// A small picture with colour, a transparent corner and partial alpha.
Bitmap picture(int w, int h) {
  Bitmap bm(w, h, PixelFormat::Pf32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bm.setPixel(x, y,
                  rgb(std::uint8_t(x * 40), std::uint8_t(y * 30), std::uint8_t((x ^ y) * 20)));
      bm.setAlpha(x, y, x + y < 2 ? 0 : std::uint8_t(255 - 16 * x));
    }
  return bm;
}

Bitmap maskOf(const Bitmap& bm) {
  Bitmap m(bm.width(), bm.height(), PixelFormat::Pf8);
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x) m.scanLine(y)[x] = bm.alpha(x, y) == 0 ? 255 : 0;
  return m;
}

bool save(const std::string& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || !writeFileAtomic(dir + "/" + name, bytes, false)) {
    std::fprintf(stderr, "make_icon_seeds: could not write %s\n", name.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const Bitmap small = picture(5, 3);
  auto icon = Icon::create(small, maskOf(small));
  if (!icon) return 1;
  bool ok = true;
  for (int depth : {1, 4, 8, 16, 24, 32})
    ok &= save(dir, "dib" + std::to_string(depth) + "_5x3.ico", IconFileBytes(*icon, depth));

  const Bitmap four = picture(4, 4);
  const auto pngIcon = Icon::create(four, maskOf(four));
  if (!pngIcon) return 1;
  IconFileBuilder dibAndPng, pngOnly, cursor(IconFileType::Cursor);
  ok &= dibAndPng.addIcon(*icon, 8) && dibAndPng.addPng(*pngIcon, 32);
  ok &= pngOnly.addPng(*pngIcon, 32);
  ok &= cursor.addCursor(*icon, 1, Point{2, 1});
  ok &= save(dir, "dib_and_png.ico", dibAndPng.bytes());
  ok &= save(dir, "png_only.ico", pngOnly.bytes());
  ok &= save(dir, "cursor.cur", cursor.bytes());
  return ok ? 0 : 1;
}
