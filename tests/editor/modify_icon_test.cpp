// "Modify Icon": the editor's images of an existing icon, checked pixel by pixel against the plain
// rule over odd widths and every colour depth an icon file holds.
#include "editor/modify_icon.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

namespace quorlen {
namespace {

constexpr int kWidths[] = {1, 7, 9, 15, 33};
constexpr int kHeight = 3;

// Transparent (mask 255) on every fourth pixel.
bool transparentAt(int x, int y) { return (x + 2 * y) % 4 == 1; }

Bitmap mask(int w, int h) {
  Bitmap m(w, h, PixelFormat::Pf8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.scanLine(y)[x] = transparentAt(x, y) ? 255 : 0;
  return m;
}

enum class Alpha { Opaque, Mixed, Zero };

Bitmap colourImage(int w, int h, PixelFormat format, Alpha alpha) {
  Bitmap b(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      b.setPixel(x, y, rgb(29 * x + 5 * y, 255 - 17 * x, 40 * y));
      if (b.bits() != 32) continue;
      const int a = alpha == Alpha::Opaque ? 255
                    : alpha == Alpha::Zero ? 0
                    : transparentAt(x, y)  ? 0
                                           : 30 + 7 * x;
      b.setAlpha(x, y, std::uint8_t(a));
    }
  return b;
}

void expectMaskFollowsTheIcon(const IconImages& images, const Icon& icon) {
  ASSERT_EQ(images.mask.format(), PixelFormat::Pf8);
  for (int y = 0; y < images.mask.height(); ++y)
    for (int x = 0; x < images.mask.width(); ++x)
      ASSERT_EQ(images.mask.scanLine(y)[x], icon.maskBit(x, y) ? 255 : 0) << x << "," << y;
}

TEST(ImagesOfIcon, ColourIconsAtEveryDepth) {
  for (PixelFormat format : {PixelFormat::Pf1, PixelFormat::Pf4, PixelFormat::Pf8,
                             PixelFormat::Pf16, PixelFormat::Pf24, PixelFormat::Pf32})
    for (int w : kWidths)
      for (Alpha alpha : {Alpha::Opaque, Alpha::Mixed, Alpha::Zero}) {
        const int bitCount = bitsOf(format);
        const std::optional<Icon> icon =
            Icon::create(colourImage(w, kHeight, format, alpha), mask(w, kHeight));
        ASSERT_TRUE(icon);
        SCOPED_TRACE(testing::Message()
                     << "depth " << bitCount << " width " << w << " alpha " << int(alpha));
        const IconImages images = ImagesOfIcon(*icon, bitCount);
        ASSERT_EQ(images.colour.format(), bitCount == 32 ? PixelFormat::Pf32 : PixelFormat::Pf24);
        ASSERT_EQ(images.colour.width(), w);
        ASSERT_EQ(images.colour.height(), kHeight);
        expectMaskFollowsTheIcon(images, *icon);

        // Real alpha is kept only when some pixel is fully transparent and the icon draws by its
        // alpha; otherwise it is rebuilt from the mask.
        bool anyTransparent = false;
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < w; ++x)
            anyTransparent |= bitCount == 32 && icon->colour().alpha(x, y) == 0;
        const bool keepAlpha = anyTransparent && icon->alphaBlended();
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < w; ++x) {
            ASSERT_EQ(images.colour.pixel(x, y), icon->colour().pixel(x, y)) << x << "," << y;
            if (bitCount != 32) continue;
            const int expected =
                keepAlpha ? icon->colour().alpha(x, y) : 255 - (icon->maskBit(x, y) ? 255 : 0);
            ASSERT_EQ(images.colour.alpha(x, y), expected) << x << "," << y;
          }
      }
}

// A 32-bit icon read from a file describing fewer bits (or the reverse) still gives the format
// the file describes.
TEST(ImagesOfIcon, TheDescribedBitCountChoosesTheFormat) {
  const auto icon =
      Icon::create(colourImage(7, kHeight, PixelFormat::Pf24, Alpha::Opaque), mask(7, kHeight));
  ASSERT_TRUE(icon);
  const IconImages images = ImagesOfIcon(*icon, 32);
  ASSERT_EQ(images.colour.format(), PixelFormat::Pf32);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(images.colour.alpha(x, 0), transparentAt(x, 0) ? 0 : 255);
}

// A monochrome icon keeps its double-height mask: the AND rows on top make the mask, the XOR
// rows below become the colour image, white where set.
TEST(ImagesOfIcon, MonochromeIconsAtOddWidths) {
  for (int w : kWidths) {
    Bitmap both(w, 2 * kHeight, PixelFormat::Pf8);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < w; ++x) {
        both.scanLine(y)[x] = transparentAt(x, y) ? 255 : 0;
        both.scanLine(kHeight + y)[x] = (x * 3 + y) % 5 < 2 ? 255 : 0;
      }
    const std::optional<Icon> icon = Icon::create(Bitmap(), both);
    ASSERT_TRUE(icon && icon->monochrome());
    SCOPED_TRACE(testing::Message() << "width " << w);
    const IconImages images = ImagesOfIcon(*icon, 1);
    ASSERT_EQ(images.colour.format(), PixelFormat::Pf24);
    ASSERT_EQ(images.colour.width(), w);
    ASSERT_EQ(images.colour.height(), kHeight);
    ASSERT_EQ(images.mask.height(), kHeight);
    expectMaskFollowsTheIcon(images, *icon);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(images.colour.pixel(x, y),
                  both.scanLine(kHeight + y)[x] == 255 ? rgb(255, 255, 255) : Color(0))
            << x << "," << y;
  }
}

}  // namespace
}  // namespace quorlen
