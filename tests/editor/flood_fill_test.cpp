// The scanline seed fill: pixel test order, regions, budget, two-pass transparent fill.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "editor/flood_fill.h"
#include "editor/size_page.h"
#include "helpers.h"

namespace quorlen {
namespace {

using test::MaskAt;
using test::Px;
using test::SetBgra;
using test::Solid;

// One filler for the whole file, as the editor window holds one (16 MiB stack).
FloodFiller& Filler() {
  // The function-local static is created on first use and kept for the rest of the process, so
  // every test shares one seed stack. FillCounter and LastSeedCount read after a fill describe the
  // most recent FillArea call.
  static auto* f = new FloodFiller();
  return *f;
}

TEST(FloodFill, ThreeByThreeBlockFillsCompletelyAndNotDiagonally) {
  Bitmap c = Solid(7, 7, PixelFormat::Pf24, 0, 0, 255);
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 4; ++x) SetBgra(c, x, y, 0, 255, 0);
  SetBgra(c, 5, 5, 0, 255, 0);  // touches the block only diagonally
  Bitmap m = MakeMask(7, 7, 0);
  // The arguments are mask, colour, transparent mode, similarity, brush colour, opacity, and the
  // clicked x and y. Similarity 1 takes only exact matches. The block goes blue, the diagonal
  // green pixel stays green because only 4-neighbours join, and the red surroundings stay red.
  Filler().FillArea(m, c, false, 1, rgb(0, 0, 255), 255, 3, 3);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      const bool block = x >= 2 && x <= 4 && y >= 2 && y <= 4;
      const Color expect =
          block ? rgb(0, 0, 255) : (x == 5 && y == 5 ? rgb(0, 255, 0) : rgb(255, 0, 0));
      EXPECT_EQ(c.pixel(x, y), expect) << x << "," << y;
    }
  // The fill counter is back at 0 once a fill returns, whether it finished or hit the budget (see
  // the maze test).
  EXPECT_EQ(Filler().FillCounter(), 0);
}

// Each channel is compared on its own: pixel 1 differs by 9 in blue and 9 in green (18 in total)
// and is still filled, pixel 2 differs by 9 in red, and pixel 3 differs by 10 in green and is left
// alone.
TEST(FloodFill, SimilarityTenFillsDifferencesUpToNine) {
  Bitmap c = Solid(4, 1, PixelFormat::Pf24, 100, 100, 100);
  SetBgra(c, 1, 0, 109, 91, 100);
  SetBgra(c, 2, 0, 100, 100, 109);
  SetBgra(c, 3, 0, 100, 110, 100);
  Bitmap m = MakeMask(4, 1, 0);
  Filler().FillArea(m, c, false, 10, 0, 255, 0, 0);
  EXPECT_EQ(c.pixel(0, 0), 0u);
  EXPECT_EQ(c.pixel(1, 0), 0u);
  EXPECT_EQ(c.pixel(2, 0), 0u);
  EXPECT_EQ(c.pixel(3, 0), rgb(100, 110, 100));
}

TEST(FloodFill, UniformImageTakesOneSeedPerColumn) {
  Bitmap c = Solid(256, 256, PixelFormat::Pf32, 9, 9, 9);
  Bitmap m = MakeMask(256, 256, 0);
  // On a uniform image every column's run joins the region, and LastSeedCount shows one seed per
  // column, 256. On 32-bit, opacity 200 is written as the alpha of every filled pixel.
  Filler().FillArea(m, c, false, 1, rgb(1, 2, 3), 200, 77, 140);
  EXPECT_EQ(Filler().LastSeedCount(), 256);
  for (auto [x, y] : {std::pair{0, 0}, {255, 255}, {0, 255}, {128, 3}}) {
    EXPECT_EQ(c.pixel(x, y), rgb(1, 2, 3));
    EXPECT_EQ(c.alpha(x, y), 200);
  }
}

TEST(FloodFill, StopsAtTheBudgetKeepingWhatItWrote) {
  // Horizontal corridors of height 1 joined at alternating ends: every pixel is its own seed.
  Bitmap c = Solid(256, 256, PixelFormat::Pf24, 0, 0, 0);
  // Odd rows are white walls with one gap, at x 255 for y 1, 5, 9 and at x 0 for y 3, 7, 11. The
  // black even rows thus form one long zigzag path from (0, 0).
  for (int y = 1; y < 256; y += 2)
    for (int x = 0; x < 256; ++x)
      if (x != ((y / 2) % 2 ? 0 : 255)) SetBgra(c, x, y, 255, 255, 255);
  Bitmap m = MakeMask(256, 256, 0);
  Filler().FillArea(m, c, false, 1, rgb(200, 0, 0), 255, 0, 0);
  // The seed count stops one past kFillBudget, where the fill gives up. Pixels already painted
  // keep the new colour, and (0, 254), far along the path, is never reached.
  EXPECT_EQ(Filler().LastSeedCount(), kFillBudget + 1);
  EXPECT_EQ(Filler().FillCounter(), 0);
  int filled = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) filled += c.pixel(x, y) == rgb(200, 0, 0);
  EXPECT_GT(filled, kFillBudget / 2);
  EXPECT_EQ(c.pixel(0, 254), 0u);  // far end not reached

  // A transparent fill on the same maze uses the budget in pass 1: the region keeps the
  // marker colour and nothing becomes transparent.
  Bitmap c2 = Solid(256, 256, PixelFormat::Pf24, 255, 255, 255);
  // The same zigzag with the colours swapped: black path rows and black gaps in white walls.
  for (int y = 0; y < 256; y += 2)
    for (int x = 0; x < 256; ++x) SetBgra(c2, x, y, 0, 0, 0);
  for (int y = 1; y < 256; y += 2) SetBgra(c2, (y / 2) % 2 ? 0 : 255, y, 0, 0, 0);
  Bitmap m2 = MakeMask(256, 256, 0);
  Filler().FillArea(m2, c2, true, 1, 0, 255, 0, 0);
  // Pass 1 paints the region with the marker colour, which reads back as rgb(1, 0, 0) here.
  // Because the budget runs out in that pass, pass 2 never runs, so no mask byte becomes 255.
  EXPECT_EQ(c2.pixel(0, 0), rgb(1, 0, 0));
  EXPECT_EQ(test::CountMask(m2, 255), 0);
}

TEST(FloodFill, TransparentFillTakesMarkerColouredNeighboursAlong) {
  Bitmap c = Solid(5, 1, PixelFormat::Pf32, 50, 50, 50);
  SetBgra(c, 2, 0, 0, 0, 1, 255);   // exactly the marker colour, touching the region
  SetBgra(c, 3, 0, 200, 200, 200);  // a different colour stops the region
  SetBgra(c, 4, 0, 50, 50, 50);
  Bitmap m = MakeMask(5, 1, 0);
  // In transparent mode, pass 1 takes pixel 2 along because it already has the marker colour, and
  // the grey-200 pixel 3 stops the region. Pass 2 turns pixels 0 to 2 black, alpha 0, mask 255.
  // Pixel 4 has the clicked colour but is never reached.
  Filler().FillArea(m, c, true, 1, 0, 255, 0, 0);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(MaskAt(m, x, 0), 255) << x;
    EXPECT_EQ(c.pixel(x, 0), 0u);
    EXPECT_EQ(c.alpha(x, 0), 0);
  }
  EXPECT_EQ(MaskAt(m, 3, 0), 0);
  EXPECT_EQ(MaskAt(m, 4, 0), 0);
  EXPECT_EQ(c.pixel(4, 0), rgb(50, 50, 50));

  // Clicking a pixel that is transparent already changes nothing.
  const Bitmap c0 = c, m0 = m;
  // Pixel 1 now has mask 255, and a transparent fill on a masked pixel returns at once, even at
  // similarity 255; the random test's model skips it the same way.
  Filler().FillArea(m, c, true, 255, 0, 255, 1, 0);
  EXPECT_EQ(c, c0);
  EXPECT_EQ(m, m0);
}

TEST(FloodFill, SolidFillFromATransparentPixelTakesTheWholeTransparentArea) {
  Bitmap c = Solid(4, 1, PixelFormat::Pf24, 0, 0, 0);
  SetBgra(c, 1, 0, 9, 8, 7);  // transparent pixels of any colour
  Bitmap m = MakeMask(4, 1, 255);
  m.scanLine(0)[3] = 0;
  // Transparent pixels match each other whatever their colour, so pixel 1 (bytes 9, 8, 7) joins
  // pixel 0. The opaque black pixel 3 does not, although its colour equals pixel 0's, because its
  // mask byte differs. Filled pixels get mask 0.
  Filler().FillArea(m, c, false, 1, rgb(10, 20, 30), 255, 0, 0);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(MaskAt(m, x, 0), 0);
    EXPECT_EQ(c.pixel(x, 0), rgb(10, 20, 30));
  }
  EXPECT_EQ(c.pixel(3, 0), 0u);
}

TEST(FloodFill, OnlyOpacityChangesAlphaOn32BitAndNothingOn24Bit) {
  Bitmap c24 = Solid(3, 3, PixelFormat::Pf24, 40, 50, 60);
  Bitmap m24 = MakeMask(3, 3, 0);
  const Bitmap before = c24;
  // kAlphaOnlyColor only changes alpha, and a 24-bit bitmap has none, so the image stays
  // byte-for-byte the same.
  Filler().FillArea(m24, c24, false, 1, kAlphaOnlyColor, 100, 1, 1);
  EXPECT_EQ(c24, before);

  Bitmap c32 = Solid(3, 1, PixelFormat::Pf32, 40, 50, 60, 255);
  Px(c32, 1, 0)[3] = 100;  // already at the new alpha: bounds the region
  Bitmap m32 = MakeMask(3, 1, 0);
  // Pixel 1 already has alpha 100, the new alpha, so it is not fillable and ends the region after
  // pixel 0. Pixel 2 keeps 255, and pixel 0's colour bytes are untouched.
  Filler().FillArea(m32, c32, false, 1, kAlphaOnlyColor, 100, 0, 0);
  EXPECT_EQ(c32.alpha(0, 0), 100);
  EXPECT_EQ(c32.alpha(2, 0), 255);
  EXPECT_EQ(c32.pixel(0, 0), rgb(60, 50, 40));

  // The clicked pixel already has the brush colour and opacity: nothing changes.
  Bitmap same = Solid(3, 1, PixelFormat::Pf32, 3, 2, 1, 100);
  Bitmap ms = MakeMask(3, 1, 0);
  // The clicked pixel already has the brush colour and opacity, which is the early return of
  // ReferencePass, so even similarity 255 changes nothing.
  Filler().FillArea(ms, same, false, 255, rgb(1, 2, 3), 100, 0, 0);
  EXPECT_EQ(same, Solid(3, 1, PixelFormat::Pf32, 3, 2, 1, 100));
}

TEST(FloodFill, BrushWithinSimilarityOfTheClickedColourChangesTheRegionOnce) {
  Bitmap c = Solid(6, 6, PixelFormat::Pf24, 100, 100, 100);
  Bitmap m = MakeMask(6, 6, 0);
  // Pixels painted 105 are still within similarity 20 of the clicked 100. They are not taken again
  // because a pixel already at the new colour is not fillable (see IsFillable, OrderOfTheTests),
  // so the 6 x 6 image needs at most one seed per column.
  Filler().FillArea(m, c, false, 20, rgb(105, 105, 105), 255, 2, 2);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(c.pixel(x, y), rgb(105, 105, 105));
  EXPECT_LE(Filler().LastSeedCount(), 6);
}

// Reference for small images: one pass is the 4-connected area of pixels that pass IsFillable
// against the image as it was when the pass started, grown from the seed.
void ReferencePass(Bitmap& mask, Bitmap& colour, int x0, int y0, std::int32_t c, int T, bool exact,
                   int An) {
  const bool is32 = colour.bits() == 32;
  const int W = colour.width(), H = colour.height();
  const std::uint8_t* s = Px(colour, x0, y0);
  // For 24-bit images A0 is 0, and IsFillable receives 0 as every pixel's alpha, so alpha never
  // separates pixels there.
  const int M0 = MaskAt(mask, x0, y0), A0 = is32 ? s[3] : 0;
  const int B0 = s[0], G0 = s[1], R0 = s[2];
  const bool ao = c == kAlphaOnlyColor;
  // The brush colour has red in the low byte and blue in bits 16 to 23, the layout rgb() produces.
  const int Bn = (c >> 16) & 0xFF, Gn = (c >> 8) & 0xFF, Rn = c & 0xFF;
  // The pass does nothing when the clicked pixel already has the brush colour (or the brush
  // changes only alpha) and, on 32-bit, also the target alpha.
  if ((ao || (B0 == Bn && G0 == Gn && R0 == Rn)) && (!is32 || A0 == An)) return;
  // Fillability is decided for all pixels before any is painted, so the pass judges the image as
  // it was when it started.
  std::vector<char> ok(std::size_t(W * H)), seen(std::size_t(W * H));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::uint8_t* p = Px(colour, x, y);
      ok[std::size_t(y * W + x)] =
          IsFillable(p[0], p[1], p[2], is32 ? p[3] : 0, MaskAt(mask, x, y), B0, G0, R0, A0, M0, T,
                     Bn, Gn, Rn, An, ao, is32, exact);
    }
  std::vector<std::pair<int, int>> todo{{x0, y0}};
  seen[std::size_t(y0 * W + x0)] = 1;
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    std::uint8_t* p = Px(colour, x, y);
    // The exact (transparent) pass marks pixels transparent and blackens them; any other pass
    // makes them opaque, mask 0.
    mask.scanLine(y)[x] = exact ? 255 : 0;
    if (exact)
      p[0] = p[1] = p[2] = 0;
    else if (!ao) {
      p[0] = std::uint8_t(Bn);
      p[1] = std::uint8_t(Gn);
      p[2] = std::uint8_t(Rn);
    }
    if (is32) p[3] = std::uint8_t(An);
    // Only the four edge neighbours are visited, matching the filler's 4-connected regions.
    const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
    for (int k = 0; k < 4; ++k) {
      if (nx[k] < 0 || ny[k] < 0 || nx[k] >= W || ny[k] >= H) continue;
      const std::size_t i = std::size_t(ny[k] * W + nx[k]);
      if (ok[i] && !seen[i]) {
        seen[i] = 1;
        todo.push_back({nx[k], ny[k]});
      }
    }
  }
}

TEST(FloodFill, AgreesWithTheAreaRuleOnRandomSmallImages) {
  // The fixed seed makes the 3000 rounds the same on every run.
  std::mt19937 rng(5);
  int changed = 0;
  for (int round = 0; round < 3000; ++round) {
    const bool is32 = rng() & 1;
    const int W = 1 + int(rng() % 12), H = 1 + int(rng() % 10);
    Bitmap colour(W, H, is32 ? PixelFormat::Pf32 : PixelFormat::Pf24);
    Bitmap mask = MakeMask(W, H, 0);
    // Levels 0, 1, 6 and 200 give channel differences both below and above the similarities 1 to 8
    // drawn below.
    const int levels[4] = {0, 1, 6, 200};
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // Blue takes any of the four levels, green only 0 or 1, and red 0, 1 or 6. Alpha is 255
        // two times in three and 100 otherwise.
        SetBgra(colour, x, y, levels[rng() % 4], levels[rng() % 2], levels[rng() % 3],
                rng() % 3 ? 255 : 100);
        if (rng() % 5 == 0) mask.scanLine(y)[x] = 255;
      }
    const bool transparent = rng() % 3 == 0;
    const int T = 1 + int(rng() % 8);
    // Apart from the alpha-only brush, the brush is a plain level, so only its low (red) byte is
    // non-zero.
    const std::int32_t brush = rng() % 4 == 0 ? kAlphaOnlyColor : std::int32_t(levels[rng() % 4]);
    const std::uint8_t opacity = rng() % 2 ? 255 : 100;
    const int x = int(rng() % unsigned(W)), y = int(rng() % unsigned(H));

    Bitmap c1 = colour, m1 = mask, c2 = colour, m2 = mask;
    Filler().FillArea(m1, c1, transparent, T, brush, opacity, x, y);
    if (transparent) {
      // A transparent fill on a pixel already masked does nothing. Otherwise it is modelled as two
      // passes from the same pixel: marker colour at similarity T and alpha 255, then an exact
      // pass at similarity 1 that clears the marked region to black, alpha 0.
      if (MaskAt(m2, x, y) == 0) {
        ReferencePass(m2, c2, x, y, kFillMarkerColor, T, false, 255);
        ReferencePass(m2, c2, x, y, 0, 1, true, 0);
      }
    } else {
      ReferencePass(m2, c2, x, y, brush, T, false, opacity);
    }
    ASSERT_EQ(c1, c2) << "round " << round;
    ASSERT_EQ(m1, m2) << "round " << round;
    changed += !(c1 == colour) || !(m1 == mask);
  }
  // More than a third of the rounds must actually change something, so agreement cannot come
  // mostly from fills that do nothing.
  EXPECT_GT(changed, 1000);
}

// Popping an empty stack fails. One push leaves StackTop at 1 because entry 0 is not used, and x
// 65535 comes back intact. Repeated pushes fit kSeedStackCapacity - 1 seeds before PushSeed
// returns false.
TEST(SeedStack, EntryZeroUnusedAndCapacityMinusOneSeeds) {
  FloodFiller& f = Filler();
  f.ClearSeeds();
  Seed s;
  EXPECT_FALSE(f.PopSeed(s));
  ASSERT_TRUE(f.PushSeed(65535, 7));
  EXPECT_EQ(f.StackTop(), 1u);
  ASSERT_TRUE(f.PopSeed(s));
  EXPECT_EQ(s.x, 65535);
  EXPECT_EQ(s.y, 7);
  std::size_t pushed = 0;
  while (f.PushSeed(1, 1)) ++pushed;
  EXPECT_EQ(pushed, kSeedStackCapacity - 1);
  f.ClearSeeds();
  EXPECT_EQ(f.StackTop(), 0u);
}

// The arguments are the pixel's blue, green, red, alpha and mask; then the clicked pixel's; then
// similarity; then the new blue, green, red and alpha; then alpha-only, 32-bit and exact.
TEST(IsFillable, OrderOfTheTests) {
  // Both transparent: yes even with another colour; mask differs: no; already new: no.
  EXPECT_TRUE(IsFillable(1, 2, 3, 0, 255, 9, 9, 9, 0, 255, 1, 1, 2, 3, 0, false, false, false));
  EXPECT_FALSE(IsFillable(9, 9, 9, 0, 0, 9, 9, 9, 0, 255, 1, 0, 0, 0, 0, false, false, false));
  // On 32-bit, with a pixel already equal to the new colour and alpha 7, the result is false.
  // Alpha 6 in the next line differs from the new 7 and is within similarity 9 of the clicked 7,
  // so it is fillable.
  EXPECT_FALSE(IsFillable(5, 5, 5, 7, 0, 5, 5, 5, 7, 0, 9, 5, 5, 5, 7, false, true, false));
  EXPECT_TRUE(IsFillable(5, 5, 5, 6, 0, 5, 5, 5, 7, 0, 9, 5, 5, 5, 7, false, true, false));
  // Exact pass compares alpha too; the similar pass ignores it.
  EXPECT_FALSE(IsFillable(1, 0, 0, 9, 0, 1, 0, 0, 255, 0, 1, 0, 0, 0, 0, false, true, true));
  EXPECT_TRUE(IsFillable(1, 0, 0, 9, 0, 1, 0, 0, 255, 0, 1, 0, 0, 0, 0, false, true, false));
}

}  // namespace
}  // namespace quorlen
