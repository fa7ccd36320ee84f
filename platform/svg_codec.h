#pragma once
// SVG and gzip-compressed SVG (.svgz) drawings. librsvg renders them, only inside the helper
// program quorlen-svg-render, run as a separate process under memory, CPU and wall-clock limits
// (platform/helper_process.h): a drawing can cost any amount of work for few bytes (filters,
// patterns, deep nesting), so the time is bounded there, and librsvg's libraries (glib, cairo)
// never enter this program. The document is capped in size before it is sent (after
// decompression for .svgz, read through a capped inflate), and the helper loads no file or URL
// the document names: only data: URLs embedded in it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap.h"

namespace quorlen {

enum class SvgError {
  None,
  CannotOpen,
  NotSvg,
  Corrupt,
  TooLarge,
  NoHelper,
  HelperFailed,
  Timeout
};

struct SvgLimits {
  std::uint64_t maxDocumentBytes = 16ull << 20;  // the document after decompression
  std::int64_t maxPixels = kMaxBitmapPixels;
  int timeoutMs = 10000;
  int cpuSeconds = 10;
  std::uint64_t memoryBytes = 1024ull << 20;
};

struct SvgResult {
  Bitmap bitmap;  // Pf32 with straight alpha in the fourth byte
  SvgError error = SvgError::None;
  bool ok() const { return error == SvgError::None; }
};

// Whether the bytes start like an SVG document: gzip data, or XML text (after an optional
// byte-order mark and white space, comments, a declaration or a doctype) whose first element is
// <svg> within the first 4 KiB.
bool looksLikeSvg(std::span<const std::uint8_t> bytes);

// The document text: gzip data inflated (at most `maxBytes`), other bytes as they are.
// NotSvg for damaged gzip data, TooLarge past the cap.
SvgError svgDocumentBytes(std::span<const std::uint8_t> bytes, std::uint64_t maxBytes,
                          std::vector<std::uint8_t>& document);

// The drawing at its own size (its width and height at 96 pixels per inch, else its viewBox),
// made smaller when needed to fit inside maxSide x maxSide keeping its proportions; never
// enlarged.
SvgResult decodeSvg(std::span<const std::uint8_t> bytes, int maxSide, const SvgLimits& limits = {});
SvgResult decodeSvgFile(const std::string& path, int maxSide, const SvgLimits& limits = {});

// The drawing rendered from the document at exactly width x height: its own size scaled on each
// axis (the caller keeps the proportions by choosing the size).
SvgResult renderSvg(std::span<const std::uint8_t> bytes, int width, int height,
                    const SvgLimits& limits = {});
SvgResult renderSvgFile(const std::string& path, int width, int height,
                        const SvgLimits& limits = {});

// The drawing rendered at several sizes in one run of the renderer (as renderSvg at each), for
// the sizes of one icon: the document is sent and parsed once. `maxPixels` bounds each size.
struct SvgSizesResult {
  std::vector<Bitmap> bitmaps;  // one per size, in order
  SvgError error = SvgError::None;
  bool ok() const { return error == SvgError::None; }
};
SvgSizesResult renderSvgSizes(std::span<const std::uint8_t> bytes,
                              const std::vector<std::pair<int, int>>& sizes,
                              const SvgLimits& limits = {});
SvgSizesResult renderSvgFileSizes(const std::string& path,
                                  const std::vector<std::pair<int, int>>& sizes,
                                  const SvgLimits& limits = {});

// The helper's output: "QSVG", width and height (u32 LE), then the rows top-down, 4 bytes per
// pixel (B, G, R, A, straight alpha). Nothing when the bytes do not match that layout exactly.
std::optional<Bitmap> parseSvgHelperOutput(std::span<const std::uint8_t> bytes,
                                           std::int64_t maxPixels = kMaxBitmapPixels);
// Several such images one after the other, exactly `count` of them filling the bytes.
std::optional<std::vector<Bitmap>> parseSvgHelperOutputs(std::span<const std::uint8_t> bytes,
                                                         std::size_t count,
                                                         std::int64_t maxPixels = kMaxBitmapPixels);

// The helper program: an explicit path set here, else "quorlen-svg-render" beside the running
// executable, else the build location known at compile time. "" when none exists.
std::string svgHelperPath();
void setSvgHelperPath(std::string path);  // "" restores the search

const char* svgErrorText(SvgError e);

}  // namespace quorlen
