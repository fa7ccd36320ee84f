#include "platform/gif_codec.h"

#include <gtest/gtest.h>

#include "tests/decoders/fixtures.h"

namespace quorlen {
namespace {

using test::Bytes;
using test::GifFrameSpec;

GifFrameSpec solid(int w, int h, std::uint8_t index, std::vector<std::uint32_t> palette = {}) {
  GifFrameSpec f;
  f.width = w;
  f.height = h;
  f.palette = std::move(palette);
  f.pixels.assign(std::size_t(w) * std::size_t(h), index);
  return f;
}

TEST(GifDecoder, FramesKeepTheirOwnSizePaletteAndNoOffset) {
  const std::vector<std::uint32_t> global = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  GifFrameSpec first = solid(40, 30, 1);                           // red from the global table
  GifFrameSpec second = solid(9, 7, 1, {0x101010, 0x123456});      // own table, at an offset
  second.left = 20;
  second.top = 15;
  GifFrameSpec third = solid(10, 11, 0);
  third.interlaced = true;  // rows come in four passes; row y shows index y % 4
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 10; ++x) third.pixels[std::size_t(y * 10 + x)] = std::uint8_t(y % 4);
  GifFrameSpec fourth = solid(5, 5, 3);
  fourth.transparentIndex = 3;  // transparency is not applied: the index keeps its colour

  GifResult r = decodeGif(test::makeGif(40, 30, global, {first, second, third, fourth}));
  ASSERT_TRUE(r.ok()) << gifErrorText(r.error);
  EXPECT_EQ(r.image.width, 40);
  EXPECT_EQ(r.image.height, 30);
  ASSERT_EQ(r.image.frames.size(), 4u);

  const Bitmap& f0 = r.image.frames[0];
  EXPECT_EQ(f0.format(), PixelFormat::Pf8);
  EXPECT_EQ(f0.pixel(39, 29), rgb(255, 0, 0));

  const Bitmap& f1 = r.image.frames[1];
  EXPECT_EQ(f1.width(), 9);
  EXPECT_EQ(f1.height(), 7);
  EXPECT_EQ(f1.pixel(0, 0), rgb(0x12, 0x34, 0x56));

  const Bitmap& f2 = r.image.frames[2];
  for (int y = 0; y < 11; ++y) {
    const Color want[4] = {rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)};
    EXPECT_EQ(f2.pixel(4, y), want[y % 4]) << "row " << y;
  }
  EXPECT_EQ(r.image.frames[3].pixel(2, 2), rgb(0, 0, 255));
}

TEST(GifDecoder, MissingTablesAndIndicesBeyondTheTableAreHandled) {
  // No colour table anywhere: a grey ramp. Index 200 in a 2-entry table: black.
  GifResult noTable = decodeGif(test::craftGif(2, 2, {}, {solid(2, 2, 77)}));
  ASSERT_TRUE(noTable.ok()) << gifErrorText(noTable.error);
  EXPECT_EQ(noTable.image.frames[0].pixel(1, 1), rgb(77, 77, 77));

  GifResult outOfRange =
      decodeGif(test::craftGif(3, 1, {0xFFFFFF, 0xFF0000}, {solid(3, 1, 200)}));
  ASSERT_TRUE(outOfRange.ok()) << gifErrorText(outOfRange.error);
  EXPECT_EQ(outOfRange.image.frames[0].pixel(2, 0), rgb(0, 0, 0));
}

TEST(GifDecoder, MissingTrailerAfterWholeFramesIsAccepted) {
  GifResult r = decodeGif(test::craftGif(2, 2, {0xFFFFFF, 0}, {solid(2, 2, 1), solid(2, 2, 0)},
                                         /*trailer=*/false));
  ASSERT_TRUE(r.ok()) << gifErrorText(r.error);
  EXPECT_EQ(r.image.frames.size(), 2u);
}

struct BadCase {
  const char* name;
  Bytes bytes;
  GifError expected;
};

TEST(GifDecoder, RefusesBadFilesWithACleanError) {
  std::vector<BadCase> cases;
  {
    std::vector<GifFrameSpec> many(20000, solid(1, 1, 0));
    cases.push_back({"20000_frames", test::craftGif(1, 1, {0, 0xFFFFFF}, many),
                     GifError::TooManyFrames});
  }
  cases.push_back({"screen_65535x65535", test::craftGif(65535, 65535, {0, 1}, {solid(1, 1, 0)}),
                   GifError::TooLarge});
  {
    GifFrameSpec big = solid(1, 1, 0);
    big.width = big.height = 60000;  // descriptor only; the data would never be read
    cases.push_back({"frame_60000x60000", test::craftGif(8, 8, {0, 1}, {big}),
                     GifError::TooLarge});
  }
  {
    GifFrameSpec claims = solid(1, 1, 0);
    claims.width = claims.height = 5000;  // 25 megapixels from a few bytes of data
    cases.push_back({"frame_5000x5000_in_a_tiny_file", test::craftGif(8, 8, {0, 1}, {claims}),
                     GifError::TooLarge});
  }
  // A 1024 x 1024 screen: the picker strip passes 32 megapixels at the 33rd frame.
  {
    std::vector<GifFrameSpec> strip(4000, solid(1, 1, 0));
    cases.push_back({"strip_over_32_megapixels", test::craftGif(1024, 1024, {0, 1}, strip),
                     GifError::TooLarge});
  }
  Bytes whole = test::craftGif(16, 16, {0, 0xFFFFFF}, {solid(16, 16, 1)});
  cases.push_back({"cut_inside_the_first_frame", Bytes(whole.begin(), whole.begin() + 40),
                   GifError::Corrupt});
  cases.push_back({"cut_inside_the_screen_descriptor", Bytes(whole.begin(), whole.begin() + 9),
                   GifError::Corrupt});
  cases.push_back({"no_image_at_all", test::craftGif(4, 4, {0, 1}, {}), GifError::NoFrames});
  cases.push_back({"zero_sized_frame", test::craftGif(4, 4, {0, 1}, {solid(0, 0, 0)}),
                   GifError::Corrupt});
  cases.push_back({"not_a_gif", {'B', 'M', 0, 0, 0, 0, 0, 0}, GifError::NotGif});

  for (const BadCase& c : cases) {
    GifResult r = decodeGif(c.bytes);
    EXPECT_EQ(r.error, c.expected) << c.name << ": " << gifErrorText(r.error);
    EXPECT_TRUE(r.image.frames.empty()) << c.name;
  }
}

}  // namespace
}  // namespace quorlen
