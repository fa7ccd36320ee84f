#pragma once
// The description of an icon file that the main window shows and the command line uses: width,
// height, bit count and image byte count of its last readable directory entry.
#include <cstdint>
#include <optional>
#include <span>

namespace quorlen {

struct IconInfo {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  std::uint32_t byteCount = 0;  // the entry's image byte count
};

// Reads the description of an icon file from its bytes. Every number is untrusted: offsets and
// sizes are checked in 64 bits against the real size, nothing is read beyond it. A bitmap-form
// block gives the header's width, height / 2 and bit count; a PNG-form block gives width, height
// and bits per pixel from its PNG header. Empty when no directory entry could be read.
std::optional<IconInfo> readIconInfoBytes(std::span<const std::uint8_t> bytes);

}  // namespace quorlen
