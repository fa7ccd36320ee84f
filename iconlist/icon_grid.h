#pragma once
// Geometry and small rules of the icon grid: 128 x 128 cells, tag colours, fitted icon sizes and
// moving one item of the parallel lists. Kept free of widgets so the window's arithmetic is plain.
#include <string>
#include <vector>

#include "platform/color.h"

namespace quorlen::icongrid {

constexpr int kCell = 128;         // side of one grid cell
constexpr int kMaxIconSide = 118;  // an icon is drawn at most this many pixels on its longer side
constexpr int kMaxLabelWidth = 126;
constexpr int kLabelBottom = 122;  // bottom edge of the label, counted from the cell's top

// Number of cell columns for a client area `clientWidth` wide: (W - 24) div 128, at least 2.
int columnsFor(int clientWidth);

// Index of the cell under (x, y) on the grid picture, or -1 when the point is not on one of the
// `cols` columns or lies above the picture. The index may be >= the number of images; callers
// check it against their list.
int cellAt(int x, int y, int cols);

// Top-left corner of cell `index`.
int cellLeft(int index, int cols);
int cellTop(int index, int cols);

// Frame colour of an image from the first character of its description: the character code as a
// signed byte times 2533, taken as a 24-bit colour 0x00BBGGRR. An empty description gives black.
Color tagColor(const std::string& description);

struct Size {
  int w = 0, h = 0;
  friend bool operator==(const Size&, const Size&) = default;
};
// Size at which a w x h icon is drawn in a cell: unchanged when both sides are at most 118,
// otherwise both scaled by the single-precision factor 118 / longer side and truncated.
Size fittedIconSize(int w, int h);

// Moves item `from` to position `to` in `list`; the items between shift by one.
void moveItem(std::vector<std::string>& list, int from, int to);

}  // namespace quorlen::icongrid
