#pragma once
// Pictures handed over one row at a time, for readers that never hold a large picture whole.
#include <cstdint>

namespace quorlen {

struct RowStreamInfo {
  int width = 0, height = 0;
  bool alpha = false;  // rows carry B, G, R, A (else B, G, R)
};

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Called once before the first row; false refuses the picture and stops the reader.
  virtual bool begin(const RowStreamInfo& info) = 0;
  // Row y (0 = top) of `width` pixels of `bytesPerPixel` bytes (3, or 4 with alpha); every row
  // comes exactly once, in any order.
  virtual void row(int y, const std::uint8_t* pixels, int bytesPerPixel) = 0;
};

}  // namespace quorlen
