#include "iconfile/icon_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "platform/png_codec.h"

namespace fs = std::filesystem;
using namespace quorlen;

namespace {

// 1-bit mask of w x h with the AND bit set where `transparent(x, y)`.
template <class F>
Bitmap maskOf(int w, int h, F transparent) {
  Bitmap m(w, h, PixelFormat::Pf8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.scanLine(y)[x] = transparent(x, y) ? 255 : 0;
  return m;
}

// 32-bit icon with a soft edge: alpha falls from 255 in the middle column to 0 at the sides;
// the first row's mask is set.
Icon softIcon(int w, int h) {
  Bitmap c(w, h, PixelFormat::Pf32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = c.scanLine(y) + x * 4;
      p[0] = 200;  // blue
      p[1] = 100;
      p[2] = 50;
      const int d = std::abs(2 * x - (w - 1));
      p[3] = std::uint8_t(255 - 255 * d / w);
    }
  return *Icon::create(c, maskOf(w, h, [](int, int y) { return y == 0; }));
}

// 24-bit icon, odd width to catch row padding, mask set on a checkerboard.
Icon checkerIcon(int w, int h) {
  Bitmap c(w, h, PixelFormat::Pf24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      c.setPixel(x, y, rgb(std::uint8_t(x * 10), std::uint8_t(y * 10), 77));
  return *Icon::create(c, maskOf(w, h, [](int x, int y) { return (x + y) % 2 == 0; }));
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "quorlen-export-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

}  // namespace

TEST(IconPng, SoftAlphaKeptAt32BitsMaskedPixelsTransparentBlack) {
  const Icon icon = softIcon(33, 7);
  const auto png = decodePng(IconPngBytes(icon, 32));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->info.colourType, 6);
  EXPECT_EQ(png->info.bitDepth, 8);
  ASSERT_EQ(png->rgba.width(), 33);
  ASSERT_EQ(png->rgba.height(), 7);
  const Bitmap& src = icon.colour();
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 33; ++x) {
      const std::uint8_t* p = png->rgba.scanLine(y) + x * 4;
      if (y == 0) {
        EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x;
        continue;
      }
      const std::uint8_t* s = src.scanLine(y) + x * 4;
      EXPECT_EQ(p[0], s[0]);
      EXPECT_EQ(p[1], s[1]);
      EXPECT_EQ(p[2], s[2]);
      EXPECT_EQ(p[3], s[3]) << x << "," << y;
    }
  // A soft edge really is soft.
  EXPECT_GT(png->rgba.alpha(1, 3), 0);
  EXPECT_LT(png->rgba.alpha(1, 3), 255);
}

TEST(IconPng, BelowThirtyTwoBitsAlphaIsZeroExactlyWhereMaskIsSet) {
  const Icon icon = checkerIcon(9, 5);
  // A 32-bit colour image reported at 24 bits ignores its own alpha too.
  for (const Icon& i : {icon, softIcon(9, 5)}) {
    const auto png = decodePng(IconPngBytes(i, 24));
    ASSERT_TRUE(png);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        const bool masked = i.maskBit(x, y);
        EXPECT_EQ(png->rgba.alpha(x, y), masked ? 0 : 255) << x << "," << y;
        EXPECT_EQ(png->rgba.pixel(x, y), masked ? Color(0) : i.colour().pixel(x, y));
      }
  }
}

// A 32-bit icon whose alpha is zero everywhere draws by its mask; its PNG must not be invisible.
TEST(IconPng, AlphaZeroEverywhereCountsAsNoAlpha) {
  Bitmap c(9, 5, PixelFormat::Pf32);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      c.setPixel(x, y, rgb(std::uint8_t(x * 20), std::uint8_t(y * 40), 99));
      c.setAlpha(x, y, 0);
    }
  const Icon icon = *Icon::create(c, maskOf(9, 5, [](int x, int y) { return x == y; }));
  ASSERT_FALSE(icon.alphaBlended());
  const auto png = decodePng(IconPngBytes(icon, 32));
  ASSERT_TRUE(png);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool masked = x == y;
      EXPECT_EQ(png->rgba.alpha(x, y), masked ? 0 : 255) << x << "," << y;
      EXPECT_EQ(png->rgba.pixel(x, y), masked ? Color(0) : c.pixel(x, y)) << x << "," << y;
    }
  // The same pixels as it draws over black.
  const Bitmap drawn = IconOverBackground(icon, 0);
  EXPECT_EQ(drawn.pixel(3, 1), c.pixel(3, 1));
}

TEST(IconPng, MonochromeIconUsesItsXorRows) {
  // 2 x 2: AND rows on top (pixel (0,0) transparent), XOR rows below (pixel (1,0) white).
  Bitmap m(2, 4, PixelFormat::Pf8);
  m.scanLine(0)[0] = 255;
  m.scanLine(2)[1] = 255;
  const Icon icon = *Icon::create(Bitmap(), m);
  const auto png = decodePng(IconPngBytes(icon, 1));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->rgba.alpha(0, 0), 0);
  EXPECT_EQ(png->rgba.pixel(1, 0), rgb(255, 255, 255));
  EXPECT_EQ(png->rgba.pixel(0, 1), Color(0));
  EXPECT_EQ(png->rgba.alpha(0, 1), 255);
  EXPECT_TRUE(IconPngBytes(Icon(), 32).empty());
}

TEST(IconBmp, SoftEdgesBlendOverTheBackground) {
  const Icon icon = softIcon(32, 32);
  for (Color bg : {Color(0), rgb(255, 0, 0)}) {
    const Bitmap pic = IconOverBackground(icon, bg);
    ASSERT_EQ(pic.format(), PixelFormat::Pf24);
    ASSERT_EQ(pic.width(), 32);
    ASSERT_EQ(pic.height(), 32);
    for (int x : {0, 1, 8, 16}) {
      const std::uint8_t* s = icon.colour().scanLine(5) + x * 4;
      const int a = s[3];
      auto blend = [a](int c, int b) { return std::uint8_t((c * a + b * (255 - a)) / 255); };
      const Color want =
          rgb(blend(s[2], redOf(bg)), blend(s[1], greenOf(bg)), blend(s[0], blueOf(bg)));
      EXPECT_EQ(pic.pixel(x, 5), want) << x;
    }
  }
}

// The drawing rule is (background AND mask) XOR colour: masked pixels whose colour is not black
// invert the background, as on the screen.
TEST(IconBmp, OpaqueIconOverBackgroundFollowsTheMaskRule) {
  const Icon icon = checkerIcon(7, 3);
  const Color red = rgb(255, 0, 0);
  const Bitmap pic = IconOverBackground(icon, red);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(pic.pixel(x, y),
                icon.maskBit(x, y) ? (red ^ icon.colour().pixel(x, y)) : icon.colour().pixel(x, y));
}

TEST(IconFiles, WrittenAndReadBackAndFailuresLeaveTheOldFile) {
  TempDir dir;
  const Icon icon = softIcon(16, 16);
  const std::string png = dir / "a.png", bmp = dir / "a.bmp";
  ASSERT_TRUE(IconToPng(icon, 32, png));
  ASSERT_TRUE(IconToBmp(icon, rgb(0, 0, 255), bmp));
  const auto p = decodePngFile(png);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rgba, IconRgba(icon, 32));
  const auto b = readBmpFile(bmp);
  ASSERT_TRUE(b.bitmap);
  EXPECT_EQ(b.bitmap->pixel(3, 3), IconOverBackground(icon, rgb(0, 0, 255)).pixel(3, 3));

  // A path whose folder does not exist cannot be written: reported, nothing left behind.
  EXPECT_FALSE(IconToPng(icon, 32, dir / "missing/a.png"));
  EXPECT_FALSE(IconToBmp(icon, 0, dir / "missing/a.bmp"));
  // An empty icon writes nothing and keeps the previous file.
  const auto before = readWholeFile(png);
  EXPECT_FALSE(IconToPng(Icon(), 32, png));
  EXPECT_FALSE(IconToBmp(Icon(), 0, png));
  EXPECT_EQ(readWholeFile(png), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}
