// Alpha adjustment: the per-pixel rule with its defaults, tolerance, mask and region; the lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/alpha_adjust.h"
#include "editor/size_page.h"
#include "helpers.h"

namespace quorlen {
namespace {

using test::SetBgra;
using test::Solid;

TEST(AdjustAlpha, DefaultsTurnWhiteTransparentAndGreysPartial) {
  struct Case {
    int b, g, r;
    int alpha;
  } cases[] = {
      {255, 255, 255, 0},    // background colour
      {127, 127, 127, 255},  // target colour
      {200, 200, 200, 109},  // (200-255)*255/(127-255) = 109
      {0, 0, 0, 77},         // d = 508, g clamped to 255: outside the tolerance, kept
      {255, 0, 0, 77},       // clearly coloured: kept
  };
  const Color b = ColorOfItem(DefaultColorList()[kAlphaDefaultItem]);
  EXPECT_EQ(b, 0x7F7F7Fu);
  for (const auto& c : cases) {
    Bitmap colour(1, 1, PixelFormat::Pf32);
    SetBgra(colour, 0, 0, c.b, c.g, c.r, 77);
    AdjustAlpha(colour, MakeMask(1, 1, 0), MakeMask(1, 1, 0), kAlphaDefaultBackground, b,
                kAlphaDefaultTolerance);
    EXPECT_EQ(colour.alpha(0, 0), c.alpha) << c.b << "," << c.g << "," << c.r;
    EXPECT_EQ(colour.pixel(0, 0), rgb(c.r, c.g, c.b));
  }
}

TEST(AdjustAlpha, ToleranceOneNeedsEqualRatios) {
  Bitmap colour(2, 1, PixelFormat::Pf32);
  SetBgra(colour, 0, 0, 191, 191, 191, 9);  // d = 127 in every channel
  SetBgra(colour, 1, 0, 191, 191, 190, 9);  // red ratio differs by one step
  AdjustAlpha(colour, MakeMask(2, 1, 0), Bitmap(), 0xFFFFFF, 0x7F7F7F, 1);
  EXPECT_EQ(colour.alpha(0, 0), 127);
  EXPECT_EQ(colour.alpha(1, 0), 9);
}

TEST(AdjustAlpha, MaskRegionAndEqualChannelsLeavePixelsAlone) {
  Bitmap colour = Solid(3, 1, PixelFormat::Pf32, 255, 255, 255, 255);
  Bitmap mask = MakeMask(3, 1, 0);
  mask.scanLine(0)[0] = 255;  // transparent in the mask: never adjusted
  Bitmap region = MakeMask(3, 1, 0);
  region.scanLine(0)[1] = 255;  // outside the influence region
  AdjustAlpha(colour, mask, region, 0xFFFFFF, 0x7F7F7F, 5);
  EXPECT_EQ(colour.alpha(0, 0), 255);
  EXPECT_EQ(colour.alpha(1, 0), 255);
  EXPECT_EQ(colour.alpha(2, 0), 0);

  Bitmap same = Solid(1, 1, PixelFormat::Pf32, 255, 255, 255, 255);
  AdjustAlpha(same, MakeMask(1, 1, 0), Bitmap(), 0xFFFFFF, 0xFF7F7F, 5);  // blue equal
  EXPECT_EQ(same.alpha(0, 0), 255);

  Bitmap c24 = Solid(1, 1, PixelFormat::Pf24, 255, 255, 255);
  const Bitmap before = c24;
  AdjustAlpha(c24, MakeMask(1, 1, 0), Bitmap(), 0xFFFFFF, 0x7F7F7F, 5);
  EXPECT_EQ(c24, before);
}

TEST(AdjustAlpha, EveryPixelOfAWideNoisyImageFollowsTheRule) {
  // 23 x 9 pixels of noise (groups of pixels and a remainder), a random mask and region, colour
  // pairs with negative and small denominators, so d, g and its clamping take every sign.
  const int W = 23, H = 9;
  unsigned seed = 99;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  Bitmap base(W, H, PixelFormat::Pf32);
  Bitmap mask = MakeMask(W, H, 0), region = MakeMask(W, H, 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      for (int k = 0; k < 4; ++k) base.scanLine(y)[x * 4 + k] = std::uint8_t(next());
      mask.scanLine(y)[x] = next() % 7 == 0 ? 255 : 0;
      region.scanLine(y)[x] = next() % 7 == 0 ? 255 : 0;
    }
  struct Case {
    Color a, b;
    int T;
  } cases[] = {
      {0xFFFFFF, 0x7F7F7F, 5},  {0xFFFFFF, 0x7F7F7F, 200},  {0x000000, 0x010203, 40000},
      {0x102030, 0x302A10, 90}, {0x808080, 0x7F7F81, 3000},
  };
  for (const auto& c : cases) {
    Bitmap colour = base;
    AdjustAlpha(colour, mask, region, c.a, c.b, c.T);
    const int aK[3] = {blueOf(c.a), greenOf(c.a), redOf(c.a)};
    const int bK[3] = {blueOf(c.b), greenOf(c.b), redOf(c.b)};
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const std::uint8_t* p = base.scanLine(y) + x * 4;
        int d[3];
        for (int k = 0; k < 3; ++k) d[k] = ((p[k] - aK[k]) * 255) / (bK[k] - aK[k]);
        const int g = std::clamp((d[0] + d[1] + d[2]) / 3, 0, 255);
        bool in = mask.scanLine(y)[x] == 0 && region.scanLine(y)[x] == 0;
        for (int k = 0; k < 3; ++k) in = in && d[k] > g - c.T && d[k] < g + c.T;
        const std::uint8_t* q = colour.scanLine(y) + x * 4;
        wrong += q[3] != (in ? g : p[3]) || q[0] != p[0] || q[1] != p[1] || q[2] != p[2];
      }
    EXPECT_EQ(wrong, 0) << "a " << c.a << " b " << c.b << " T " << c.T;
  }
}

TEST(ColorList, DefaultsCandidatesAndEqualColours) {
  const auto defaults = DefaultColorList();
  ASSERT_EQ(defaults.size(), 255u);
  EXPECT_EQ(defaults[0], "0");
  EXPECT_EQ(defaults[127], std::to_string(127 * 65793));

  // Background equal to the shadow: 249 equal items, and a recompute changes nothing.
  const auto equal = BuildColorList(0x888888, 0x888888);
  ASSERT_EQ(equal.size(), 249u);
  for (const auto& s : equal) EXPECT_EQ(s, std::to_string(0x888888));

  // White over grey 0x88: t = (0x88 - 255) * 255 / i + 255 fits from i = 119 on (t = 0, black,
  // the most saturated candidate); the last, i = 249, is close to the shadow colour.
  const auto list = BuildColorList(0xFFFFFF, 0x888888);
  ASSERT_EQ(list.size(), 249u - 118u);
  EXPECT_EQ(list.front(), "0");
  EXPECT_EQ(list.back(), std::to_string(((0x88 - 255) * 255 / 249 + 255) * 65793));
  EXPECT_EQ(ColorOfItem("abc"), 0u);
  EXPECT_EQ(ColorOfItem(""), 0u);
}

}  // namespace
}  // namespace quorlen
