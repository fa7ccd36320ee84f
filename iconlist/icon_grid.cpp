#include "iconlist/icon_grid.h"

#include <algorithm>
#include <cstdint>

namespace quorlen::icongrid {

int columnsFor(int clientWidth) {
  int cols = (clientWidth - 24) / kCell;
  return cols < 2 ? 2 : cols;
}

int cellAt(int x, int y, int cols) {
  // Points left of, right of or above the columns belong to no cell. Without this a point in the
  // empty margin right of the last column would name the first cell of the next row.
  if (cols <= 0 || x < 0 || y < 0 || x >= cols * kCell) return -1;
  return (y / kCell) * cols + x / kCell;
}

int cellLeft(int index, int cols) { return (index % cols) * kCell; }
int cellTop(int index, int cols) { return (index / cols) * kCell; }

Color tagColor(const std::string& description) {
  if (description.empty()) return 0;
  const auto code = std::int32_t(static_cast<std::int8_t>(description.front()));
  return Color(std::uint32_t(code * 2533) & 0xFFFFFFu);
}

Size fittedIconSize(int w, int h) {
  if (w <= kMaxIconSide && h <= kMaxIconSide) return {w, h};
  const float factor = float(kMaxIconSide) / float(std::max(w, h));
  const float fw = float(w) * factor;
  const float fh = float(h) * factor;
  return {int(fw), int(fh)};
}

void moveItem(std::vector<std::string>& list, int from, int to) {
  const int n = int(list.size());
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  auto first = list.begin();
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
}

}  // namespace quorlen::icongrid
