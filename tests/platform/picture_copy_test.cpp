// Copying a picture's colours onto another, checked pixel by pixel against the plain rule over odd
// widths at every depth, so that row padding and palette packing cannot hide a fault.
#include "platform/picture_copy.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace quorlen {
namespace {

constexpr int kWidths[] = {1, 7, 9, 15, 33};
constexpr PixelFormat kFormats[] = {PixelFormat::Pf1,   PixelFormat::Pf4,  PixelFormat::Pf8,
                                    PixelFormat::Pf16,  PixelFormat::Pf24, PixelFormat::Pf32,
                                    PixelFormat::Device};

// A picture whose pixels differ in colour and, at 32 bits, in alpha: 0 on every third pixel
// (what a screen grab does not deliver), partial and opaque elsewhere.
Bitmap pattern(int w, int h, PixelFormat format) {
  Bitmap b(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      b.setPixel(x, y, rgb(37 * x + 11 * y, 200 - 13 * x, 90 + 7 * y));
      if (b.bits() == 32) b.setAlpha(x, y, std::uint8_t((x + y) % 3 == 0 ? 0 : 60 + 40 * x));
    }
  return b;
}

// A 32-bit target with a colour and an alpha of its own everywhere.
Bitmap target(int w, int h) {
  Bitmap b(w, h, PixelFormat::Pf32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      b.setPixel(x, y, rgb(1, 2, 3 + x));
      b.setAlpha(x, y, 77);
    }
  return b;
}

TEST(CopyColours, EveryPixelFollowsThePlainRule) {
  for (PixelFormat format : kFormats)
    for (int w : kWidths)
      for (Point at : {Point{0, 0}, Point{-3, 1}, Point{4, -1}, Point{20, 2}})
        for (bool deliveredOnly : {false, true}) {
          const Bitmap src = pattern(w, 3, format);
          const Bitmap before = target(17, 4);
          Bitmap out = before;
          copyColours(src, out, at.x, at.y, deliveredOnly);
          for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
              const int sx = x - at.x, sy = y - at.y;
              const bool inside = sx >= 0 && sy >= 0 && sx < src.width() && sy < src.height();
              const bool skipped =
                  inside && deliveredOnly && src.bits() == 32 && src.alpha(sx, sy) == 0;
              const bool copied = inside && !skipped;
              SCOPED_TRACE(testing::Message()
                           << "format " << bitsOf(format) << " width " << w << " at " << at.x << ","
                           << at.y << " delivered " << deliveredOnly << " pixel " << x << "," << y);
              ASSERT_EQ(out.pixel(x, y), copied ? src.pixel(sx, sy) : before.pixel(x, y));
              ASSERT_EQ(out.alpha(x, y), copied ? 0 : 77);
            }
        }
}

TEST(ComposeOver, EveryPixelFollowsThePlainRule) {
  for (PixelFormat format : kFormats)
    for (int w : kWidths)
      for (Color background : {rgb(255, 255, 255), rgb(10, 128, 250)}) {
        const Bitmap picture = pattern(w, 3, format);
        const Bitmap out = composeOver(picture, background);
        ASSERT_EQ(out.format(), PixelFormat::Pf24);
        ASSERT_EQ(out.width(), w);
        ASSERT_EQ(out.height(), 3);
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < w; ++x) {
            // Only a 32-bit picture carries alpha; the device format shows opaque.
            const int a = format == PixelFormat::Pf32 ? picture.alpha(x, y) : 255;
            const Color c = picture.pixel(x, y);
            auto blend = [&](int channel, int back) {
              return (channel * a + back * (255 - a) + 127) / 255;
            };
            SCOPED_TRACE(testing::Message() << "format " << bitsOf(format) << " width " << w
                                            << " pixel " << x << "," << y);
            ASSERT_EQ(out.pixel(x, y), rgb(blend(redOf(c), redOf(background)),
                                           blend(greenOf(c), greenOf(background)),
                                           blend(blueOf(c), blueOf(background))));
          }
      }
  EXPECT_TRUE(composeOver(Bitmap(), rgb(255, 255, 255)).empty());
}

}  // namespace
}  // namespace quorlen
