// The picture-to-icon road without windows, with the wizard's default choices.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/convert_road.h"
#include "editor/fit_picture.h"
#include "helpers.h"
#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "platform/png_codec.h"

namespace quorlen {
namespace {

using test::MaskAt;
using test::SetBgra;
using test::Solid;

// 8 x 8 picture: white with a red 4 x 4 square in the middle.
Bitmap RedOnWhite() {
  Bitmap p = Solid(8, 8, PixelFormat::Pf24, 255, 255, 255);
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) SetBgra(p, x, y, 0, 0, 255);
  return p;
}

TEST(ConvertPicture, OpaquePictureWithKeyColourAtEveryDepth) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    ConvertOptions o;
    o.transparent = true;
    o.key = 0xFFFFFF;
    o.depthBits = bits;
    ConvertResult r = ConvertPicture(RedOnWhite(), o);
    EXPECT_FALSE(r.hasAlpha);
    ASSERT_EQ(r.xorBmp.width(), 8) << bits;
    EXPECT_EQ(r.xorBmp.bits(), bits);
    EXPECT_EQ(test::CountMask(r.andBmp, 255), 48) << bits;
    EXPECT_EQ(MaskAt(r.andBmp, 3, 3), 0);
    EXPECT_EQ(r.xorBmp.pixel(0, 0), 0u) << bits;
    if (bits == 32) {
      EXPECT_EQ(r.xorBmp.alpha(0, 0), 0);
      EXPECT_EQ(r.xorBmp.alpha(3, 3), 255);
    }
  }
  // Without a key colour everything is opaque.
  ConvertResult r = ConvertPicture(RedOnWhite(), ConvertOptions{});
  EXPECT_EQ(test::CountMask(r.andBmp, 0), 64);
  EXPECT_EQ(r.xorBmp.pixel(0, 0), 0xFFFFFFu);
}

TEST(ConvertPicture, OwnAlphaIsAdoptedAndSkipsTheKeyColour) {
  Bitmap p(4, 4, PixelFormat::Pf32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetBgra(p, x, y, 255, 255, 255, x == 0 ? 0 : (x == 1 ? 100 : 255));
  ConvertOptions o;
  o.transparent = true;  // the transparency page is skipped for such pictures
  o.key = 0xFFFFFF;
  ConvertResult r = ConvertPicture(p, o);
  EXPECT_TRUE(r.hasAlpha);
  EXPECT_EQ(r.xorBmp.bits(), 32);
  EXPECT_EQ(MaskAt(r.andBmp, 0, 0), 255);
  EXPECT_EQ(r.xorBmp.pixel(0, 0), 0u);
  EXPECT_EQ(MaskAt(r.andBmp, 1, 0), 0);
  EXPECT_EQ(r.xorBmp.alpha(1, 0), 100);
  EXPECT_EQ(r.xorBmp.alpha(3, 0), 255);

  o.autoAlpha = false;  // "Automatic icon identification" off: opaque, key colour applies
  r = ConvertPicture(p, o);
  EXPECT_FALSE(r.hasAlpha);
  EXPECT_EQ(test::CountMask(r.andBmp, 255), 16);
}

TEST(ConvertPicture, SoftEdgesKeepTheirColourAt32BitsAndBlendOnceBelow) {
  // (0, 100, 200) at alpha 10 and 128 beside transparent pixels, over a white canvas.
  Bitmap p(4, 1, PixelFormat::Pf32);
  SetBgra(p, 1, 0, 200, 100, 0, 10);
  SetBgra(p, 2, 0, 200, 100, 0, 128);
  SetBgra(p, 3, 0, 200, 100, 0, 255);
  ConvertResult r = ConvertPicture(p, ConvertOptions{});
  ASSERT_TRUE(r.hasAlpha);
  EXPECT_EQ(r.xorBmp.pixel(1, 0), rgb(0, 100, 200));
  EXPECT_EQ(r.xorBmp.alpha(1, 0), 10);
  EXPECT_EQ(r.xorBmp.pixel(2, 0), rgb(0, 100, 200));
  // Below 32 bits the depth page's rule blends once over the canvas: threshold 1 keeps alpha 10
  // as 0 x 10 / 255 + 255 x 245 / 255 = 245, 100 x 10 / 255 + 245 = 248, 200 x 10 / 255 + 245.
  ConvertOptions o;
  o.depthBits = 24;
  o.opacityThreshold = 1;
  r = ConvertPicture(p, o);
  EXPECT_EQ(r.xorBmp.pixel(1, 0), rgb(245, 248, 252));
  EXPECT_EQ(r.xorBmp.pixel(2, 0), rgb(127, 177, 227));
  EXPECT_EQ(MaskAt(r.andBmp, 0, 0), 255);
  o.opacityThreshold = 255;
  r = ConvertPicture(p, o);
  EXPECT_EQ(MaskAt(r.andBmp, 2, 0), 255);
  EXPECT_EQ(MaskAt(r.andBmp, 3, 0), 0);
  EXPECT_EQ(r.xorBmp.pixel(3, 0), rgb(0, 100, 200));
}

TEST(ConvertPicture, SizeOptions) {
  ConvertOptions o;
  o.width = o.height = 16;
  ConvertResult r = ConvertPicture(RedOnWhite(), o);
  EXPECT_EQ(r.xorBmp.width(), 16);
  EXPECT_EQ(r.xorBmp.pixel(5, 5), rgb(255, 0, 0));

  // Placed at (0, 0): the area the picture does not cover stays transparent black through the
  // transparency page, whatever the key colour.
  o.stretch = false;
  for (bool keyBlack : {false, true}) {
    o.transparent = keyBlack;
    o.key = 0;
    r = ConvertPicture(RedOnWhite(), o);
    EXPECT_EQ(MaskAt(r.andBmp, 12, 12), 255);
    EXPECT_EQ(r.xorBmp.pixel(12, 12), 0u);
    EXPECT_EQ(MaskAt(r.andBmp, 3, 3), 0);
    EXPECT_EQ(r.xorBmp.pixel(3, 3), rgb(255, 0, 0));
  }

  // A picture wider than 256 keeps its proportions; at a square size it is centred on
  // transparent margins, or stretched over the whole icon with keepProportions off.
  const Bitmap wide = Solid(300, 20, PixelFormat::Pf24, 1, 2, 3);
  ConvertResult big = ConvertPicture(wide, ConvertOptions{});
  EXPECT_EQ(big.xorBmp.width(), 256);
  EXPECT_EQ(big.xorBmp.height(), 17);
  ConvertOptions square;
  square.width = square.height = 32;
  ConvertResult fitted = ConvertPicture(wide, square);
  EXPECT_EQ(test::CountMask(fitted.andBmp, 0), 32 * 2);  // 32 x 2 (2.1) at row 15
  EXPECT_EQ(MaskAt(fitted.andBmp, 0, 15), 0);
  EXPECT_EQ(fitted.xorBmp.pixel(0, 15), rgb(3, 2, 1));
  EXPECT_EQ(fitted.xorBmp.alpha(0, 0), 0);
  square.keepProportions = false;
  EXPECT_EQ(test::CountMask(ConvertPicture(wide, square).andBmp, 0), 32 * 32);
}

TEST(LoadPictureFile, ReadsBmpAndPngAndNamesFailures) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string bmp = (dir / "quorlen_road_pic.bmp").string();
  const std::string png = (dir / "quorlen_road_pic.dat").string();
  ASSERT_TRUE(writeBmpFile(RedOnWhite(), bmp));
  Bitmap rgba(2, 2, PixelFormat::Pf32);
  SetBgra(rgba, 0, 0, 1, 2, 3, 0);
  ASSERT_TRUE(writePngRgbaFile(rgba, png));

  PictureResult b = LoadPictureFile(bmp);
  ASSERT_TRUE(b.bitmap);
  EXPECT_EQ(*b.bitmap, FitPicture(RedOnWhite()));
  PictureResult p = LoadPictureFile(png);
  ASSERT_TRUE(p.bitmap);
  EXPECT_EQ(p.bitmap->bits(), 32);
  EXPECT_EQ(p.bitmap->pixel(0, 0), rgb(3, 2, 1));
  EXPECT_EQ(LoadPictureFile((dir / "quorlen_missing.png").string()).error,
            PictureError::CannotOpen);
  const std::string text = (dir / "quorlen_road_text.dat").string();
  ASSERT_TRUE(writeFileAtomic(text, std::vector<std::uint8_t>{'h', 'i', '!'}));
  PictureResult t = LoadPictureFile(text);
  EXPECT_FALSE(t.bitmap);
  EXPECT_EQ(t.error, PictureError::Unsupported);
  EXPECT_FALSE(t.detail.empty());
  std::filesystem::remove(text);
  std::filesystem::remove(bmp);
  std::filesystem::remove(png);
}

}  // namespace
}  // namespace quorlen
