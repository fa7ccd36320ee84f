// quorlen-wmf-render: reads a Windows metafile on standard input, renders it with libwmf on a
// white background at 96 dots per inch, and writes the pixels to standard output. The picture
// is the metafile's frame (platform/wmf_frame.h) filling the pixels, drawn smooth: libwmf draws
// at several samples per pixel, solid winding-rule fills and solid pens are drawn here into its
// pixels (its own polygon fill knows only the alternate rule, and its square pen nib draws
// slanted lines too thick), and each pixel is the average of its samples. Output:
//   "QWMF", width (u32 LE), height (u32 LE), then height rows top-down of width pixels
//   B, G, R, 0.
// Exit status: 0 rendered, 2 input refused (not a metafile, empty or too large), 3 libwmf
// failed. The parent process sets memory and CPU limits and a timeout around this program.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

#include "platform/wmf_frame.h"

namespace {

constexpr std::size_t kMaxInput = 64u * 1024 * 1024;
constexpr std::uint64_t kMaxPixels = 32ull * 1024 * 1024;
constexpr unsigned kMaxSide = 65535;

bool readAll(std::vector<unsigned char>& out) {
  unsigned char buf[65536];
  for (;;) {
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) return false;
    if (out.size() + std::size_t(n) > kMaxInput) return false;
    out.insert(out.end(), buf, buf + n);
  }
}

bool writeAll(const void* data, std::size_t len) {
  auto* p = static_cast<const unsigned char*>(data);
  while (len > 0) {
    ssize_t n = ::write(1, p, len);
    if (n <= 0) return false;
    p += n;
    len -= std::size_t(n);
  }
  return true;
}

void putU32(unsigned char* p, std::uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = (v >> 16) & 0xFF;
  p[3] = v >> 24;
}

// libwmf maps a metafile's font names onto the standard PostScript names of its font table
// (Arial and Helvetica to Helvetica, Times New Roman to Times, Courier New to Courier). Those
// are mapped onto the Liberation fonts, drawn to the same measures as the Windows fonts the
// metafiles name, with DejaVu for the symbol font. Both are part of the set-up; fonts of other
// packages are not looked at, so a picture renders the same on every machine. Without any font
// libwmf refuses every metafile, text or not.
char kLiberationDir[] = "/usr/share/fonts/truetype/liberation";
char kDejaVuDir[] = "/usr/share/fonts/truetype/dejavu";
char* kFontDirs[] = {kLiberationDir, kDejaVuDir, nullptr};

struct FontFile {
  const char* psName;
  const char* file;
};
constexpr FontFile kFontFiles[] = {
    {"Times-Roman", "LiberationSerif-Regular.ttf"},
    {"Times-Italic", "LiberationSerif-Italic.ttf"},
    {"Times-Bold", "LiberationSerif-Bold.ttf"},
    {"Times-BoldItalic", "LiberationSerif-BoldItalic.ttf"},
    {"Helvetica", "LiberationSans-Regular.ttf"},
    {"Helvetica-Oblique", "LiberationSans-Italic.ttf"},
    {"Helvetica-Bold", "LiberationSans-Bold.ttf"},
    {"Helvetica-BoldOblique", "LiberationSans-BoldItalic.ttf"},
    {"Helvetica-Narrow", "LiberationSansNarrow-Regular.ttf"},
    {"Helvetica-Narrow-Oblique", "LiberationSansNarrow-Italic.ttf"},
    {"Helvetica-Narrow-Bold", "LiberationSansNarrow-Bold.ttf"},
    {"Helvetica-Narrow-BoldOblique", "LiberationSansNarrow-BoldItalic.ttf"},
    {"Courier", "LiberationMono-Regular.ttf"},
    {"Courier-Oblique", "LiberationMono-Italic.ttf"},
    {"Courier-Bold", "LiberationMono-Bold.ttf"},
    {"Courier-BoldOblique", "LiberationMono-BoldItalic.ttf"},
    {"Symbol", "DejaVuSans.ttf"},
};
constexpr std::size_t kFontCount = sizeof kFontFiles / sizeof kFontFiles[0];
wmfMapping fontMap[kFontCount + 1];

// The picture is drawn at kSamples x kSamples points per pixel (fewer for large pictures) and
// each pixel is the average of its points, so that edges and text come out smooth as a viewer
// draws them. A pen is never drawn thinner than one pixel of the picture, as on a screen.
constexpr int kSamples = 16;
constexpr std::uint64_t kMaxSamplePoints = 16ull * 1024 * 1024;

int samplesFor(int width, int height) {
  for (int k = kSamples; k > 1; --k)
    if (std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(k * k) <= kMaxSamplePoints &&
        std::uint64_t(width) * k <= kMaxSide && std::uint64_t(height) * k <= kMaxSide)
      return k;
  return 1;
}

wmfFunctionReference gdDrawing;            // the gd device's own drawing functions
double minPenWidth = 0, minPenHeight = 0;  // one picture pixel, in device units

// Calls the gd device's drawing function with the pen of the draw's device context widened
// to at least one picture pixel for the call.
template <typename Draw, void (*wmfFunctionReference::*Slot)(wmfAPI*, Draw*)>
void withVisiblePen(wmfAPI* api, Draw* draw) {
  wmfPen* pen = draw->dc ? WMF_DC_PEN(draw->dc) : nullptr;
  if (!pen || (WMF_PEN_STYLE(pen) == PS_NULL)) {
    (gdDrawing.*Slot)(api, draw);
    return;
  }
  const double width = pen->width, height = pen->height;
  pen->width = std::max(std::abs(width), minPenWidth);
  pen->height = std::max(std::abs(height), minPenHeight);
  (gdDrawing.*Slot)(api, draw);
  pen->width = width;
  pen->height = height;
}

// Where the device draws: its picture's pixels and the device rectangle mapped onto them.
struct Canvas {
  wmfD_Rect box{};
  int width = 0, height = 0;  // in sample points
} canvas;

struct Point {
  double x, y;
};
using Contour = std::vector<Point>;

// The device's pixels while the player draws: the device keeps its image as the first member
// of its private data (gd_image is set only when the drawing ends).
int* devicePixels(wmfAPI* api) {
  wmf_gd_t* gd = WMF_GD_GetData(api);
  void* image = gd->gd_data ? *static_cast<void**>(gd->gd_data) : nullptr;
  return image ? wmf_gd_image_pixels(image) : nullptr;
}

Point toSamples(const wmfD_Coord& d) {
  const double w = double(canvas.box.BR.x) - canvas.box.TL.x;
  const double h = double(canvas.box.BR.y) - canvas.box.TL.y;
  return {(double(d.x) - canvas.box.TL.x) * canvas.width / w,
          (double(d.y) - canvas.box.TL.y) * canvas.height / h};
}

// Fills the contours together under the winding rule: a sample point (the centre of a pixel of
// the device's picture) is inside when the contours wind round it a non-zero number of times.
void fillWinding(wmfAPI* api, const std::vector<Contour>& contours, const wmfRGB& colour) {
  int* pixels = devicePixels(api);
  if (!pixels) return;
  double top = 1e300, bottom = -1e300;
  for (const Contour& c : contours)
    for (const Point& p : c) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  const int value = (int(colour.r) << 16) | (int(colour.g) << 8) | int(colour.b);
  const int y0 = std::max(0, int(std::ceil(top - 0.5)));
  const int y1 = std::min(canvas.height - 1, int(std::ceil(bottom - 0.5)) - 1);
  std::vector<std::pair<double, int>> crossings;
  for (int y = y0; y <= y1; ++y) {
    const double cy = y + 0.5;
    crossings.clear();
    for (const Contour& c : contours) {
      for (std::size_t i = 0; i < c.size(); ++i) {
        const Point& a = c[i];
        const Point& b = c[(i + 1) % c.size()];
        if ((a.y <= cy) == (b.y <= cy)) continue;
        crossings.emplace_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1);
      }
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    int* row = pixels + std::size_t(y) * std::size_t(canvas.width);
    for (std::size_t c = 0; c + 1 < crossings.size(); ++c) {
      winding += crossings[c].second;
      if (winding == 0) continue;
      const int xa = std::max(0, int(std::ceil(crossings[c].first - 0.5)));
      const int xb = std::min(canvas.width, int(std::ceil(crossings[c + 1].first - 0.5)));
      for (int x = xa; x < xb; ++x) row[x] = value;
    }
  }
}

// The outline of a wide pen along a polyline as contours that, filled together under the
// winding rule, give the stroke: one quadrilateral per segment, and the pen's joins and end
// caps (round, square or flat; round, bevel or mitred joins with the default mitre limit).
std::vector<Contour> strokeContours(const Contour& line, bool closed, double half, unsigned style) {
  constexpr double kMiterLimit = 10;
  const unsigned cap = style & 0x0F00, join = style & 0xF000;
  std::vector<Contour> out;
  auto oriented = [&out](Contour c) {
    double area = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
      const Point& a = c[i];
      const Point& b = c[(i + 1) % c.size()];
      area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) std::reverse(c.begin(), c.end());
    if (area != 0) out.push_back(std::move(c));
  };
  auto disc = [&oriented, half](const Point& p) {
    const int n = std::clamp(int(half * 2), 8, 64);
    Contour c;
    for (int i = 0; i < n; ++i) {
      const double t = 2 * M_PI * i / n;
      c.push_back({p.x + half * std::cos(t), p.y + half * std::sin(t)});
    }
    oriented(std::move(c));
  };
  // Consecutive repeated points give no direction.
  Contour pts;
  for (const Point& p : line)
    if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 1e-9) pts.push_back(p);
  if (closed && pts.size() > 1 &&
      std::hypot(pts.front().x - pts.back().x, pts.front().y - pts.back().y) <= 1e-9)
    pts.pop_back();
  if (pts.size() == 1) {
    if (cap == 0) disc(pts[0]);  // a dot with round caps
    return out;
  }
  const std::size_t segments = closed ? pts.size() : pts.size() - 1;
  auto normal = [&pts](std::size_t i) {
    const Point& a = pts[i];
    const Point& b = pts[(i + 1) % pts.size()];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    return Point{-(b.y - a.y) / len, (b.x - a.x) / len};
  };
  for (std::size_t i = 0; i < segments; ++i) {
    Point a = pts[i], b = pts[(i + 1) % pts.size()];
    const Point n = normal(i);
    if (!closed && cap == 0x0100) {  // square caps reach half the width beyond the ends
      const Point d{n.y, -n.x};
      if (i == 0) a = {a.x - d.x * half, a.y - d.y * half};
      if (i + 1 == segments) b = {b.x + d.x * half, b.y + d.y * half};
    }
    oriented({{a.x + n.x * half, a.y + n.y * half},
              {b.x + n.x * half, b.y + n.y * half},
              {b.x - n.x * half, b.y - n.y * half},
              {a.x - n.x * half, a.y - n.y * half}});
  }
  if (!closed && cap == 0) {
    disc(pts.front());
    disc(pts.back());
  }
  const std::size_t first = closed ? 0 : 1, last = closed ? pts.size() : pts.size() - 1;
  for (std::size_t v = first; v < last; ++v) {
    const Point& p = pts[v];
    if (join == 0) {
      disc(p);
      continue;
    }
    const Point n1 = normal((v + pts.size() - 1) % pts.size()), n2 = normal(v % pts.size());
    for (double side : {1.0, -1.0}) {
      const Point a{p.x + side * n1.x * half, p.y + side * n1.y * half};
      const Point b{p.x + side * n2.x * half, p.y + side * n2.y * half};
      const Point m{n1.x + n2.x, n1.y + n2.y};
      const double mlen = std::hypot(m.x, m.y);
      const double cosHalf = mlen / 2;  // cosine of half the angle between the normals
      if (join == 0x2000 && cosHalf > 1.0 / kMiterLimit) {
        const double reach = half / cosHalf;
        const Point tip{p.x + side * m.x / mlen * reach, p.y + side * m.y / mlen * reach};
        oriented({p, a, tip, b});
      } else {
        oriented({p, a, b});
      }
    }
  }
  return out;
}

// A solid pen is drawn here, over the pixels, at its exact width (at least one picture pixel)
// instead of with the device's square nib, which draws slanted lines too thick. Other pens
// (patterned, or mixed with what lies under them) are left to the device.
bool ownPen(const wmfDC* dc) {
  const wmfPen* pen = dc ? dc->pen : nullptr;
  if (!pen || dc->ROPmode != R2_COPYPEN) return false;
  const unsigned style = WMF_PEN_STYLE(pen);
  return style == PS_SOLID || style == PS_INSIDEFRAME;
}

void strokeOwnPen(wmfAPI* api, const wmfDC* dc, const wmfD_Coord* points, unsigned count,
                  bool closed) {
  const wmfPen* pen = dc->pen;
  if (count == 0) return;
  const double width = std::max(std::abs(pen->width), minPenWidth);
  const double half = width * canvas.width / double(canvas.box.BR.x - canvas.box.TL.x) / 2;
  // A pen one pixel wide covers the pixel right of and below its coordinates, as on a screen;
  // a wider pen is centred on them.
  const double shift = width <= minPenWidth * 1.0001 ? half : 0;
  Contour line(count);
  for (unsigned i = 0; i < count; ++i) {
    line[i] = toSamples(points[i]);
    line[i].x += shift;
    line[i].y += shift;
  }
  wmfRGB colour = pen->lopnColor;
  fillWinding(api, strokeContours(line, closed, half, pen->lopnStyle), colour);
}

void drawPolyline(wmfAPI* api, wmfPolyLine_t* poly) {
  if (ownPen(poly->dc))
    strokeOwnPen(api, poly->dc, poly->pt, poly->count, false);
  else
    withVisiblePen<wmfPolyLine_t, &wmfFunctionReference::poly_line>(api, poly);
}

void drawLine(wmfAPI* api, wmfDrawLine_t* line) {
  const wmfD_Coord ends[2] = {line->from, line->to};
  if (ownPen(line->dc))
    strokeOwnPen(api, line->dc, ends, 2, false);
  else
    withVisiblePen<wmfDrawLine_t, &wmfFunctionReference::draw_line>(api, line);
}

// The device's polygon fill knows only the alternate rule: a solid polygon under the winding
// rule is filled here (the player draws a poly-polygon as one polygon joining its parts there
// and back, which winds the same). The outline follows the fill, drawn here or by the device.
void drawPolygon(wmfAPI* api, wmfPolyLine_t* poly) {
  wmfDC* dc = poly->dc;
  wmfBrush* brush = dc ? WMF_DC_BRUSH(dc) : nullptr;
  wmfPen* pen = dc ? WMF_DC_PEN(dc) : nullptr;
  if (!brush || !pen) {
    withVisiblePen<wmfPolyLine_t, &wmfFunctionReference::draw_polygon>(api, poly);
    return;
  }
  const bool ownFill = poly->count > 2 && WMF_DC_POLYFILL(dc) == WINDING &&
                       WMF_BRUSH_STYLE(brush) == BS_SOLID && WMF_DC_ROP(dc) == R2_COPYPEN;
  const bool ownOutline = ownPen(dc);
  if (ownFill) {
    Contour shape(poly->count);
    for (unsigned i = 0; i < poly->count; ++i) shape[i] = toSamples(poly->pt[i]);
    fillWinding(api, {shape}, *WMF_BRUSH_COLOR(brush));
  }
  if (!ownFill || !ownOutline) {
    const U16 brushStyle = brush->lbStyle, penStyle = pen->lopnStyle;
    if (ownFill) WMF_BRUSH_SET_STYLE(brush, BS_NULL);
    if (ownOutline) WMF_PEN_SET_STYLE(pen, PS_NULL);
    withVisiblePen<wmfPolyLine_t, &wmfFunctionReference::draw_polygon>(api, poly);
    brush->lbStyle = brushStyle;
    pen->lopnStyle = penStyle;
  }
  if (ownOutline) strokeOwnPen(api, dc, poly->pt, poly->count, true);
}

// A plain rectangle's outline is drawn here like a polygon's; a rounded one is left to the
// device. Every rectangle goes through here.
void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* rect) {
  // Corners given right to left or bottom to top (a window extent running upwards) still
  // make the rectangle; the device draws only ordered ones.
  const wmfD_Coord a = rect->TL, b = rect->BR;
  rect->TL = {std::min(a.x, b.x), std::min(a.y, b.y)};
  rect->BR = {std::max(a.x, b.x), std::max(a.y, b.y)};
  wmfDC* dc = rect->dc;
  if (!dc || !dc->pen || rect->width > 0 || rect->height > 0 || !ownPen(dc)) {
    withVisiblePen<wmfDrawRectangle_t, &wmfFunctionReference::draw_rectangle>(api, rect);
    return;
  }
  const U16 penStyle = dc->pen->lopnStyle;
  WMF_PEN_SET_STYLE(dc->pen, PS_NULL);
  gdDrawing.draw_rectangle(api, rect);
  dc->pen->lopnStyle = penStyle;
  wmfD_Coord corners[4] = {rect->TL, {rect->BR.x, rect->TL.y}, rect->BR, {rect->TL.x, rect->BR.y}};
  strokeOwnPen(api, dc, corners, 4, true);
}

void widenPens(wmfAPI* api) {
  auto* fr = static_cast<wmfFunctionReference*>(api->function_reference);
  gdDrawing = *fr;
  // Only the functions the device has: the player draws a missing one another way (a
  // poly-polygon as polygons).
  auto wrap = [](auto& slot, auto wrapper) {
    if (slot) slot = wrapper;
  };
  wrap(fr->draw_pie, withVisiblePen<wmfDrawArc_t, &wmfFunctionReference::draw_pie>);
  wrap(fr->draw_chord, withVisiblePen<wmfDrawArc_t, &wmfFunctionReference::draw_chord>);
  wrap(fr->draw_arc, withVisiblePen<wmfDrawArc_t, &wmfFunctionReference::draw_arc>);
  wrap(fr->draw_ellipse, withVisiblePen<wmfDrawArc_t, &wmfFunctionReference::draw_ellipse>);
  wrap(fr->draw_line, drawLine);
  wrap(fr->poly_line, drawPolyline);
  wrap(fr->draw_polygon, drawPolygon);
  wrap(fr->draw_polypolygon,
       withVisiblePen<wmfPolyPoly_t, &wmfFunctionReference::draw_polypolygon>);
  wrap(fr->draw_rectangle, drawRectangle);
}

}  // namespace

int main() {
  std::vector<unsigned char> input;
  if (!readAll(input) || input.size() < 18) return 2;

  wmfAPI_Options options{};
  options.function = wmf_gd_function;
  options.fontdirs = kFontDirs;
  for (std::size_t i = 0; i < kFontCount; ++i) {
    fontMap[i].name = const_cast<char*>(kFontFiles[i].psName);
    fontMap[i].mapping = const_cast<char*>(kFontFiles[i].file);
    fontMap[i].encoding = FT_ENCODING_NONE;
  }
  fontMap[kFontCount] = wmfMapping{nullptr, nullptr, FT_ENCODING_NONE};
  options.font.ps = fontMap;
  unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_FONTDIRS | WMF_OPT_FONTMAP |
                        WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  wmfAPI* api = nullptr;
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) return 3;

  // Where the picture lies: its frame mapped into the player's device space, so that the frame
  // fills the picture whatever the metafile's origin, extents and mapping mode.
  const std::optional<quorlen::WmfFrame> frame =
      quorlen::findWmfFrame(std::span<const std::uint8_t>(input.data(), input.size()));
  if (!frame) return 2;
  if (wmf_mem_open(api, input.data(), long(input.size())) != wmf_E_None) return 2;
  wmfD_Rect bbox{};
  if (wmf_scan(api, 0, &bbox) != wmf_E_None) return 2;
  int width = frame->width, height = frame->height;
  if (frame->hasFrame) {
    bbox.TL.x = float(frame->left);
    bbox.TL.y = float(frame->top);
    bbox.BR.x = float(frame->right);
    bbox.BR.y = float(frame->bottom);
  } else {
    // No frame: the extent of the drawing is the picture.
    width = int(std::lround((bbox.BR.x - bbox.TL.x) / frame->devicePerPixel));
    height = int(std::lround((bbox.BR.y - bbox.TL.y) / frame->devicePerPixel));
    quorlen::capWmfUnitlessSize(width, height);
  }
  if (width <= 0 || height <= 0 || unsigned(width) > kMaxSide || unsigned(height) > kMaxSide ||
      std::uint64_t(width) * std::uint64_t(height) > kMaxPixels || !(bbox.BR.x > bbox.TL.x) ||
      !(bbox.BR.y > bbox.TL.y))
    return 2;

  const int k = samplesFor(width, height);
  minPenWidth = (bbox.BR.x - bbox.TL.x) / width;
  minPenHeight = (bbox.BR.y - bbox.TL.y) / height;
  canvas.box = bbox;
  canvas.width = width * k;
  canvas.height = height * k;
  widenPens(api);
  wmf_gd_t* gd = WMF_GD_GetData(api);
  gd->type = wmf_gd_image;
  gd->width = unsigned(width * k);
  gd->height = unsigned(height * k);
  gd->bbox = bbox;
  if (wmf_play(api, 0, &bbox) != wmf_E_None || !gd->gd_image) return 3;
  const int* pixels = wmf_gd_image_pixels(gd->gd_image);
  if (!pixels) return 3;

  unsigned char header[12] = {'Q', 'W', 'M', 'F'};
  putU32(header + 4, std::uint32_t(width));
  putU32(header + 8, std::uint32_t(height));
  if (!writeAll(header, sizeof header)) return 3;
  const std::size_t stride = std::size_t(width) * std::size_t(k);
  std::vector<unsigned> sum(std::size_t(width) * 3);
  std::vector<unsigned char> row(std::size_t(width) * 4);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0u);
    for (int sy = 0; sy < k; ++sy) {
      const int* src = pixels + (std::size_t(y) * k + std::size_t(sy)) * stride;
      for (std::size_t sx = 0; sx < stride; ++sx) {
        // gd true-colour pixel: 7-bit alpha (0 = opaque), red, green, blue. Whatever the
        // metafile left transparent shows the white background.
        const unsigned v = unsigned(src[sx]);
        const unsigned a = (v >> 24) & 0x7F;
        const unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        unsigned* acc = &sum[(sx / std::size_t(k)) * 3];
        acc[0] += (b * (127 - a) + 255 * a) / 127;
        acc[1] += (g * (127 - a) + 255 * a) / 127;
        acc[2] += (r * (127 - a) + 255 * a) / 127;
      }
    }
    const unsigned n = unsigned(k * k);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c)
        row[std::size_t(x) * 4 + std::size_t(c)] =
            static_cast<unsigned char>((sum[std::size_t(x) * 3 + std::size_t(c)] + n / 2) / n);
      row[std::size_t(x) * 4 + 3] = 0;
    }
    if (!writeAll(row.data(), row.size())) return 3;
  }
  // The process ends here; the operating system releases libwmf's memory.
  std::_Exit(0);
}
