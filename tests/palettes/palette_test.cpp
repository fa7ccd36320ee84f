// Adaptive palettes and dithering at 1, 4 and 8 bits (mean colour error against the fixed
// palettes on photos and logos, palette sizes, transparency untouched, error kept to visible
// pixels) and the light sharpening of small sizes.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/adaptive_palette.h"
#include "editor/convert_road.h"
#include "editor/depth.h"
#include "editor/sharpen.h"
#include "editor/size_page.h"

namespace quorlen {
namespace {

// Folder of the quality pictures; each name given to picture() is appended to it.
const std::string kQuality = std::string(QUORLEN_TEST_DATA_DIR) + "/quality/";

// Loads a picture and records a non-fatal failure with the loader's detail. On failure it returns
// an empty Bitmap, so the test keeps going and its later expectations report what is missing.
Bitmap picture(const std::string& name) {
  PictureResult r = LoadPictureFile(kQuality + name);
  EXPECT_TRUE(r.bitmap.has_value()) << name << ": " << r.detail;
  return r.bitmap ? *r.bitmap : Bitmap();
}

TEST(Palettes, AdaptiveBeatsFixedOnPhotosAndLogosKeepingTransparency) {
  for (const std::string name :
       {"ticotico.jpg", "imagemagick-logo.png", "inkscape-logo.png", "user-trash.png"}) {
    const Bitmap pic = picture(name);
    ConvertOptions o;
    // The 64x64 size matches the pixel loops below, which read the reference mask with fixed
    // bounds.
    o.width = o.height = 64;
    o.depthBits = 24;
    const ConvertResult truth = ConvertPicture(pic, o);
    for (int bits : {1, 4, 8}) {
      SCOPED_TRACE(name + " at " + std::to_string(bits) + " bits");
      o.depthBits = bits;
      o.adaptivePalette = false;
      o.dither = false;
      const ConvertResult fixed = ConvertPicture(pic, o);
      o.adaptivePalette = true;
      const ConvertResult adaptive = ConvertPicture(pic, o);
      o.dither = true;
      const ConvertResult dithered = ConvertPicture(pic, o);
      for (const ConvertResult* r : {&fixed, &adaptive, &dithered}) {
        EXPECT_EQ(r->xorBmp.bits(), bits);
        // A full palette has 2^bits entries whatever the picture holds: 2 at 1 bit, 16 at 4 bits
        // and 256 at 8 bits.
        EXPECT_EQ(r->xorBmp.palette().size(), std::size_t(1) << bits);
        // Palette choice and dithering must leave the AND mask exactly as the 24-bit conversion
        // made it.
        EXPECT_TRUE(r->andBmp == truth.andBmp) << "the mask changed";
        // Transparent pixels stay black, as the icon drawing rule needs.
        for (int y = 0; y < 64; ++y)
          for (int x = 0; x < 64; ++x)
            if (truth.andBmp.scanLine(y)[x] == 255) {
              // ASSERT stops this test at the first wrong pixel rather than reporting up to 4096
              // of them.
              ASSERT_EQ(r->xorBmp.pixel(x, y), 0u);
            }
      }
      // The reference mask is passed so that the error is measured on visible pixels only.
      const double fixedError = MeanVisibleColourError(truth.xorBmp, fixed.xorBmp, truth.andBmp);
      const double adaptiveError =
          MeanVisibleColourError(truth.xorBmp, adaptive.xorBmp, truth.andBmp);
      // At 4 and 8 bits the adaptive palette must cut the error by at least 30%: a fixed error of
      // 20 allows at most 14. At 1 bit it only has to be no worse.
      if (bits > 1) {
        EXPECT_LE(adaptiveError, 0.7 * fixedError) << fixedError;
      }
      // The 1e-9 slack lets two equal errors pass despite floating-point rounding.
      EXPECT_LE(adaptiveError, fixedError + 1e-9);
    }
  }
}

// A 9x7 picture with three colours in diagonal stripes. Mask value 0 marks a visible pixel and 255
// a transparent one.
TEST(Palettes, MedianCutKeepsFewColoursAndReservesBlackForTransparency) {
  Bitmap img(9, 7, PixelFormat::Pf24);
  Bitmap mask = MakeMask(9, 7, 0);
  const Color colours[3] = {rgb(10, 200, 30), rgb(250, 250, 0), rgb(90, 0, 160)};
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) img.setPixel(x, y, colours[(x + y) % 3]);
  // Asking for 16 entries gives only 3, because the picture holds only three distinct colours.
  std::vector<PaletteEntry> pal = MedianCutPalette(img, mask, 16);
  EXPECT_EQ(pal.size(), 3u);
  // With one pixel transparent, entry 0 must be all-zero black for the hidden pixels, and the
  // three colours fill entries 1 to 3.
  mask.scanLine(0)[0] = 255;
  pal = MedianCutPalette(img, mask, 4);
  ASSERT_EQ(pal.size(), 4u);
  EXPECT_EQ(pal[0], PaletteEntry{});
  // The exact colours give no error at all.
  const Bitmap q = QuantizeVisible(img, mask, 4, pal, false);
  EXPECT_EQ(MeanVisibleColourError(img, q, mask), 0.0);
  // More colours than entries: never more entries than asked.
  Bitmap ramp(256, 3, PixelFormat::Pf24);
  // Each column has its own red value, so the ramp holds 256 distinct colours, more than either
  // request. An empty Bitmap stands for the mask.
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 3; ++y) ramp.setPixel(x, y, rgb(x, 255 - x, (x * 7) & 0xFF));
  EXPECT_EQ(MedianCutPalette(ramp, Bitmap(), 2).size(), 2u);
  EXPECT_EQ(MedianCutPalette(ramp, Bitmap(), 16).size(), 16u);
}

TEST(Palettes, DitheringSpreadsErrorOverVisiblePixelsOnly) {
  // Mid grey: plain nearest colour gives one colour, dithering mixes black and white.
  Bitmap grey(16, 16, PixelFormat::Pf24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) grey.setPixel(x, y, rgb(128, 128, 128));
  const Bitmap open = MakeMask(16, 16, 0);
  // Share of pixels that came out exactly white, from 0 to 1.
  auto whiteShare = [](const Bitmap& q) {
    int white = 0;
    for (int y = 0; y < q.height(); ++y)
      for (int x = 0; x < q.width(); ++x) white += q.pixel(x, y) == rgb(255, 255, 255);
    return white / double(q.width() * q.height());
  };
  // The two-entry palette holds black and white. Every pixel is the same grey, so nearest-colour
  // mapping gives one colour everywhere.
  const Bitmap plain = QuantizeVisible(grey, open, 1, {PaletteEntry{}, {255, 255, 255, 0}}, false);
  const Bitmap mixed = QuantizeVisible(grey, open, 1, {PaletteEntry{}, {255, 255, 255, 0}}, true);
  EXPECT_TRUE(whiteShare(plain) == 0 || whiteShare(plain) == 1);
  // Error diffusion turns 128 grey into about half white: between 116 and 140 of the 256 pixels.
  EXPECT_NEAR(whiteShare(mixed), 0.5, 0.05);

  // Whatever lies under transparent pixels does not change the visible ones.
  Bitmap holes = MakeMask(16, 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x * 3 + y * 5) % 7 == 0) holes.scanLine(y)[x] = 255;
  // The two copies differ only under the transparent pixels.
  Bitmap underWhite = grey, underBlack = grey;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (holes.scanLine(y)[x] == 255) {
        underWhite.setPixel(x, y, rgb(255, 255, 255));
        underBlack.setPixel(x, y, 0);
      }
  for (int bits : {1, 4, 8}) {
    // The palette is built once from underWhite and used for both copies, so any difference must
    // come from the hidden pixels.
    const std::vector<PaletteEntry> pal = MedianCutPalette(underWhite, holes, 1 << bits);
    const Bitmap a = QuantizeVisible(underWhite, holes, bits, pal, true);
    const Bitmap b = QuantizeVisible(underBlack, holes, bits, pal, true);
    // Equal results show that neither the hidden colours nor their quantisation error reach the
    // visible pixels.
    EXPECT_TRUE(a == b) << bits;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (holes.scanLine(y)[x] == 255) {
          // Transparent pixels come out as 0, as the icon drawing rule needs.
          ASSERT_EQ(a.pixel(x, y), 0u);
        }
  }
}

// Mean absolute difference of each pixel from its right and lower neighbours, taken per colour
// channel. The last row and column are only read as neighbours.
double edgeContrast(const Bitmap& bm) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y + 1 < bm.height(); ++y)
    for (int x = 0; x + 1 < bm.width(); ++x) {
      const Color c = bm.pixel(x, y), r = bm.pixel(x + 1, y), d = bm.pixel(x, y + 1);
      // Shifts of 0, 8 and 16 pick the three 8-bit colour channels of a Color. Alpha is not
      // counted.
      for (int k = 0; k < 24; k += 8) {
        const int v = int((c >> k) & 0xFF);
        sum += std::abs(v - int((r >> k) & 0xFF)) + std::abs(v - int((d >> k) & 0xFF));
        // Each channel adds two differences, so n divides out to a per-difference mean.
        n += 2;
      }
    }
  return sum / n;
}

// The size table expects sharpening only when the icon is smaller than its source and neither side
// is above 32. It refuses 48x48 and 33x32, an equal size and an enlargement.
TEST(Sharpening, OnlyShrunkSmallSizesAndOnlyTheirVisibleColours) {
  struct Case {
    int w, h, sw, sh;
    bool sharpened;
  } cases[] = {{16, 16, 256, 256, true}, {32, 32, 64, 64, true},  {48, 48, 256, 256, false},
               {32, 16, 256, 128, true}, {16, 16, 16, 16, false}, {32, 32, 16, 16, false},
               {33, 32, 256, 256, false}};
  for (const Case& c : cases)
    EXPECT_EQ(SharpensSize(c.w, c.h, c.sw, c.sh), c.sharpened)
        << c.w << "x" << c.h << " from " << c.sw << "x" << c.sh;

  // A soft edge between two colours, partly transparent, with a hidden pixel.
  Bitmap img(8, 8, PixelFormat::Pf32);
  Bitmap mask = MakeMask(8, 8, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // v is 0 for x up to 2, then 64, 128 and 192 at x = 3 to 5, and 255 from x = 6 (320 is
      // clamped). This makes a three-pixel soft edge.
      const int v = std::clamp((x - 2) * 64, 0, 255);
      img.setPixel(x, y, rgb(v, 40, 255 - v));
      // Row 0 is half transparent, to check that sharpening leaves alpha untouched.
      img.setAlpha(x, y, y == 0 ? 128 : 255);
    }
  // Pixel (4, 4) is marked transparent in the mask and made black with alpha 0, and it must stay
  // 0.
  mask.scanLine(4)[4] = 255;
  img.setPixel(4, 4, 0);
  img.setAlpha(4, 4, 0);
  Bitmap sharp = img;
  SharpenVisible(sharp, mask);
  // Sharpening must raise the average contrast between neighbours.
  EXPECT_GT(edgeContrast(sharp), edgeContrast(img));
  EXPECT_EQ(sharp.pixel(4, 4), 0u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(sharp.alpha(x, y), img.alpha(x, y));
  // Flat areas stay as they were.
  EXPECT_EQ(sharp.pixel(0, 2), img.pixel(0, 2));
  EXPECT_EQ(sharp.pixel(7, 7), img.pixel(7, 7));
}

#ifdef QUORLEN_CLI
// Runs the command-line tool through the shell and throws away its output. It returns the exit
// status, or -1 when the process did not exit normally, for example when a signal ended it.
int runCli(const std::string& args) {
  const int st =
      std::system((std::string("'") + QUORLEN_CLI + "' " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(Palettes, ConvertOptions) {
  // Single quotes keep paths with spaces intact through the shell.
  const std::string in = "'" + kQuality + "ticotico.jpg'";
  const std::string out = "'" + std::string(::testing::TempDir()) + "/palette-options.ico'";
  struct Case {
    const char* args;
    int status;
  } cases[] = {{"--palette adaptive --dither --depth 8 --sharpen --size 16 --size 48", 0},
               {"--palette fixed --depth 4", 0},
               {"--palette", 2},
               {"--palette median", 2},
               {"--dither=1", 2},
               {"--sharpen=yes", 2}};
  for (const Case& c : cases)
    EXPECT_EQ(runCli(std::string("convert --force ") + c.args + " " + in + " " + out), c.status)
        << c.args;
}
#endif

}  // namespace
}  // namespace quorlen
