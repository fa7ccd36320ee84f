// The picture's way into the editor: fitting to 256, alpha detection, composing over the canvas
// colour, pan limits and the working images built by "Next >>".
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/fit_picture.h"
#include "editor/size_page.h"
#include "helpers.h"
#include "platform/bmp_codec.h"

namespace quorlen {
namespace {

using test::MaskAt;
using test::Px;
using test::SetBgra;
using test::Solid;

// Each case is source size then expected size: the longer side becomes 256 and the other scales
// and rounds, so 100 * 256 / 300 = 85.3 gives 85 and 7 * 256 / 300 = 5.97 gives 6, while 40x40 and
// 1x1 are not enlarged. Solid's channel arguments come back as rgb(30, 20, 10), so they are given
// in blue, green, red order.
TEST(FitPicture, KeepsProportionsAndClearsAlphaOfNon32BitSources) {
  struct Case {
    int w, h, ew, eh;
  } cases[] = {{300, 100, 256, 85}, {40, 40, 40, 40}, {7, 300, 6, 256}, {1, 1, 1, 1}};
  for (const auto& c : cases) {
    Bitmap src = Solid(c.w, c.h, PixelFormat::Pf24, 10, 20, 30);
    Bitmap d = FitPicture(src);
    EXPECT_EQ(d.width(), c.ew);
    EXPECT_EQ(d.height(), c.eh);
    EXPECT_EQ(d.bits(), 32);
    EXPECT_EQ(d.pixel(c.ew - 1, c.eh - 1), rgb(30, 20, 10));
    EXPECT_EQ(d.alpha(0, 0), 0);
  }
}

// Every pixel gets its own colour and alpha, so at equal size the result can only be equal if no
// pixel was resampled and no alpha was cleared.
TEST(FitPicture, EqualSizeIsAnExactCopyOfColoursAndAlpha) {
  Bitmap src(9, 7, PixelFormat::Pf32);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) SetBgra(src, x, y, x * 20, y * 30, x + y, (x * 37 + y) & 0xFF);
  EXPECT_EQ(FitPicture(src), src);
}

TEST(FitPicture, ShrunkColoursAreWeightedByAlphaAndAlphaIsAveraged) {
  // A soft edge: (0, 100, 200) at alpha 10 and 128 beside transparent black, halved.
  Bitmap src(512, 2, PixelFormat::Pf32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 512; x += 2) SetBgra(src, x, y, 200, 100, 0, x < 256 ? 10 : 128);
  // Each destination pixel covers a 2x2 block with two coloured pixels and two transparent ones.
  // Alpha is the plain average, (10 + 10 + 0 + 0) / 4 = 5 and (128 + 128) / 4 = 64. Colour is
  // weighted by alpha, (200 * 10 * 2 + 0) / 20 = 200, so it is not darkened towards the
  // transparent black.
  Bitmap d = FitPicture(src);
  ASSERT_EQ(d.width(), 256);
  ASSERT_EQ(d.height(), 1);
  EXPECT_EQ(d.pixel(0, 0), rgb(0, 100, 200));
  EXPECT_EQ(d.alpha(0, 0), 5);
  EXPECT_EQ(d.pixel(255, 0), rgb(0, 100, 200));
  EXPECT_EQ(d.alpha(255, 0), 64);
}

TEST(FitPicture, FileFormRewritesItsOwnSourceAndReportsAnUnreadableOne) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "quorlen_fit_same_file.bmp").string();
  ASSERT_TRUE(writeBmpFile(Solid(300, 2, PixelFormat::Pf24, 1, 2, 3), path));
  // The source and the destination are the same file. The 300x2 picture comes back 256 wide and
  // still 2 high (2 * 256 / 300 = 1.7 rounds to 2), which is why row 1 can be read.
  ASSERT_EQ(FitPicture(path, path), FitError::None);
  BmpResult r = readBmpFile(path);
  ASSERT_TRUE(r.bitmap);
  EXPECT_EQ(r.bitmap->width(), 256);
  EXPECT_EQ(r.bitmap->bits(), 32);
  EXPECT_EQ(r.bitmap->pixel(255, 1), rgb(3, 2, 1));
  std::filesystem::remove(path);
  EXPECT_EQ(FitPicture("/nonexistent/source.bmp", "/tmp/never.bmp"), FitError::CannotRead);
}

TEST(DetectSourceAlpha, DecidesBetweenOpaquePictureAndOwnTransparency) {
  // Row 0: alpha 0, 255, 128. Cases: all-zero alpha, some alpha, some alpha with the box off.
  Bitmap some(3, 1, PixelFormat::Pf32);
  SetBgra(some, 0, 0, 1, 2, 3, 0);
  SetBgra(some, 1, 0, 1, 2, 3, 255);
  SetBgra(some, 2, 0, 1, 2, 3, 128);

  Bitmap none = Solid(3, 1, PixelFormat::Pf32, 1, 2, 3, 0);
  Bitmap mask;
  // An alpha channel that is 0 everywhere counts as no alpha. The result is false, the mask is all
  // 0 (opaque) and the alpha is raised to 255.
  EXPECT_FALSE(DetectSourceAlpha(none, mask, true));
  EXPECT_EQ(test::CountMask(mask, 0), 3);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(none.alpha(x, 0), 255);

  Bitmap adopted = some;
  // With some alpha present, the mask is 255 only where alpha is 0. Pixels with full or partial
  // alpha are marked opaque.
  EXPECT_TRUE(DetectSourceAlpha(adopted, mask, true));
  EXPECT_EQ(MaskAt(mask, 0, 0), 255);
  EXPECT_EQ(MaskAt(mask, 1, 0), 0);
  EXPECT_EQ(MaskAt(mask, 2, 0), 0);
  EXPECT_EQ(adopted.alpha(2, 0), 128);  // partial alpha is kept

  Bitmap refused = some;
  // With automatic detection off, the same picture is handled like one without alpha.
  EXPECT_FALSE(DetectSourceAlpha(refused, mask, false));
  EXPECT_EQ(test::CountMask(mask, 0), 3);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(refused.alpha(x, 0), 255);
}

TEST(ComposeSource, BlendsA32BitSourceOverTheCanvasAndKeepsItsAlpha) {
  Bitmap src(2, 1, PixelFormat::Pf32);
  SetBgra(src, 0, 0, 200, 100, 0, 128);
  SetBgra(src, 1, 0, 10, 20, 30, 0);
  Bitmap mask = MakeMask(2, 1, 0);
  mask.scanLine(0)[1] = 255;
  Bitmap view;
  ComposeSource(src, mask, 0xFFFFFF, view);
  ASSERT_EQ(view.bits(), 32);
  // (200*128 + 255*127)/255 = 227, (100*128 + 255*127)/255 = 177, (0 + 255*127)/255 = 127
  EXPECT_EQ(view.pixel(0, 0), rgb(127, 177, 227));
  EXPECT_EQ(view.alpha(0, 0), 128);
  // The mask is 255 at this pixel, so it shows the canvas colour instead of its own (30, 20, 10).
  EXPECT_EQ(view.pixel(1, 0), 0xFFFFFFu);
}

TEST(PanStep, MovesByTheDragAndStopsAtTheLimits) {
  struct Case {
    Point pan, press, release, expect;
  } cases[] = {
      {{0, 0}, {10, 10}, {13, 5}, {3, -5}},        // exact drag distance
      {{0, 0}, {0, 0}, {-500, -500}, {-40, -30}},  // not left of -sw, above -sh
      {{0, 0}, {0, 0}, {500, 500}, {32, 16}},      // not right of W, below H
  };
  // The result is pan plus release minus press, for example 0 + 13 - 10 = 3 and 0 + 5 - 10 = -5.
  // It is then clamped to [-40, 32] horizontally and [-30, 16] vertically.
  for (const auto& c : cases)
    EXPECT_EQ(PanStep(c.pan, c.press, c.release, 40, 30, 32, 16), c.expect);
}

// The three images the editor keeps for a picture.
struct Source {
  Bitmap src, mask, view;
};
Source MakeSource(Bitmap src, bool autoAlpha = true) {
  Source s{std::move(src), {}, {}};
  // The order matters because ComposeSource reads the mask that DetectSourceAlpha writes.
  DetectSourceAlpha(s.src, s.mask, autoAlpha);
  ComposeSource(s.src, s.mask, 0xFFFFFF, s.view);
  return s;
}

TEST(MakeWorkingImages, UnstretchedSourceLeavesBlackTransparentMargins) {
  Source s = MakeSource(Solid(4, 4, PixelFormat::Pf32, 50, 60, 70, 0));
  // The size is 8x8, unstretched, with the 4x4 source placed at offset (2, 3). It therefore covers
  // columns 2..5 and rows 3..6. The source's all-zero alpha makes it opaque.
  SizeChoice c{8, 8, false, true, 2, 3};
  Bitmap xorBmp(0, 0, PixelFormat::Pf32), andBmp;
  MakeWorkingImages(s.src, s.mask, s.view, c, xorBmp, andBmp);
  ASSERT_EQ(xorBmp.width(), 8);
  EXPECT_EQ(andBmp.bits(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
      EXPECT_EQ(MaskAt(andBmp, x, y), inside ? 0 : 255) << x << "," << y;
      EXPECT_EQ(xorBmp.pixel(x, y), inside ? rgb(70, 60, 50) : 0u);
    }
}

TEST(MakeWorkingImages, StretchedKeepsTransparencyBlackAndTheSourcesOwnColours) {
  // 4x4 source: left half alpha 0 (transparent), right half (0, 100, 200) at alpha 10 / 255.
  // The canvas is white: a colour blended over it would come out near white at alpha 10.
  Bitmap src(4, 4, PixelFormat::Pf32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetBgra(src, x, y, 200, 100, 0, x < 2 ? 0 : (x == 2 ? 10 : 255));
  Source s = MakeSource(src);
  struct Case {
    bool smooth;
    int w;
    std::uint8_t alpha;
  } cases[] = {
      {false, 2, 10},  // nearest neighbour: column 1 * 4 / 2 = 2
      {true, 2, 133},  // the area average (10 + 255) / 2
      {false, 4, 10},
      {true, 4, 10},  // equal sizes
  };
  for (const auto& k : cases) {
    SizeChoice c{k.w, k.w, true, k.smooth, 0, 0};
    Bitmap xorBmp(0, 0, PixelFormat::Pf32), andBmp;
    MakeWorkingImages(s.src, s.mask, s.view, c, xorBmp, andBmp);
    const int edge = k.w / 2;  // first column of the visible half
    EXPECT_EQ(MaskAt(andBmp, 0, 0), 255) << k.smooth << k.w;
    EXPECT_EQ(xorBmp.pixel(0, 1), 0u) << k.smooth << k.w;
    EXPECT_EQ(MaskAt(andBmp, edge, 1), 0) << k.smooth << k.w;
    EXPECT_EQ(xorBmp.pixel(edge, 1), rgb(0, 100, 200)) << k.smooth << k.w;
    // In the unsmoothed 2-wide case, column 1 samples source column 2 (alpha 10). In the smoothed
    // case, source columns 2 and 3 give (10 + 255) / 2 = 132.5, which becomes 133.
    EXPECT_EQ(xorBmp.alpha(edge, 0), k.alpha) << k.smooth << k.w;
  }
}

TEST(MakeWorkingImages, KeepingProportionsCentresThePictureOnTransparentMargins) {
  // A 40 x 20 opaque picture into 16 x 16: 16 x 8 at (0, 4); unchecked it fills the icon.
  Source s = MakeSource(Solid(40, 20, PixelFormat::Pf32, 30, 60, 90, 0));
  for (bool smooth : {true, false}) {
    Bitmap xorBmp(0, 0, PixelFormat::Pf32), andBmp;
    // The seventh field turns on keep proportions. 40x20 scaled into 16 wide is 16x8, centred at
    // row (16 - 8) / 2 = 4, so rows 4..11 are inside.
    MakeWorkingImages(s.src, s.mask, s.view, SizeChoice{16, 16, true, smooth, 0, 0, true}, xorBmp,
                      andBmp);
    for (int y = 0; y < 16; ++y) {
      const bool inside = y >= 4 && y < 12;
      EXPECT_EQ(MaskAt(andBmp, 7, y), inside ? 0 : 255) << y;
      EXPECT_EQ(xorBmp.pixel(7, y), inside ? rgb(90, 60, 30) : 0u) << y;
      EXPECT_EQ(xorBmp.alpha(7, y), inside ? 255 : 0) << y;
    }
    MakeWorkingImages(s.src, s.mask, s.view, SizeChoice{16, 16, true, smooth, 0, 0, false}, xorBmp,
                      andBmp);
    // Without keep proportions, all 256 pixels of the icon are opaque.
    EXPECT_EQ(test::CountMask(andBmp, 0), 256);
  }
  // The scale is 48 / 40 = 1.2, which gives 48x24 at top (48 - 24) / 2 = 12. Right and bottom are
  // exclusive.
  EXPECT_EQ(StretchTarget(40, 20, SizeChoice{48, 48, true, true, 0, 0, true}),
            (Rect{0, 12, 48, 36}));
  EXPECT_EQ(StretchTarget(20, 35, SizeChoice{48, 48, true, true, 0, 0, true}),
            (Rect{11, 0, 38, 48}));  // 27 wide (27.4), 24 - 13
}

TEST(MakeWorkingImages, DefaultShrinkKeepsAPixelOpaqueWhenAnyCoveredSourcePixelIs) {
  // One opaque pixel among transparent ones in each 2x2 block.
  Bitmap src = Solid(4, 4, PixelFormat::Pf32, 9, 9, 9, 0);
  Px(src, 1, 1)[3] = 255;
  Px(src, 2, 3)[3] = 255;
  Source s = MakeSource(src);
  // The shrink is stretched and not smooth. Block (0, 0) holds opaque (1, 1) and block (1, 1)
  // holds opaque (2, 3), while the other two blocks are fully transparent.
  SizeChoice c{2, 2, true, false, 0, 0};
  Bitmap xorBmp(0, 0, PixelFormat::Pf32), andBmp;
  MakeWorkingImages(s.src, s.mask, s.view, c, xorBmp, andBmp);
  EXPECT_EQ(MaskAt(andBmp, 0, 0), 0);
  EXPECT_EQ(MaskAt(andBmp, 1, 1), 0);
  EXPECT_EQ(MaskAt(andBmp, 1, 0), 255);
  EXPECT_EQ(MaskAt(andBmp, 0, 1), 255);
}

TEST(MakeWorkingImages, SmoothShrinkOf24BitImageCleansTheMask) {
  // A 24-bit source with its own mask (the icon hand-over): 4x2 shrunk to 2x1, smooth.
  // Left block: 3 of 4 transparent -> m = 191 -> transparent, black.
  // Right block: 1 of 4 transparent, source black -> m = 64 -> opaque but black -> transparent.
  Bitmap src = Solid(4, 2, PixelFormat::Pf24, 0, 0, 0);
  SetBgra(src, 0, 0, 200, 200, 200);
  Bitmap mask = MakeMask(4, 2, 0);
  mask.scanLine(0)[1] = mask.scanLine(1)[0] = mask.scanLine(1)[1] = 255;
  mask.scanLine(0)[3] = 255;
  Bitmap view;
  // The canvas here is black (0).
  ComposeSource(src, mask, 0, view);
  SizeChoice c{2, 1, true, true, 0, 0};
  Bitmap xorBmp(0, 0, PixelFormat::Pf24), andBmp;
  MakeWorkingImages(src, mask, view, c, xorBmp, andBmp);
  EXPECT_EQ(MaskAt(andBmp, 0, 0), 255);
  EXPECT_EQ(xorBmp.pixel(0, 0), 0u);
  EXPECT_EQ(MaskAt(andBmp, 1, 0), 255);

  // With a grey right block it stays opaque.
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x) SetBgra(src, x, y, 100, 100, 100);
  // The view is composed again so that it matches the changed source before the images are
  // rebuilt.
  ComposeSource(src, mask, 0, view);
  MakeWorkingImages(src, mask, view, c, xorBmp, andBmp);
  EXPECT_EQ(MaskAt(andBmp, 1, 0), 0);
  EXPECT_NE(xorBmp.pixel(1, 0), 0u);
}

TEST(RenderSizePreview, UnstretchedShowsCanvasAroundThePlacedSource) {
  Source s = MakeSource(Solid(2, 2, PixelFormat::Pf32, 0, 0, 255, 0));
  Bitmap preview;
  // The 2x2 red source is unstretched at pan (-1, 1), so it covers column 0 and rows 1..2 of the
  // 4x4 preview. Every other pixel shows the green canvas.
  RenderSizePreview(s.view, SizeChoice{4, 4, false, true, -1, 1}, 0x00FF00, preview);
  ASSERT_EQ(preview.width(), 4);
  EXPECT_EQ(preview.pixel(0, 1), rgb(255, 0, 0));
  EXPECT_EQ(preview.pixel(1, 1), 0x00FF00u);
  EXPECT_EQ(preview.pixel(0, 0), 0x00FF00u);
}

}  // namespace
}  // namespace quorlen
