#include "editor/preview.h"

#include <algorithm>
#include <cstring>

#include "platform/draw.h"
#include "platform/icon.h"

namespace quorlen {

void TileBackground(Bitmap& picture, const Bitmap& tile) {
  TileBackgroundPart(picture, tile, Rect{0, 0, picture.width(), picture.height()});
}

void TileBackgroundPart(Bitmap& target, const Bitmap& tile, Rect view) {
  if (target.empty() || tile.empty()) return;
  const int tw = tile.width(), th = tile.height();
  const int w = std::min(target.width(), view.width());
  const int h = std::min(target.height(), view.height());
  const int bpp = target.bits() / 8;
  // Fast path: same byte layout, rows copied in runs of the tile's row.
  if ((bpp == 3 || bpp == 4) && tile.bits() == target.bits()) {
    for (int y = 0; y < h; ++y) {
      const int vy = view.top + y;
      const int ty = ((vy % th) + th) % th;
      const std::uint8_t* trow = tile.scanLine(ty);
      std::uint8_t* row = target.scanLine(y);
      int x = 0;
      while (x < w) {
        const int vx = view.left + x;
        const int tx = ((vx % tw) + tw) % tw;
        const int run = std::min(tw - tx, w - x);
        std::memcpy(row + std::size_t(x) * bpp, trow + std::size_t(tx) * bpp,
                    std::size_t(run) * bpp);
        x += run;
      }
    }
    return;
  }
  for (int y = 0; y < h; ++y) {
    const int ty = (((view.top + y) % th) + th) % th;
    for (int x = 0; x < w; ++x) {
      const int tx = (((view.left + x) % tw) + tw) % tw;
      target.setPixel(x, y, tile.pixel(tx, ty));
    }
  }
}

bool DrawPreviewIcon(Bitmap& target, const Bitmap& mask, const Bitmap& colour, int left, int top,
                     int width, int height) {
  if (mask.empty() || colour.empty() || width <= 0 || height <= 0) return false;
  std::optional<Icon> icon = Icon::create(colour, mask);
  if (!icon || icon->empty()) return false;
  drawIcon(target, *icon, left, top, width, height);
  return true;
}

Bitmap DefaultBackgroundTile() {
  Bitmap tile(16, 16, PixelFormat::Pf24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      tile.setPixel(x, y, ((x / 8) + (y / 8)) % 2 == 0 ? 0xFFFFFF : 0xCCCCCC);
  return tile;
}

}  // namespace quorlen
