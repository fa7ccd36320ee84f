/*
 * Replays the mapping records of a Windows metafile, without drawing, to find the rectangle the
 * picture occupies and its size in pixels. findWmfFrame reads the optional placeable header, then
 * walks the records in order up to the first one that draws or ends the file. It keeps the window
 * state in a DcState, which SaveDC and RestoreDC save and restore, and the viewport in a Viewport,
 * which they do not touch. setMode and rescale keep unitW and unitH, the device units per logical
 * unit, consistent with the mode and both extents whenever either changes, and the frame is built
 * from the state in force where the walk stops.
 */
#include "platform/wmf_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/byte_reader.h"

namespace quorlen {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;

// Mapping modes as the records give them; the player's own mode for a placeable file that
// sets none counts the file's units per inch.
enum MapMode : int {
  kText = 1,
  kLoMetric = 2,
  kHiMetric = 3,
  kLoEnglish = 4,
  kHiEnglish = 5,
  kTwips = 6,
  kIsotropic = 7,
  kAnisotropic = 8,
  kPlaceableUnits = 100
};

// The fixed-unit modes, measured in points; the window extent does not set their scale.
bool physical(int mode) { return mode >= kLoMetric && mode <= kTwips; }
// Only in these two modes do the extents set the unit size, through rescale.
bool scaled(int mode) { return mode == kIsotropic || mode == kAnisotropic; }

// What a saved device context keeps; the viewport belongs to the player, not to the context.
struct DcState {
  int mode = kText;
  double unitW = 1, unitH = 1;   // device units per logical unit
  double orgX = 0, orgY = 0;     // window origin
  int extW = 1024, extH = 1024;  // window extent (the player's default)
  bool extSet = false;
};

struct Viewport {
  double orgX = 0, orgY = 0;  // in device units, as the player keeps it
  int extW = 1024, extH = 1024;
  bool extSet = false;
};

// The records that draw; the mapping in force at the first of them places the picture.
bool draws(std::uint16_t function) {
  switch (function) {
    case 0x0213:
    case 0x0325:
    case 0x0324:
    case 0x0538:
    case 0x041B:
    case 0x061C:
    case 0x0418:
    case 0x0817:
    case 0x081A:
    case 0x0830:
    case 0x0521:
    case 0x0A32:
    case 0x041F:
    case 0x061D:
    case 0x0922:
    case 0x0B23:
    case 0x0940:
    case 0x0B41:
    case 0x0F43:
    case 0x0D33:
    case 0x0419:
    case 0x0548:
    case 0x0228:
    case 0x0429:
    case 0x012A:
    case 0x012B: return true;
    default: return false;
  }
}

// Unit size is viewport extent over window extent on each axis: a window 2000 wide on a viewport
// 500 wide gives unitW 0.25. A zero extent on either side leaves the old unit.
void rescale(DcState& dc, const Viewport& vp) {
  if (!scaled(dc.mode)) return;
  if (dc.extW != 0 && vp.extW != 0) dc.unitW = double(vp.extW) / dc.extW;
  if (dc.extH != 0 && vp.extH != 0) dc.unitH = double(vp.extH) / dc.extH;
}

// Physical modes set a fixed size in points; for example, kLoMetric is 0.1 mm, which is 0.1 x 72 /
// 25.4, about 0.283 points. A scaled mode keeps the current units until rescale sets them.
void setMode(DcState& dc, const Viewport& vp, int mode, bool placeable, double placeableUnit) {
  constexpr double kPointsPerMm = 72.0 / 25.4;
  switch (mode) {
    case kText: dc.unitW = dc.unitH = 1; break;
    case kLoMetric: dc.unitW = dc.unitH = 0.1 * kPointsPerMm; break;
    case kHiMetric: dc.unitW = dc.unitH = 0.01 * kPointsPerMm; break;
    case kLoEnglish: dc.unitW = dc.unitH = 0.72; break;
    case kHiEnglish: dc.unitW = dc.unitH = 0.072; break;
    case kTwips: dc.unitW = dc.unitH = 0.05; break;
    case kIsotropic:
    case kAnisotropic: break;
    default:
      if (!placeable) return;  // the player refuses the file; nothing to place
      // An unknown mode in a placeable file falls back to the header's units, 72 / inch points
      // each.
      mode = kPlaceableUnits;
      dc.unitW = dc.unitH = placeableUnit;
      break;
  }
  dc.mode = mode;
  rescale(dc, vp);
}

}  // namespace

// For example, 8192 x 2048 becomes 4096 x 1024. Sizes at or below the cap are kept, and neither
// side drops below 1.
void capWmfUnitlessSize(int& w, int& h) {
  const int longer = std::max(w, h);
  if (longer <= kWmfUnitlessMaxSide) return;
  w = std::max(1, int(std::lround(double(w) * kWmfUnitlessMaxSide / longer)));
  h = std::max(1, int(std::lround(double(h) * kWmfUnitlessMaxSide / longer)));
}

std::optional<WmfFrame> findWmfFrame(std::span<const std::uint8_t> bytes) {
  ByteReader rd(bytes);
  // Reads a signed 16-bit value; it is called only at offsets covered by the has() checks around
  // it.
  auto s16 = [&rd](std::uint64_t off) { return int(std::int16_t(*rd.u16(off))); };

  bool placeable = false;
  int boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0, inch = 1440;
  std::uint64_t pos = 0;
  if (auto key = rd.u32(0); key && *key == kPlaceableKey) {
    if (!rd.has(0, 22)) return std::nullopt;
    placeable = true;
    boxLeft = s16(6);
    boxTop = s16(8);
    boxRight = s16(10);
    boxBottom = s16(12);
    inch = *rd.u16(14);
    // A zero units-per-inch would divide by zero below, so it is read as 1440.
    if (inch == 0) inch = 1440;
    pos = 22;
  }
  if (!rd.has(pos, 18)) return std::nullopt;
  const std::uint16_t type = *rd.u16(pos), headerWords = *rd.u16(pos + 2);
  if ((type != 1 && type != 2) || headerWords != 9) return std::nullopt;
  pos += 18;

  const double placeableUnit = 72.0 / inch;  // the player counts placeable units in points
  DcState dc;
  Viewport vp;
  // A placeable file starts in its own units, before any SetMapMode record.
  if (placeable) {
    dc.mode = kPlaceableUnits;
    dc.unitW = dc.unitH = placeableUnit;
  }
  std::vector<DcState> saved;
  while (rd.has(pos, 6)) {
    const std::uint32_t words = *rd.u32(pos);
    const std::uint16_t function = *rd.u16(pos + 4);
    // A malformed or cut-off record stops the walk quietly, and the state gathered so far still
    // gives the frame.
    if (words < 3 || !rd.has(pos, std::uint64_t(words) * 2)) break;
    if (function == 0 || draws(function)) break;
    const std::uint64_t p = pos + 6;
    const std::uint32_t params = words - 3;
    // Parameters the record does not carry read as 0.
    auto par = [&](std::uint32_t i) { return i < params ? s16(p + 2 * i) : 0; };
    switch (function) {
      case 0x0103:  // SetMapMode(mode)
        setMode(dc, vp, par(0), placeable, placeableUnit);
        break;
      case 0x020B:  // SetWindowOrg(y, x)
        dc.orgX = par(1);
        dc.orgY = par(0);
        break;
      case 0x020C:  // SetWindowExt(y, x)
        dc.extW = par(1);
        dc.extH = par(0);
        dc.extSet = true;
        rescale(dc, vp);
        break;
      case 0x020D:  // SetViewportOrg(y, x)
        // The viewport origin is stored in device units, converted with the unit size in force
        // when the record is met.
        vp.orgX = par(1) * dc.unitW;
        vp.orgY = par(0) * dc.unitH;
        break;
      case 0x020E:  // SetViewportExt(y, x)
        vp.extW = par(1);
        vp.extH = par(0);
        vp.extSet = true;
        rescale(dc, vp);
        break;
      case 0x020F:  // OffsetWindowOrg(y, x)
        dc.orgX += par(1);
        dc.orgY += par(0);
        break;
      case 0x0211:  // OffsetViewportOrg(y, x)
        vp.orgX += par(1) * dc.unitW;
        vp.orgY += par(0) * dc.unitH;
        break;
      case 0x0410:    // ScaleWindowExt(yDenom, yNum, xDenom, xNum)
      case 0x0412: {  // ScaleViewportExt
        const int yDen = par(0), yNum = par(1), xDen = par(2), xNum = par(3);
        // A zero denominator leaves both extents unchanged.
        if (xDen == 0 || yDen == 0) break;
        int& w = function == 0x0410 ? dc.extW : vp.extW;
        int& h = function == 0x0410 ? dc.extH : vp.extH;
        // Repeated scaling may run past any picture; the extent saturates instead.
        auto scaledBy = [](int v, int num, int den) {
          return int(std::clamp(double(v) * num / den, -2147483647.0, 2147483647.0));
        };
        w = scaledBy(w, xNum, xDen);
        h = scaledBy(h, yNum, yDen);
        rescale(dc, vp);
        break;
      }
      case 0x001E:  // SaveDC
        // A SaveDC beyond 1024 nested saves is ignored, which keeps the stack bounded; a RestoreDC
        // with nothing saved is ignored too.
        if (saved.size() < 1024) saved.push_back(dc);
        break;
      case 0x0127:  // RestoreDC
        if (!saved.empty()) {
          dc = saved.back();
          saved.pop_back();
        }
        break;
      default: break;
    }
    pos += std::uint64_t(words) * 2;
  }

  WmfFrame frame;
  // Physical modes count points, 72 per 96 pixels, so 0.75 device units make one pixel.
  frame.devicePerPixel = physical(dc.mode) ? 72.0 / 96.0 : 1.0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The window wins when it was set in a mode that uses it. Otherwise a placeable box with
  // non-zero sides gives the frame, and otherwise there is none.
  if (dc.extSet && !physical(dc.mode) && dc.extW != 0 && dc.extH != 0) {
    x0 = dc.orgX;
    y0 = dc.orgY;
    x1 = dc.orgX + dc.extW;
    y1 = dc.orgY + dc.extH;
    frame.hasFrame = true;
  } else if (placeable && boxLeft != boxRight && boxTop != boxBottom) {
    x0 = boxLeft;
    y0 = boxTop;
    x1 = boxRight;
    y1 = boxBottom;
    frame.hasFrame = true;
  }
  if (frame.hasFrame) {
    // With orgX 100, unitW 0.5 and viewport orgX 10, a logical x of 300 maps to (300 - 100) x 0.5
    // - 10 = 90; min and max order the edges whatever the sign of the extent.
    auto devX = [&](double x) { return (x - dc.orgX) * dc.unitW - vp.orgX; };
    auto devY = [&](double y) { return (y - dc.orgY) * dc.unitH - vp.orgY; };
    frame.left = std::min(devX(x0), devX(x1));
    frame.right = std::max(devX(x0), devX(x1));
    frame.top = std::min(devY(y0), devY(y1));
    frame.bottom = std::max(devY(y0), devY(y1));
  }

  if (placeable) {
    const std::int64_t w = std::llabs(std::int64_t(boxRight) - boxLeft);
    const std::int64_t h = std::llabs(std::int64_t(boxBottom) - boxTop);
    // Rounded to the nearest pixel: a box 2880 units wide at 1440 per inch gives (276480 + 720) /
    // 1440 = 192.
    frame.width = int((w * 96 + inch / 2) / inch);
    frame.height = int((h * 96 + inch / 2) / inch);
  } else if (frame.hasFrame) {
    // In the scaled modes, a viewport extent set by the file counts as the picture's pixel size;
    // otherwise the window extent does, one unit per pixel.
    const bool viewportSize = scaled(dc.mode) && vp.extSet && vp.extW != 0 && vp.extH != 0;
    frame.width = std::abs(viewportSize ? vp.extW : dc.extW);
    frame.height = std::abs(viewportSize ? vp.extH : dc.extH);
    capWmfUnitlessSize(frame.width, frame.height);
  }
  // A plain file without a frame returns 0 x 0, which leaves the size to whatever renders the
  // drawing.
  return frame;
}

}  // namespace quorlen
