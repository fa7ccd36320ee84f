// Key-colour transparency with similarity and regions, brush blocks, and the magnifier.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "editor/size_page.h"
#include "editor/transparency.h"
#include "helpers.h"

namespace quorlen {
namespace {

using test::MaskAt;
using test::Px;
using test::SetBgra;
using test::Solid;

TEST(ApplyTransparency, SimilarityIsAStrictPerChannelBound) {
  // Key white; pixels differing by 0, 2, 3 and 4 in one channel.
  Bitmap view = Solid(4, 1, PixelFormat::Pf32, 255, 255, 255);
  SetBgra(view, 1, 0, 255, 253, 255);
  SetBgra(view, 2, 0, 252, 255, 255);
  SetBgra(view, 3, 0, 255, 255, 251);
  struct Case {
    int T;
    bool t0, t1, t2, t3;
  } cases[] = {
      {1, true, false, false, false},
      {3, true, true, false, false},
      {4, true, true, true, false},
      {5, true, true, true, true},
  };
  for (const auto& c : cases) {
    Bitmap xorBmp(0, 0, PixelFormat::Pf32), andBmp;
    ApplyTransparency(view, Bitmap(), {true, 0xFFFFFF, c.T}, xorBmp, andBmp);
    const bool expect[4] = {c.t0, c.t1, c.t2, c.t3};
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(MaskAt(andBmp, x, 0), expect[x] ? 255 : 0) << "T=" << c.T << " x=" << x;
      EXPECT_EQ(xorBmp.alpha(x, 0), expect[x] ? 0 : 255);
      EXPECT_EQ(xorBmp.pixel(x, 0), expect[x] ? 0u : view.pixel(x, 0));
    }
  }
}

TEST(ApplyTransparency, RegionsAndTheCheckBoxDecideWhereTheKeyColourApplies) {
  Bitmap view = Solid(4, 4, PixelFormat::Pf24, 0, 0, 0);  // black, as margins arrive
  Bitmap region = MakeMask(4, 4, 0);
  PaintBrushShape(region, 1, 1, 1, BrushShape::Square, 255);  // "Remove Trans": (0..1, 0..1)
  Bitmap xorBmp, andBmp;
  ApplyTransparency(view, region, {true, 0x000000, 1}, xorBmp, andBmp);
  EXPECT_EQ(xorBmp.bits(), 24);
  EXPECT_EQ(MaskAt(andBmp, 0, 0), 0);
  EXPECT_EQ(MaskAt(andBmp, 1, 1), 0);
  EXPECT_EQ(MaskAt(andBmp, 2, 2), 255);
  EXPECT_EQ(test::CountMask(andBmp, 255), 12);

  PaintBrushShape(region, 1, 1, 1, BrushShape::Square, 0);  // "Add Trans" over the same place
  ApplyTransparency(view, region, {true, 0x000000, 1}, xorBmp, andBmp);
  EXPECT_EQ(test::CountMask(andBmp, 255), 16);

  ApplyTransparency(view, region, {false, 0x000000, 255}, xorBmp, andBmp);
  EXPECT_EQ(test::CountMask(andBmp, 0), 16);
}

TEST(ApplyTransparency, WhatTheSizePageLeftOutsideThePictureStaysTransparent) {
  // A 32-bit view copy with alpha: a margin pixel (alpha 0), black and white picture pixels.
  Bitmap view = Solid(3, 1, PixelFormat::Pf32, 0, 0, 0, 255);
  Px(view, 0, 0)[3] = 0;
  SetBgra(view, 2, 0, 255, 255, 255);
  struct Case {
    TransparencyChoice choice;
    std::uint8_t m0, m1, m2;
  } cases[] = {
      {{false, 0, 1}, 255, 0, 0},
      {{true, 0x000000, 1}, 255, 255, 0},
      {{true, 0xFFFFFF, 1}, 255, 0, 255},
  };
  for (const auto& c : cases) {
    Bitmap xorBmp(0, 0, PixelFormat::Pf32), andBmp;
    ApplyTransparency(view, Bitmap(), c.choice, xorBmp, andBmp);
    EXPECT_EQ(MaskAt(andBmp, 0, 0), c.m0);
    EXPECT_EQ(MaskAt(andBmp, 1, 0), c.m1);
    EXPECT_EQ(MaskAt(andBmp, 2, 0), c.m2);
    EXPECT_EQ(xorBmp.alpha(0, 0), 0);
  }
  // A view whose alpha is all 0 (a 32-bit picture without alpha) follows the key test alone.
  Bitmap plain = Solid(2, 1, PixelFormat::Pf32, 9, 9, 9, 0);
  Bitmap xorBmp(0, 0, PixelFormat::Pf32), andBmp;
  ApplyTransparency(plain, Bitmap(), {false, 0, 1}, xorBmp, andBmp);
  EXPECT_EQ(test::CountMask(andBmp, 0), 2);
}

TEST(ApplyTransparency, EveryPixelOfAWideImageFollowsTheKeyTest) {
  // 37 columns (groups of pixels and a remainder), channels within a few steps of the key so every
  // similarity bound is crossed, random alpha bytes (ignored) and a random region.
  Bitmap view(37, 6, PixelFormat::Pf32);
  Bitmap region = MakeMask(37, 6, 0);
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  const int key[3] = {200, 3, 128};  // B, G, R of rgb(128, 3, 200)
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 37; ++x) {
      std::uint8_t* p = view.scanLine(y) + x * 4;
      for (int k = 0; k < 3; ++k)
        p[k] = std::uint8_t(std::clamp(key[k] + int(next() % 9) - 4, 0, 255));
      p[3] = std::uint8_t(next());
      region.scanLine(y)[x] = next() % 4 == 0 ? 255 : 0;
    }
  struct Case {
    bool enabled;
    int T;
  } cases[] = {{true, 0}, {true, 1}, {true, 3}, {true, 5}, {true, 300}, {false, 255}};
  for (const auto& c : cases) {
    Bitmap xorBmp(0, 0, PixelFormat::Pf32), andBmp;
    ApplyTransparency(view, region, {c.enabled, rgb(128, 3, 200), c.T}, xorBmp, andBmp);
    int wrong = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 37; ++x) {
        const std::uint8_t* p = view.scanLine(y) + x * 4;
        bool t = c.enabled && region.scanLine(y)[x] == 0;
        for (int k = 0; k < 3; ++k) t = t && std::abs(p[k] - key[k]) < c.T;
        const std::uint8_t* o = xorBmp.scanLine(y) + x * 4;
        const bool ok = MaskAt(andBmp, x, y) == (t ? 255 : 0) && o[3] == (t ? 0 : 255) &&
                        o[0] == (t ? 0 : p[0]) && o[1] == (t ? 0 : p[1]) && o[2] == (t ? 0 : p[2]);
        wrong += !ok;
      }
    EXPECT_EQ(wrong, 0) << "enabled " << c.enabled << " T " << c.T;
  }
}

TEST(BrushShape, CoversTheStatedPixels) {
  struct Case {
    const char* name;
    int x, y, s;
    BrushShape shape;
    int count;
    Rect box;  // every covered pixel lies in it
  } cases[] = {
      {"size 0 is one pixel", 5, 5, 0, BrushShape::Square, 1, {5, 5, 6, 6}},
      {"size 2 square is 4x4 up-left", 5, 5, 2, BrushShape::Square, 16, {3, 3, 7, 7}},
      {"size 2 circle drops the corners", 5, 5, 2, BrushShape::Circle, 12, {3, 3, 7, 7}},
      {"clipped at the corner", 0, 0, 2, BrushShape::Square, 4, {0, 0, 2, 2}},
      {"negative size is nothing", 5, 5, -1, BrushShape::Square, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Bitmap region = MakeMask(10, 10, 0);
    PaintBrushShape(region, c.x, c.y, c.s, c.shape, 255);
    EXPECT_EQ(test::CountMask(region, 255), c.count) << c.name;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        if (MaskAt(region, x, y) == 255) {
          EXPECT_TRUE(x >= c.box.left && x < c.box.right && y >= c.box.top && y < c.box.bottom)
              << c.name << " " << x << "," << y;
        }
  }
}

TEST(BrushShape, InvertingTwiceRestoresTheView) {
  Bitmap view = Solid(20, 20, PixelFormat::Pf24, 10, 200, 30);
  const Bitmap before = view;
  InvertBrushShape(view, 10, 10, 4, BrushShape::Circle);
  EXPECT_EQ(view.pixel(10, 10), rgb(255 - 30, 255 - 200, 255 - 10));
  EXPECT_EQ(view.pixel(0, 0), before.pixel(0, 0));
  InvertBrushShape(view, 10, 10, 4, BrushShape::Circle);
  EXPECT_EQ(view, before);
}

TEST(Magnifier, ShowsFourteenSourcePixelsWithAnInvertedCross) {
  Bitmap src = Solid(32, 32, PixelFormat::Pf24, 0, 0, 0);
  SetBgra(src, 10, 10, 255, 255, 255);  // the hovered pixel
  Bitmap out;
  RenderMagnifier(src, 10, 10, out);
  ASSERT_EQ(out.width(), 128);
  // Source column 10 is column 7 of the 14 x 14 window: view columns 63..71 (9x).
  EXPECT_EQ(out.pixel(70, 70), 0xFFFFFFu);
  EXPECT_EQ(out.pixel(60, 60), 0u);
  EXPECT_EQ(out.pixel(5, 67), 0xFFFFFFu);    // row 67 inverted from black
  EXPECT_EQ(out.pixel(67, 120), 0xFFFFFFu);  // column 67 inverted
  EXPECT_EQ(out.pixel(67, 67), 0xFFFFFFu);   // crossing: white, inverted twice
  EXPECT_EQ(out.pixel(68, 67), 0u);          // white under the row becomes black

  // Near the edge the part outside the source stays black.
  RenderMagnifier(src, 0, 0, out);
  EXPECT_EQ(out.pixel(10, 10), 0u);
}

}  // namespace
}  // namespace quorlen
