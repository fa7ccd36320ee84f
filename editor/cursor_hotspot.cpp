#include "editor/cursor_hotspot.h"

#include <algorithm>
#include <cstdint>

#include "editor/size_page.h"

namespace quorlen {
namespace {

// v in [0, from) mapped onto a span of `to` pixels, rounded to the nearest, halves up.
int scaled(int v, int from, int to) {
  if (from <= 0) return v;
  return int((2 * std::int64_t(v) * to + from) / (2 * std::int64_t(from)));
}

}  // namespace

Point HotspotInImage(Point spot, int pictureWidth, int pictureHeight, const ConvertOptions& options,
                     int width, int height) {
  Point p{std::max(spot.x, 0), std::max(spot.y, 0)};
  if (options.stretch) {
    SizeChoice choice;
    choice.width = width;
    choice.height = height;
    choice.keepProportions = options.keepProportions;
    const Rect t = StretchTarget(pictureWidth, pictureHeight, choice);
    p = {t.left + scaled(p.x, pictureWidth, t.width()),
         t.top + scaled(p.y, pictureHeight, t.height())};
  }
  return {std::clamp(p.x, 0, std::max(width - 1, 0)), std::clamp(p.y, 0, std::max(height - 1, 0))};
}

}  // namespace quorlen
