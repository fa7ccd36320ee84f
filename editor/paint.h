#pragma once
// Paint page pixel work: the zoom proposal, the pen dot, the zoomed view drawn only where it is
// visible (with the tool's hover footprint inverted), and the brush swatch.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/flood_fill.h"
#include "editor/transparency.h"
#include "platform/bitmap.h"
#include "platform/color.h"

namespace quorlen {

constexpr int kZoomItemCount = 15;    // "1X" .. "15X"
constexpr int kDefaultZoomItem = 3;   // "4X"
std::string ZoomItemText(int index);  // index 0..14 -> "1X".."15X"

// The zoom list item proposed for an icon of iconW x iconH in a client area of clientW x
// clientH: z = min(clientH / iconH, clientW / iconW); the item "zX" (index z - 1) when
// 1 <= z <= 15, else -1 (no selection). An icon side of 0 gives -1.
int ProposeZoomItem(int clientW, int clientH, int iconW, int iconH);
// The zoom rate of a list text ("12X" -> 12): text without its last character read as a
// number; empty, unreadable or below 1 -> 4.
double ZoomFromText(std::string_view text);
// Size of the zoomed view: trunc(W * zoom) x trunc(H * zoom).
int ZoomedSide(int side, double zoom);

// The pen: writes the 2s x 2s square rows y - s .. y + s - 1, columns x - s .. x + s - 1 (s = 0:
// the pixel (x, y); s < 0: nothing), clipped. Transparent: mask 255, colour 0 (alpha 0).
// Otherwise mask 0, colour bytes from `brushColor` unless it is -1, alpha := `opacity` in a
// 32-bit image.
void PaintDot(Bitmap& colour, Bitmap& mask, int x, int y, int s, bool transparent,
              std::int32_t brushColor, std::uint8_t opacity);

// The half-size of the pen's dots while the button is held: one less than the click's (a size-1
// pen paints single pixels when dragged), and single pixels for a size-0 pen as well.
inline int PenDragSize(int s) { return s > 0 ? s - 1 : 0; }

// The brush positions of one step of a stroke, from icon pixel `from` to `to`: the Bresenham line
// between them, both ends included, in order from `from`. A fast drag reports pointer positions
// far apart; painting every position of the line keeps the stroke continuous.
std::vector<Point> StrokeLine(Point from, Point to);

// Icon pixel addressed by a view point: trunc(X / zoom), trunc(Y / zoom).
Point ViewToIcon(int X, int Y, double zoom);

// The hover outline of a tool: a brush block at view point (x, y) (the top-left corner of the
// hovered icon pixel) with half-size `half` and `shape`, drawn by inverting the view.
struct HoverFootprint {
  int x = 0, y = 0;
  int half = 0;
  BrushShape shape = BrushShape::Square;
};
// The footprint of a tool of size s on icon pixel (ix, iy) at `zoom`.
HoverFootprint FootprintFor(int ix, int iy, int s, BrushShape shape, double zoom);

// Draws the part `visible` (view coordinates) of the zoomed view into `viewport`, which is made
// visible.width() x visible.height(), 24-bit, with its pixel (0, 0) standing for
// (visible.left, visible.top): the tile from the view's (0, 0), the icon of `colour` and `mask`
// with each pixel a zoom x zoom block (view size trunc(W * zoom) x trunc(H * zoom)), then the
// footprint inverted when `hover` is given. Only the visible pixels are computed.
void DrawZoomedIcon(const Bitmap& colour, const Bitmap& mask, const Bitmap& tile, double zoom,
                    Rect visible, const HoverFootprint* hover, Bitmap& viewport);
// The whole zoomed view (visible = the whole view).
void DrawZoomedIcon(const Bitmap& colour, const Bitmap& mask, const Bitmap& tile, double zoom,
                    const HoverFootprint* hover, Bitmap& view);

// The brush swatch (its size is kept; 24-bit). `swatchColor` is the colour value or -1. With a
// 32-bit working image and opacity a < 255 each pixel's B, G, R := (K * a + P * (255 - a)) / 255,
// K the swatch colour's channel (255 for -1) and P the blue byte of `image12` at the same
// position; else the swatch is filled with its colour (white for -1). `onlyOpacity` draws the red
// cross (width 2) from corner to corner.
void RenderBrushSwatch(Bitmap& swatch, std::int32_t swatchColor, int opacity, bool colourIs32,
                       bool onlyOpacity, const Bitmap& image12);

}  // namespace quorlen
