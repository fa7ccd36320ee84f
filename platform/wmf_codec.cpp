/*
 * Checks a Windows metafile's structure in this process and has it rendered by a separate helper
 * program. inspectWmf walks the optional placeable header, the metafile header and every record
 * with bounds checks, then takes the picture's size from findWmfFrame. decodeWmf runs that check
 * first, looks up the helper, runs it on the bytes with limits on time, CPU, memory and output
 * size, and accepts the output only when parseWmfHelperOutput finds the exact layout. The helper
 * path is one process-wide string shared by wmfHelperPath and setWmfHelperPath.
 */
#include "platform/wmf_codec.h"

#include <cstring>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/file_io.h"
#include "platform/helper_process.h"
#include "platform/wmf_frame.h"

namespace quorlen {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr char kHelperName[] = "quorlen-wmf-render";

// A function-local static, so the override exists on first use and every later lookup sees the
// last value set.
std::string& helperOverride() {
  static std::string path;
  return path;
}

}  // namespace

WmfInspection inspectWmf(std::span<const std::uint8_t> bytes, std::int64_t maxPixels) {
  WmfInspection r;
  ByteReader rd(bytes);
  std::uint64_t pos = 0;
  auto key = rd.u32(0);
  // A placeable file needs all 22 bytes of its extra header before the metafile header that
  // follows it.
  if (key && *key == kPlaceableKey) {
    if (!rd.has(0, 22)) {
      r.error = WmfError::Truncated;
      return r;
    }
    r.info.placeable = true;
    pos = 22;
  }
  auto type = rd.u16(pos), headerWords = rd.u16(pos + 2);
  const bool headerStart = type && headerWords && (*type == 1 || *type == 2) && *headerWords == 9;
  if (!rd.has(pos, 18)) {
    // Too short for the 18-byte header: a file that already looked like a metafile is Truncated,
    // and anything else is NotWmf.
    r.error = r.info.placeable || headerStart ? WmfError::Truncated : WmfError::NotWmf;
    return r;
  }
  if (!headerStart) {
    r.error = r.info.placeable ? WmfError::Corrupt : WmfError::NotWmf;
    return r;
  }
  pos += 18;
  // Every record: size in 16-bit words (including its own 6-byte header), function number.
  while (rd.has(pos, 6)) {
    // Both reads succeed because has(pos, 6) holds; words counts 16-bit words, so 3 words is a
    // bare 6-byte record.
    std::uint32_t words = *rd.u32(pos);
    std::uint16_t function = *rd.u16(pos + 4);
    if (words < 3) {
      r.error = WmfError::Corrupt;
      return r;
    }
    if (!rd.has(pos, std::uint64_t(words) * 2)) {
      r.error = WmfError::Truncated;
      return r;
    }
    ++r.info.records;
    pos += std::uint64_t(words) * 2;
    // A record with function 0 ends the walk, and bytes after it are not examined.
    if (function == 0) break;
  }
  // A header with no record after it counts as cut short.
  if (r.info.records == 0) {
    r.error = WmfError::Truncated;
    return r;
  }
  // The picture's size: the placeable frame at 96 per inch, or the window the records set.
  const std::optional<WmfFrame> frame = findWmfFrame(bytes);
  if (!frame) {
    r.error = WmfError::Corrupt;
    return r;
  }
  // Only a placeable file must give a non-empty size; a plain one may report 0 x 0 and leave the
  // size to the drawing's extent.
  if (r.info.placeable && (frame->width <= 0 || frame->height <= 0)) {
    r.error = WmfError::Corrupt;
    return r;
  }
  if (frame->width > kMaxBitmapSide || frame->height > kMaxBitmapSide ||
      std::int64_t(frame->width) * frame->height > maxPixels) {
    r.error = WmfError::TooLarge;
    return r;
  }
  r.info.width = frame->width;
  r.info.height = frame->height;

  return r;
}

std::optional<Bitmap> parseWmfHelperOutput(std::span<const std::uint8_t> bytes,
                                           std::int64_t maxPixels) {
  ByteReader rd(bytes);
  if (!rd.has(0, 12) || std::memcmp(bytes.data(), "QWMF", 4) != 0) return std::nullopt;
  std::uint64_t w = *rd.u32(4), h = *rd.u32(8);
  // Each side is capped at kMaxBitmapSide, so w * h * 4 fits in 64 bits. The data must match
  // exactly: 2 x 3 pixels need 12 + 24 = 36 bytes.
  if (w == 0 || h == 0 || w > std::uint64_t(kMaxBitmapSide) || h > std::uint64_t(kMaxBitmapSide) ||
      std::int64_t(w * h) > maxPixels || bytes.size() - 12 != w * h * 4)
    return std::nullopt;
  Bitmap bm(int(w), int(h), PixelFormat::Pf32);
  for (std::uint64_t y = 0; y < h; ++y) {
    std::uint8_t* dst = bm.scanLine(int(y));
    std::memcpy(dst, bytes.data() + 12 + y * w * 4, w * 4);
    // The fourth byte is forced to 0 whatever the helper wrote there.
    for (std::uint64_t x = 0; x < w; ++x) dst[x * 4 + 3] = 0;
  }
  return bm;
}

std::string wmfHelperPath() {
#ifdef QUORLEN_WMF_HELPER_BUILD_PATH
  const char* buildPath = QUORLEN_WMF_HELPER_BUILD_PATH;
#else
  const char* buildPath = nullptr;
#endif
  return findHelperProgram(helperOverride(), kHelperName, buildPath);
}

void setWmfHelperPath(std::string path) { helperOverride() = std::move(path); }

WmfResult decodeWmf(std::span<const std::uint8_t> bytes, const WmfLimits& limits) {
  WmfResult result;
  WmfInspection inspection = inspectWmf(bytes, limits.maxPixels);
  if (inspection.error != WmfError::None) {
    result.error = inspection.error;
    return result;
  }
  const std::string helper = wmfHelperPath();
  if (helper.empty()) {
    result.error = WmfError::NoHelper;
    return result;
  }

  HelperLimits helperLimits;
  helperLimits.timeoutMs = limits.timeoutMs;
  helperLimits.cpuSeconds = limits.cpuSeconds;
  helperLimits.memoryBytes = limits.memoryBytes;
  // The output cap is the largest output parseWmfHelperOutput would accept: the 12-byte header
  // plus 4 bytes per allowed pixel.
  const HelperRun run =
      runHelper(helper, {}, bytes, helperLimits, 12 + std::uint64_t(limits.maxPixels) * 4);
  if (run.timedOut) {
    result.error = WmfError::Timeout;
    return result;
  }
  if (!run.succeeded()) {
    // Exit status 2 means the helper refused the input, reported as Corrupt; a crash, a signal or
    // any other status is HelperFailed.
    result.error = run.exited && run.exitCode == 2 ? WmfError::Corrupt : WmfError::HelperFailed;
    return result;
  }
  auto bm = parseWmfHelperOutput(run.output, limits.maxPixels);
  if (!bm) {
    result.error = WmfError::HelperFailed;
    return result;
  }
  result.bitmap = std::move(*bm);
  return result;
}

WmfResult decodeWmfFile(const std::string& path, const WmfLimits& limits) {
  auto bytes = readWholeFile(path);
  // Any read failure, whether or not the file exists, is CannotOpen.
  if (!bytes) {
    WmfResult r;
    r.error = WmfError::CannotOpen;
    return r;
  }
  return decodeWmf(*bytes, limits);
}

const char* wmfErrorText(WmfError e) {
  switch (e) {
    case WmfError::None: return "no error";
    case WmfError::CannotOpen: return "cannot open the file";
    case WmfError::NotWmf: return "not a metafile";
    case WmfError::Corrupt: return "corrupt metafile";
    case WmfError::TooLarge: return "picture too large";
    case WmfError::NoHelper: return "the metafile renderer quorlen-wmf-render is missing";
    case WmfError::HelperFailed: return "the metafile renderer failed";
    case WmfError::Timeout: return "the metafile renderer took too long";
    case WmfError::Truncated: return "the metafile is cut short";
  }
  return "unknown error";
}

}  // namespace quorlen
