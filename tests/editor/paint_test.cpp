// Paint page: zoom proposal, the pen, the zoomed view drawn only where visible, the swatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "editor/paint.h"
#include "editor/preview.h"
#include "editor/size_page.h"
#include "helpers.h"
#include "platform/icon.h"

namespace quorlen {
namespace {

using test::MaskAt;
using test::SetBgra;
using test::Solid;

// The proposed item is the zoom minus one: 540/48 and 400/48 give 11 and 8, min 8, item 7. A fit
// below 1, as for a 256 x 256 icon in a 100 x 100 view, also gives -1.
TEST(Zoom, ProposalAndListTexts) {
  EXPECT_EQ(ProposeZoomItem(540, 400, 16, 16), -1);   // 25 is over 15: no selection -> "4X"
  EXPECT_EQ(ProposeZoomItem(540, 400, 256, 256), 0);  // "1X"
  EXPECT_EQ(ProposeZoomItem(540, 400, 48, 48), 7);    // min(8, 11) = 8 -> "8X"
  EXPECT_EQ(ProposeZoomItem(100, 100, 256, 256), -1);
  EXPECT_EQ(ZoomItemText(6), "7X");
  EXPECT_EQ(ZoomFromText("12X"), 12.0);
  // Empty text, text that is not a number, and zero all fall back to zoom 4.
  EXPECT_EQ(ZoomFromText(""), 4.0);
  EXPECT_EQ(ZoomFromText("zzX"), 4.0);
  EXPECT_EQ(ZoomFromText("0X"), 4.0);
  // View coordinates are divided by the zoom and rounded down: 59/15 is 3 and 60/15 is 4.
  EXPECT_EQ(ViewToIcon(59, 60, 15), (Point{3, 4}));
}

// Size s covers x-s to x+s-1 in each direction. Size 1 covers 2 x 2 = 4 pixels, size 3 covers 6 x
// 6 = 36. At (0, 0) with size 2 the range -2..1 is clipped to 0..1, giving 4. Size 0 paints just
// the clicked pixel, and size -1 paints nothing.
TEST(PaintDot, SquareOfTwoSBySAroundTheClickedPixel) {
  struct Case {
    const char* name;
    int x, y, s, count;
  } cases[] = {
      {"size 0 click", 5, 5, 0, 1},         {"size 1 click", 5, 5, 1, 4},
      {"size 2 at the corner", 0, 0, 2, 4}, {"size 3 click", 5, 5, 3, 36},
      {"size 3 drag uses 2", 5, 5, 2, 16},  {"size 0 drag uses -1", 5, 5, -1, 0},
  };
  for (const auto& c : cases) {
    Bitmap colour = Solid(12, 12, PixelFormat::Pf24, 0, 0, 0);
    // The mask starts all 255 and each painted pixel clears it, so CountMask(mask, 0) counts the
    // painted pixels.
    Bitmap mask = MakeMask(12, 12, 255);
    PaintDot(colour, mask, c.x, c.y, c.s, false, rgb(1, 2, 3), 128);
    EXPECT_EQ(test::CountMask(mask, 0), c.count) << c.name;
    if (c.count) {
      EXPECT_EQ(colour.pixel(c.x, c.y), rgb(1, 2, 3)) << c.name;
    }
  }
  // The corner case paints exactly (0,0), (1,0), (0,1), (1,1).
  Bitmap colour = Solid(4, 4, PixelFormat::Pf24, 0, 0, 0);
  Bitmap mask = MakeMask(4, 4, 255);
  PaintDot(colour, mask, 0, 0, 2, false, rgb(9, 9, 9), 255);
  EXPECT_EQ(MaskAt(mask, 1, 1), 0);
  EXPECT_EQ(MaskAt(mask, 2, 0), 255);
}

TEST(StrokeLine, JoinsTheEndsWithOneStepPerPixelOfTheLongerAxis) {
  struct Case {
    const char* name;
    Point from, to;
  } cases[] = {
      {"same pixel", {3, 3}, {3, 3}},         {"horizontal", {0, 2}, {20, 2}},
      {"vertical upwards", {5, 30}, {5, -4}}, {"shallow", {0, 0}, {17, 5}},
      {"steep leftwards", {9, 0}, {2, 25}},   {"diagonal", {10, 10}, {0, 0}},
      {"far outside", {-300, 7}, {900, -50}},
  };
  for (const auto& c : cases) {
    const std::vector<Point> line = StrokeLine(c.from, c.to);
    // The point count is the longer axis plus one, both ends included. Far-outside ends are not
    // clipped to any image.
    const int dx = std::abs(c.to.x - c.from.x), dy = std::abs(c.to.y - c.from.y);
    ASSERT_EQ(line.size(), std::size_t(std::max(dx, dy) + 1)) << c.name;
    EXPECT_EQ(line.front(), c.from) << c.name;
    EXPECT_EQ(line.back(), c.to) << c.name;
    for (std::size_t i = 1; i < line.size(); ++i) {
      // Neighbours touch (8-connected), and no point strays more than half a pixel from the
      // ideal line.
      EXPECT_LE(std::max(std::abs(line[i].x - line[i - 1].x), std::abs(line[i].y - line[i - 1].y)),
                1)
          << c.name;
      // The cross product divided by max(dx, dy) is the point's offset along the shorter axis, so
      // the bound keeps each point within half a pixel of the ideal line.
      const double cross = double(c.to.x - c.from.x) * (line[i].y - c.from.y) -
                           double(c.to.y - c.from.y) * (line[i].x - c.from.x);
      EXPECT_LE(std::abs(cross), 0.5 * std::max(dx, dy) + 1e-9) << c.name << " point " << i;
    }
  }
  // The drag size is 2 for pen size 3 and 0 for sizes 1 and 0.
  EXPECT_EQ(PenDragSize(3), 2);
  EXPECT_EQ(PenDragSize(1), 0);
  EXPECT_EQ(PenDragSize(0), 0);
}

TEST(PaintDot, TransparentModeOpacityAndOnlyOpacity) {
  Bitmap c32 = Solid(4, 4, PixelFormat::Pf32, 10, 20, 30, 255);
  Bitmap m = MakeMask(4, 4, 0);
  // Transparent mode with size 1 at (1, 1) covers (0, 0) to (1, 1), and each covered pixel gets
  // mask 255, black and alpha 0 whatever the brush.
  PaintDot(c32, m, 1, 1, 1, true, rgb(1, 2, 3), 255);
  EXPECT_EQ(MaskAt(m, 0, 0), 255);
  EXPECT_EQ(c32.pixel(0, 0), 0u);
  EXPECT_EQ(c32.alpha(0, 0), 0);

  // An alpha-only brush keeps the pixel's colour bytes and writes only the opacity.
  PaintDot(c32, m, 3, 3, 0, false, kAlphaOnlyColor, 77);
  EXPECT_EQ(c32.pixel(3, 3), rgb(30, 20, 10));
  EXPECT_EQ(c32.alpha(3, 3), 77);

  Bitmap c24 = Solid(2, 1, PixelFormat::Pf24, 10, 20, 30);
  Bitmap m24 = MakeMask(2, 1, 0);
  // On 24-bit the opacity has nothing to write to, and the brush colour goes in unblended.
  PaintDot(c24, m24, 0, 0, 0, false, rgb(200, 0, 0), 77);
  EXPECT_EQ(c24.pixel(0, 0), rgb(200, 0, 0));
  EXPECT_EQ(c24.pixel(1, 0), rgb(30, 20, 10));  // no alpha byte written past the pixel
}

// A 256 x 256 icon with every kind of pixel: opaque, transparent, partial alpha.
void MakeIcon(Bitmap& colour, Bitmap& mask) {
  colour = Bitmap(256, 256, PixelFormat::Pf32);
  mask = MakeMask(256, 256, 0);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Pixels with (x + y) % 3 == 0 become fully transparent: mask 255 and all four bytes 0. The
      // rest get alpha 128 + (x & 127), from 128 to 255.
      SetBgra(colour, x, y, x, y, (x * y) & 0xFF, (x + y) % 3 == 0 ? 0 : 128 + (x & 127));
      if ((x + y) % 3 == 0) {
        mask.scanLine(y)[x] = 255;
        SetBgra(colour, x, y, 0, 0, 0, 0);
      }
    }
}

TEST(DrawZoomedIcon, VisiblePartEqualsTheSameAreaOfTheWholeView) {
  const Bitmap tile = DefaultBackgroundTile();
  enum Variant { Alpha32, Masked24, Opaque24, OpaqueRows32 };
  for (Variant v : {Alpha32, Masked24, Opaque24, OpaqueRows32}) {
    Bitmap colour, mask;
    MakeIcon(colour, mask);
    // Masked24 and Opaque24 drop the alpha byte, and Opaque24 also clears the mask, so all four
    // ways the zoomed view draws an icon are covered.
    if (v != Alpha32 && v != OpaqueRows32) colour.setFormat(PixelFormat::Pf24);
    if (v == Opaque24) mask.fillBytes(0);
    if (v == OpaqueRows32)  // alpha 255 on even rows: whole view rows repeat there
      for (int y = 0; y < 256; y += 2)
        for (int x = 0; x < 256; ++x) colour.scanLine(y)[x * 4 + 3] = 255;
    for (double zoom : {3.0, 1.0}) {
      // The whole view, drawn by the platform's icon drawing.
      const int side = ZoomedSide(256, zoom);
      Bitmap full(side, side, PixelFormat::Pf24);
      TileBackground(full, tile);
      std::optional<Icon> icon = Icon::create(colour, mask);
      ASSERT_TRUE(icon);
      drawIcon(full, *icon, 0, 0, side, side);
      // The min keeps the visible rectangle inside the view when its side is below 701 or 437, as
      // at zoom 1 where the side is the icon's 256.
      const Rect visible{101, 37, std::min(701, side), std::min(437, side)};
      const HoverFootprint hover = FootprintFor(50, 40, 2, BrushShape::Square, zoom);
      Bitmap vp;
      DrawZoomedIcon(colour, mask, tile, zoom, visible, &hover, vp);
      ASSERT_EQ(vp.width(), visible.width());
      ASSERT_EQ(vp.height(), visible.height());
      // The same hover outline is inverted into the whole view, so both images include it before
      // they are compared.
      InvertBrushShape(full, hover.x, hover.y, hover.half, hover.shape);
      int diffs = 0;
      for (int y = 0; y < vp.height(); ++y)
        for (int x = 0; x < vp.width(); ++x)
          diffs += vp.pixel(x, y) != full.pixel(x + visible.left, y + visible.top);
      EXPECT_EQ(diffs, 0) << "variant " << v << " zoom " << zoom;
    }
  }
}

// The background tiled pixel by pixel: target (x, y) shows tile pixel of view (left + x, top + y).
void TileByPixel(Bitmap& target, const Bitmap& tile, int left, int top) {
  const int tw = tile.width(), th = tile.height();
  for (int y = 0; y < target.height(); ++y)
    for (int x = 0; x < target.width(); ++x)
      target.setPixel(x, y, tile.pixel(((left + x) % tw + tw) % tw, ((top + y) % th + th) % th));
}

// A tile of distinct pixels whose rows 0 and 3 are equal, so some rows of an enlarged icon pixel
// share their background and others do not.
Bitmap IrregularTile(PixelFormat f) {
  Bitmap tile(5, 7, f);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 5; ++x) {
      // Row 3 uses the colours of row 0, so rows 0 and 3 are equal and all other rows differ.
      const int r = y == 3 ? 0 : y;
      tile.setPixel(x, y, rgb(40 * x + 7 * r, 255 - 30 * r, 13 * (x + r)));
    }
  return tile;
}

TEST(TileBackgroundPart, EveryPixelFromTheTileAtItsViewPosition) {
  struct Case {
    PixelFormat f;
    int w, h;
    Rect view;
  } cases[] = {
      {PixelFormat::Pf24, 37, 20, Rect{3, 5, 40, 25}},    // wider than the tile, phase 3
      {PixelFormat::Pf32, 64, 9, Rect{-8, -3, 56, 6}},    // negative view position
      {PixelFormat::Pf24, 2, 30, Rect{4, 0, 6, 30}},      // narrower than the tile's rest
      {PixelFormat::Pf24, 300, 16, Rect{1, 2, 301, 18}},  // many doubling copies
  };
  for (const auto& c : cases) {
    const Bitmap tile = IrregularTile(c.f);
    Bitmap fast(c.w, c.h, c.f), slow(c.w, c.h, c.f);
    TileBackgroundPart(fast, tile, c.view);
    TileByPixel(slow, tile, c.view.left, c.view.top);
    EXPECT_TRUE(fast == slow) << c.w << "x" << c.h << " at " << c.view.left << "," << c.view.top;
  }
}

TEST(DrawZoomedIcon, LargeZoomOverAnIrregularTileEqualsThePlatformDrawing) {
  const Bitmap tile = IrregularTile(PixelFormat::Pf24);
  Bitmap colour, mask;
  MakeIcon(colour, mask);
  // A 20 x 20 corner of the test icon: opaque, transparent and blended pixels.
  Bitmap c20(20, 20, PixelFormat::Pf32), m20 = MakeMask(20, 20, 0);
  for (int y = 0; y < 20; ++y) {
    // This copies 20 four-byte pixels and 20 mask bytes from rows 100 to 119, columns 0 to 19 of
    // the test icon.
    std::memcpy(c20.scanLine(y), colour.scanLine(y + 100), 20 * 4);
    std::memcpy(m20.scanLine(y), mask.scanLine(y + 100), 20);
  }
  for (bool alpha : {true, false}) {
    // The conversion to 24 bits runs once, on the second pass of the loop, and the image stays
    // 24-bit after it.
    if (!alpha) c20.setFormat(PixelFormat::Pf24);
    for (double zoom : {15.0, 7.0}) {
      const int side = ZoomedSide(20, zoom);
      Bitmap full(side, side, PixelFormat::Pf24);
      TileByPixel(full, tile, 0, 0);
      drawIcon(full, *Icon::create(c20, m20), 0, 0, side, side);
      const HoverFootprint hover = FootprintFor(6, 9, 2, BrushShape::Square, zoom);
      InvertBrushShape(full, hover.x, hover.y, hover.half, hover.shape);
      // Both the whole view and a part cut in from every edge must equal the same area of the
      // platform drawing.
      for (Rect visible : {Rect{0, 0, side, side}, Rect{8, 11, side - 3, side - 1}}) {
        Bitmap vp;
        DrawZoomedIcon(c20, m20, tile, zoom, visible, &hover, vp);
        int diffs = 0;
        for (int y = 0; y < vp.height(); ++y)
          for (int x = 0; x < vp.width(); ++x)
            diffs += vp.pixel(x, y) != full.pixel(x + visible.left, y + visible.top);
        EXPECT_EQ(diffs, 0) << "alpha " << alpha << " zoom " << zoom << " left " << visible.left;
      }
    }
  }
}

TEST(DrawPreviewIcon, SameAsThePlatformIconDrawingAtAnyScaleAndTarget) {
  Bitmap colour, mask;
  MakeIcon(colour, mask);
  struct Case {
    PixelFormat target;
    int x, y, w, h;
  } cases[] = {
      {PixelFormat::Pf24, 0, 0, 256, 256},  {PixelFormat::Pf32, 3, -5, 256, 256},
      {PixelFormat::Pf24, 7, 9, 100, 37},   {PixelFormat::Pf32, -20, 11, 513, 300},
      {PixelFormat::Pf24, -7, 4, 256, 256}, {PixelFormat::Pf32, 60, 30, 256, 256},  // 1:1, cut off
  };
  for (bool alpha : {true, false}) {
    if (!alpha) colour.setFormat(PixelFormat::Pf24);
    for (const auto& c : cases) {
      // The target is filled with alpha 77 where it has an alpha byte, so any difference in how
      // the two drawings treat target alpha would show.
      Bitmap a = Solid(300, 280, c.target, 10, 200, 90, 77);
      Bitmap b = a;
      // DrawPreviewIcon takes the mask before the colour, the reverse of Icon::create.
      ASSERT_TRUE(DrawPreviewIcon(a, mask, colour, c.x, c.y, c.w, c.h));
      drawIcon(b, *Icon::create(colour, mask), c.x, c.y, c.w, c.h);
      EXPECT_TRUE(a == b) << "alpha " << alpha << " size " << c.w << "x" << c.h;
    }
  }
  Bitmap target(4, 4, PixelFormat::Pf24);
  // With an empty mask it draws nothing and returns false.
  EXPECT_FALSE(DrawPreviewIcon(target, Bitmap(), colour, 0, 0, 4, 4));
}

TEST(DrawZoomedIcon, PenFootprintCoversExactlyThePaintedPixelsViewArea) {
  // Pen size 1 at icon pixel (2, 2), zoom 4: the outline spans view (4..11, 4..11).
  Bitmap colour = Solid(8, 8, PixelFormat::Pf24, 0, 0, 0);
  Bitmap mask = MakeMask(8, 8, 0);
  Bitmap tile = Solid(16, 16, PixelFormat::Pf24, 0, 0, 0);
  const HoverFootprint f = FootprintFor(2, 2, 1, BrushShape::Square, 4);
  Bitmap view;
  // This overload has no visible rectangle and draws the whole view, 8 icon pixels x 4 = 32 wide.
  DrawZoomedIcon(colour, mask, tile, 4, &f, view);
  ASSERT_EQ(view.width(), 32);
  int inverted = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (view.pixel(x, y) == 0xFFFFFFu) {
        ++inverted;
        EXPECT_TRUE(x >= 4 && x < 12 && y >= 4 && y < 12) << x << "," << y;
      }
  // Size 1 at (2, 2) covers icon pixels 1 and 2, view 4 to 11. 64 = 8 x 8, so every view pixel of
  // that area is inverted to white and none outside it.
  EXPECT_EQ(inverted, 64);
}

TEST(BrushSwatch, BlendsOverThePictureAndCrossesOutOnlyOpacity) {
  const Bitmap image12 = Solid(16, 16, PixelFormat::Pf24, 204, 204, 204);
  Bitmap sw;
  RenderBrushSwatch(sw, rgb(255, 0, 0), 128, true, false, image12);
  // red: (255*128 + 204*127)/255 = 229; others (0 + 204*127)/255 = 101
  EXPECT_EQ(sw.pixel(8, 8), rgb(229, 101, 101));
  // Without blending the swatch shows the brush colour as it is, whatever the opacity.
  RenderBrushSwatch(sw, rgb(255, 0, 0), 128, false, false, image12);
  EXPECT_EQ(sw.pixel(8, 8), rgb(255, 0, 0));
  // An alpha-only brush is shown as a red cross on white rather than as a colour.
  RenderBrushSwatch(sw, kAlphaOnlyColor, 255, true, true, image12);
  EXPECT_EQ(sw.pixel(8, 8), rgb(255, 0, 0));  // on the diagonal: red cross
  EXPECT_EQ(sw.pixel(8, 1), 0xFFFFFFu);       // elsewhere white
}

}  // namespace
}  // namespace quorlen
