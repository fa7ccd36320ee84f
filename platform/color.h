#pragma once
// Colour values and small geometry types shared by every pixel module.
#include <cstdint>

namespace quorlen {

// A colour value 0x00BBGGRR: red in the low byte, green in bits 8-15, blue in bits 16-23.
using Color = std::uint32_t;

constexpr Color rgb(int r, int g, int b) {
  return Color(r & 0xFF) | (Color(g & 0xFF) << 8) | (Color(b & 0xFF) << 16);
}
constexpr int redOf(Color c) { return int(c & 0xFF); }
constexpr int greenOf(Color c) { return int((c >> 8) & 0xFF); }
constexpr int blueOf(Color c) { return int((c >> 16) & 0xFF); }

// One palette entry in the order a DIB colour table stores it.
struct PaletteEntry {
  std::uint8_t b = 0, g = 0, r = 0, reserved = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Rectangle by its top-left and bottom-right corners; right and bottom are exclusive.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace quorlen
