/*
 * Turns SVG bytes or files into bitmaps through the separate renderer program. Every entry point
 * ends in runSvgHelper, which inflates gzip data under the size cap, checks that the text starts
 * like an SVG, finds the helper, runs it under the time, CPU and memory limits and maps its exit
 * status to an SvgError. The helper's output is then split into exactly the expected number of
 * "QSVG" images.
 */
#include "platform/svg_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/byte_reader.h"
#include "platform/file_io.h"
#include "platform/helper_process.h"

namespace quorlen {

namespace {

constexpr char kHelperName[] = "quorlen-svg-render";
// A compressed file larger than this cannot hold a document under any sensible cap.
constexpr std::uint64_t kMaxSvgFileBytes = 64ull << 20;

// One path shared by setSvgHelperPath and svgHelperPath; empty means no override.
std::string& helperOverride() {
  static std::string path;
  return path;
}

bool isGzip(std::span<const std::uint8_t> b) {
  return b.size() >= 2 && b[0] == 0x1F && b[1] == 0x8B;
}

SvgResult failed(SvgError e) {
  SvgResult r;
  r.error = e;
  return r;
}

// Runs the helper on the document with `args`; `count` images are expected back, each within
// `maxPixels`, `totalPixels` in all.
SvgSizesResult runSvgHelper(std::span<const std::uint8_t> bytes,
                            const std::vector<std::string>& args, std::size_t count,
                            std::int64_t totalPixels, const SvgLimits& limits) {
  SvgSizesResult r;
  std::vector<std::uint8_t> document;
  if (SvgError e = svgDocumentBytes(bytes, limits.maxDocumentBytes, document);
      e != SvgError::None) {
    r.error = e;
    return r;
  }
  // Each check below stores its error first, so every early return carries its own cause; None is
  // set only after the output parses.
  r.error = SvgError::NotSvg;
  if (!looksLikeSvg(document)) return r;
  const std::string helper = svgHelperPath();
  r.error = SvgError::NoHelper;
  if (helper.empty()) return r;
  HelperLimits h;
  h.timeoutMs = limits.timeoutMs;
  h.cpuSeconds = limits.cpuSeconds;
  h.memoryBytes = limits.memoryBytes;
  // The last argument is the output's expected byte count: 12 header bytes per image plus 4 per
  // pixel, e.g. two 16x16 images give 24 + 2048 = 2072.
  const HelperRun run =
      runHelper(helper, args, document, h, 12 * count + std::uint64_t(totalPixels) * 4);
  r.error = SvgError::Timeout;
  if (run.timedOut) return r;
  // Status 2 means the renderer rejected the drawing, 3 that it has no usable size or is too
  // large; a signal or any other status is HelperFailed.
  if (!run.succeeded()) {
    r.error = run.exited && run.exitCode == 2   ? SvgError::Corrupt
              : run.exited && run.exitCode == 3 ? SvgError::TooLarge
                                                : SvgError::HelperFailed;
    return r;
  }
  auto bms = parseSvgHelperOutputs(run.output, count, limits.maxPixels);
  r.error = SvgError::HelperFailed;
  if (!bms) return r;
  r.bitmaps = std::move(*bms);
  r.error = SvgError::None;
  return r;
}

// The first bitmap moves over only on success; the error passes through either way.
SvgResult single(SvgSizesResult r) {
  SvgResult one;
  one.error = r.error;
  if (r.ok()) one.bitmap = std::move(r.bitmaps.front());
  return one;
}

}  // namespace

bool looksLikeSvg(std::span<const std::uint8_t> bytes) {
  if (isGzip(bytes)) return true;
  // Only the first 4 KiB is scanned; a prologue or element name running past it gives false.
  std::string_view t(reinterpret_cast<const char*>(bytes.data()),
                     std::min<std::size_t>(bytes.size(), 4096));
  if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
  // Skips white space, comments, processing instructions and a doctype (which may hold an
  // internal subset in brackets) up to the first element.
  for (;;) {
    const auto start = t.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    t.remove_prefix(start);
    if (t.substr(0, 4) == "<!--") {
      const auto end = t.find("-->", 4);
      if (end == std::string_view::npos) return false;
      t.remove_prefix(end + 3);
    } else if (t.substr(0, 2) == "<?") {
      const auto end = t.find("?>", 2);
      if (end == std::string_view::npos) return false;
      t.remove_prefix(end + 2);
    } else if (t.substr(0, 9) == "<!DOCTYPE") {
      // An internal subset such as [<!ENTITY a "b">] may hold '>', so when '[' precedes the first
      // '>' the scan skips to the first ']' and then to the '>' after it.
      const auto bracket = t.find('['), close = t.find('>');
      if (close == std::string_view::npos) return false;
      if (bracket != std::string_view::npos && bracket < close) {
        const auto end = t.find("]", bracket);
        if (end == std::string_view::npos) return false;
        const auto after = t.find('>', end);
        if (after == std::string_view::npos) return false;
        t.remove_prefix(after + 1);
      } else {
        t.remove_prefix(close + 1);
      }
    } else {
      break;
    }
  }
  if (t.empty() || t[0] != '<') return false;
  const auto nameEnd = t.find_first_of(" \t\r\n/>", 1);
  if (nameEnd == std::string_view::npos) return false;
  // The name ends at a blank, '/' or '>'; a prefixed <svg:svg> passes, a bare ':svg' does not.
  const std::string_view name = t.substr(1, nameEnd - 1);
  return name == "svg" || (name.size() > 4 && name.substr(name.size() - 4) == ":svg");
}

SvgError svgDocumentBytes(std::span<const std::uint8_t> bytes, std::uint64_t maxBytes,
                          std::vector<std::uint8_t>& document) {
  document.clear();
  if (!isGzip(bytes)) {
    if (bytes.size() > maxBytes) return SvgError::TooLarge;
    document.assign(bytes.begin(), bytes.end());
    return SvgError::None;
  }
  z_stream z{};
  // 16 + MAX_WBITS makes zlib expect a gzip header and trailer.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return SvgError::HelperFailed;
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = uInt(std::min<std::size_t>(bytes.size(), 0xFFFFFFFFu));
  std::vector<std::uint8_t> chunk(65536);
  SvgError result = SvgError::None;
  for (;;) {
    z.next_out = chunk.data();
    z.avail_out = uInt(chunk.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = chunk.size() - z.avail_out;
    // The cap is checked before appending, so the document never exceeds maxBytes; the chunk that
    // would cross it ends the loop as TooLarge.
    if (document.size() + got > maxBytes) {
      result = SvgError::TooLarge;
      break;
    }
    document.insert(document.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(got));
    // Only the first gzip member is inflated; bytes after its end are ignored.
    if (rc == Z_STREAM_END) break;
    // Any other code, or no output with the input used up (a truncated stream), means damaged
    // data.
    if (rc != Z_OK || (got == 0 && z.avail_in == 0)) {
      result = SvgError::NotSvg;
      break;
    }
  }
  inflateEnd(&z);
  // Callers see either the whole document or nothing.
  if (result != SvgError::None) document.clear();
  return result;
}

SvgResult decodeSvg(std::span<const std::uint8_t> bytes, int maxSide, const SvgLimits& limits) {
  // A side below 1 fits no picture; it fails before the helper runs.
  if (maxSide < 1) return failed(SvgError::TooLarge);
  // The side is clamped to kMaxBitmapSide; one image of up to maxPixels pixels is expected.
  return single(runSvgHelper(
      bytes,
      {"fit", std::to_string(std::min(maxSide, kMaxBitmapSide)), std::to_string(limits.maxPixels)},
      1, limits.maxPixels, limits));
}

SvgResult renderSvg(std::span<const std::uint8_t> bytes, int width, int height,
                    const SvgLimits& limits) {
  SvgSizesResult r = renderSvgSizes(bytes, {{width, height}}, limits);
  return single(std::move(r));
}

SvgSizesResult renderSvgSizes(std::span<const std::uint8_t> bytes,
                              const std::vector<std::pair<int, int>>& sizes,
                              const SvgLimits& limits) {
  SvgSizesResult r;
  // An empty list runs nothing and returns ok with no bitmaps.
  if (sizes.empty()) return r;
  std::vector<std::string> args = {"exact"};
  std::int64_t total = 0;
  // One bad size fails the whole call before the helper starts. For {{16,16},{32,32}} the
  // arguments become exact 16 16 32 32 and total is 1280.
  for (const auto& [w, h] : sizes) {
    if (w < 1 || h < 1 || w > kMaxBitmapSide || h > kMaxBitmapSide ||
        std::int64_t(w) * h > limits.maxPixels) {
      r.error = SvgError::TooLarge;
      return r;
    }
    total += std::int64_t(w) * h;
    args.push_back(std::to_string(w));
    args.push_back(std::to_string(h));
  }
  return runSvgHelper(bytes, args, sizes.size(), total, limits);
}

SvgSizesResult renderSvgFileSizes(const std::string& path,
                                  const std::vector<std::pair<int, int>>& sizes,
                                  const SvgLimits& limits) {
  auto bytes = readWholeFile(path, kMaxSvgFileBytes);
  if (!bytes) {
    SvgSizesResult r;
    // When reading fails, an existing file counts as TooLarge and a missing one as CannotOpen.
    r.error = fileExists(path) ? SvgError::TooLarge : SvgError::CannotOpen;
    return r;
  }
  return renderSvgSizes(*bytes, sizes, limits);
}

SvgResult decodeSvgFile(const std::string& path, int maxSide, const SvgLimits& limits) {
  auto bytes = readWholeFile(path, kMaxSvgFileBytes);
  if (!bytes) return failed(fileExists(path) ? SvgError::TooLarge : SvgError::CannotOpen);
  return decodeSvg(*bytes, maxSide, limits);
}

SvgResult renderSvgFile(const std::string& path, int width, int height, const SvgLimits& limits) {
  auto bytes = readWholeFile(path, kMaxSvgFileBytes);
  if (!bytes) return failed(fileExists(path) ? SvgError::TooLarge : SvgError::CannotOpen);
  return renderSvg(*bytes, width, height, limits);
}

namespace {

// One image of the helper's output at `pos`; `pos` moves past it.
std::optional<Bitmap> parseOne(std::span<const std::uint8_t> bytes, std::uint64_t& pos,
                               std::int64_t maxPixels) {
  ByteReader rd(bytes);
  // The header is 12 bytes: "QSVG", then width and height as 32-bit values.
  if (!rd.has(pos, 12) || std::memcmp(bytes.data() + pos, "QSVG", 4) != 0) return std::nullopt;
  std::uint64_t w = *rd.u32(pos + 4), h = *rd.u32(pos + 8);
  // Sizes are checked in 64-bit arithmetic and the pixel bytes must be present before the bitmap
  // is allocated, so a header claiming a huge image fails cheaply. A 2x3 image spans 12 + 24 = 36
  // bytes.
  if (w == 0 || h == 0 || w > std::uint64_t(kMaxBitmapSide) || h > std::uint64_t(kMaxBitmapSide) ||
      std::int64_t(w * h) > maxPixels || !rd.has(pos + 12, w * h * 4))
    return std::nullopt;
  Bitmap bm(int(w), int(h), PixelFormat::Pf32);
  for (std::uint64_t y = 0; y < h; ++y)
    std::memcpy(bm.scanLine(int(y)), bytes.data() + pos + 12 + y * w * 4, w * 4);
  pos += 12 + w * h * 4;
  return bm;
}

}  // namespace

std::optional<Bitmap> parseSvgHelperOutput(std::span<const std::uint8_t> bytes,
                                           std::int64_t maxPixels) {
  auto all = parseSvgHelperOutputs(bytes, 1, maxPixels);
  if (!all) return std::nullopt;
  return std::move(all->front());
}

std::optional<std::vector<Bitmap>> parseSvgHelperOutputs(std::span<const std::uint8_t> bytes,
                                                         std::size_t count,
                                                         std::int64_t maxPixels) {
  std::vector<Bitmap> out;
  std::uint64_t pos = 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto bm = parseOne(bytes, pos, maxPixels);
    if (!bm) return std::nullopt;
    out.push_back(std::move(*bm));
  }
  // Leftover bytes after the expected images fail the parse, as does a count of zero.
  if (pos != bytes.size() || out.empty()) return std::nullopt;
  return out;
}

std::string svgHelperPath() {
#ifdef QUORLEN_SVG_HELPER_BUILD_PATH
  const char* buildPath = QUORLEN_SVG_HELPER_BUILD_PATH;
#else
  const char* buildPath = nullptr;
#endif
  // The override, the program name and the compile-time build path (null when none is defined) go
  // to findHelperProgram.
  return findHelperProgram(helperOverride(), kHelperName, buildPath);
}

void setSvgHelperPath(std::string path) { helperOverride() = std::move(path); }

const char* svgErrorText(SvgError e) {
  switch (e) {
    case SvgError::None: return "no error";
    case SvgError::CannotOpen: return "cannot open the file";
    case SvgError::NotSvg: return "not an SVG drawing";
    case SvgError::Corrupt: return "the SVG drawing is damaged";
    case SvgError::TooLarge: return "the SVG drawing is too large";
    case SvgError::NoHelper: return "the SVG renderer quorlen-svg-render is missing";
    case SvgError::HelperFailed: return "the SVG renderer failed";
    case SvgError::Timeout: return "the SVG renderer took too long";
  }
  return "unknown error";
}

}  // namespace quorlen
