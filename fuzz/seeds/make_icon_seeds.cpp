// Writes the seed corpus of the icon-loading and collection fuzz targets with our own writers:
// small single-image files at every depth, a two-image file with a DIB and a PNG block, a
// PNG-only file and a cursor. Run: make_icon_seeds DIR
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "iconfile/ico_writer.h"
#include "platform/byte_reader.h"
#include "platform/file_io.h"
#include "platform/png_codec.h"

using namespace quorlen;

namespace {

// A small picture with colour, a transparent corner and partial alpha.
Bitmap picture(int w, int h) {
  Bitmap bm(w, h, PixelFormat::Pf32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bm.setPixel(x, y, rgb(std::uint8_t(x * 40), std::uint8_t(y * 30), std::uint8_t((x ^ y) * 20)));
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

// An icon file holding `blocks` of the given sides and bit counts; type 1 is an icon, type 2 a
// cursor (whose entries hold a hot spot in place of planes and bit count).
std::vector<std::uint8_t> iconFile(const std::vector<std::vector<std::uint8_t>>& blocks,
                                   const std::vector<int>& sides, const std::vector<int>& bits,
                                   std::uint16_t type) {
  std::vector<std::uint8_t> out(6 + 16 * blocks.size());
  putU16(&out[2], type);
  putU16(&out[4], std::uint16_t(blocks.size()));
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    std::uint8_t* e = &out[6 + 16 * k];
    e[0] = e[1] = std::uint8_t(sides[k] & 0xFF);
    putU16(e + 4, type == 2 ? 2 : 1);
    putU16(e + 6, std::uint16_t(type == 2 ? 1 : bits[k]));
    putU32(e + 8, std::uint32_t(blocks[k].size()));
    putU32(e + 12, std::uint32_t(out.size()));
    out.insert(out.end(), blocks[k].begin(), blocks[k].end());
  }
  return out;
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

  const std::vector<std::uint8_t> png = encodePngRgba(picture(4, 4));
  const std::vector<std::uint8_t> dib = IconImageBlock(*icon, 8);
  ok &= save(dir, "dib_and_png.ico", iconFile({dib, png}, {5, 4}, {8, 32}, 1));
  ok &= save(dir, "png_only.ico", iconFile({png}, {4}, {32}, 1));
  ok &= save(dir, "cursor.cur", iconFile({IconImageBlock(*icon, 1)}, {5}, {1}, 2));
  return ok ? 0 : 1;
}
