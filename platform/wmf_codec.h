#pragma once
// Windows metafile pictures. libwmf renders them, but only inside the helper program
// quorlen-wmf-render, run as a separate process with memory and CPU limits and a wall-clock
// timeout: libwmf is unmaintained, so a crash, a runaway loop or a huge allocation there ends
// only the helper and becomes a failed decode here.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/bitmap.h"

namespace quorlen {

// Truncated: the header or a record runs past the end of the file.
enum class WmfError {
  None,
  CannotOpen,
  NotWmf,
  Corrupt,
  TooLarge,
  NoHelper,
  HelperFailed,
  Timeout,
  Truncated
};

struct WmfLimits {
  std::int64_t maxPixels = kMaxBitmapPixels;
  int timeoutMs = 10000;                      // wall clock for the whole helper run
  int cpuSeconds = 10;                        // RLIMIT_CPU of the helper
  std::uint64_t memoryBytes = 1024ull << 20;  // RLIMIT_AS of the helper
};

// What a bounds-checked walk over the file finds before any rendering: the header is a
// metafile header, every record lies inside the file with a size of at least its own header
// (a zero-size record would make a player loop for ever), and the picture's size: the
// placeable frame at 96 pixels per inch, or the window the records set up (platform/wmf_frame.h).
struct WmfInfo {
  bool placeable = false;
  int width = 0, height = 0;  // 0 x 0 when only the extent of the drawing gives the size
  int records = 0;
};

struct WmfInspection {
  WmfInfo info;
  WmfError error = WmfError::None;
};
WmfInspection inspectWmf(std::span<const std::uint8_t> bytes,
                         std::int64_t maxPixels = kMaxBitmapPixels);

// The picture is the metafile's frame filling the bitmap, drawn smooth (several samples per
// pixel) on white: areas the metafile does not paint stay white.
struct WmfResult {
  Bitmap bitmap;  // Pf32: the picture on white, fourth byte 0 as a screen-format bitmap has
  WmfError error = WmfError::None;
  bool ok() const { return error == WmfError::None; }
};

WmfResult decodeWmf(std::span<const std::uint8_t> bytes, const WmfLimits& limits = {});
WmfResult decodeWmfFile(const std::string& path, const WmfLimits& limits = {});

// The helper's output: "QWMF", width and height (u32 LE), then the rows top-down, 4 bytes per
// pixel (B, G, R, unused). Nothing when the bytes do not match that layout exactly.
std::optional<Bitmap> parseWmfHelperOutput(std::span<const std::uint8_t> bytes,
                                           std::int64_t maxPixels = kMaxBitmapPixels);

// The helper program: an explicit path set here, else "quorlen-wmf-render" beside the running
// executable, else the build location known at compile time. "" when none exists.
std::string wmfHelperPath();
void setWmfHelperPath(std::string path);  // "" restores the search

const char* wmfErrorText(WmfError e);

}  // namespace quorlen
