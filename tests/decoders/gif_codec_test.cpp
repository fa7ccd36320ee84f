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

// Each frame is the whole logical screen with the frames so far drawn at their offsets, with
// their own colour tables; interlaced rows land in their places.
TEST(GifDecoder, FramesAreTheScreenWithEveryFrameSoFarAtItsOffset) {
  const std::vector<std::uint32_t> global = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  GifFrameSpec first = solid(40, 30, 1);                       // red from the global table
  GifFrameSpec second = solid(9, 7, 1, {0x101010, 0x123456});  // own table, at an offset
  second.left = 20;
  second.top = 15;
  GifFrameSpec third = solid(10, 11, 0);
  third.interlaced = true;  // rows come in four passes; row y shows index y % 4
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 10; ++x) third.pixels[std::size_t(y * 10 + x)] = std::uint8_t(y % 4);

  GifResult r = decodeGif(test::makeGif(40, 30, global, {first, second, third}));
  ASSERT_TRUE(r.ok()) << gifErrorText(r.error);
  EXPECT_EQ(r.image.width, 40);
  EXPECT_EQ(r.image.height, 30);
  ASSERT_EQ(r.image.frames.size(), 3u);
  for (const Bitmap& f : r.image.frames) {
    EXPECT_EQ(f.format(), PixelFormat::Pf32);
    EXPECT_EQ(f.width(), 40);
    EXPECT_EQ(f.height(), 30);
  }
  EXPECT_EQ(r.image.frames[0].pixel(39, 29), rgb(255, 0, 0));
  EXPECT_EQ(r.image.frames[0].alpha(39, 29), 255);

  const Bitmap& f1 = r.image.frames[1];
  EXPECT_EQ(f1.pixel(20, 15), rgb(0x12, 0x34, 0x56));
  EXPECT_EQ(f1.pixel(28, 21), rgb(0x12, 0x34, 0x56));
  EXPECT_EQ(f1.pixel(29, 21), rgb(255, 0, 0));  // beside the patch: frame 0 shows
  EXPECT_EQ(f1.pixel(19, 15), rgb(255, 0, 0));

  const Bitmap& f2 = r.image.frames[2];
  const Color want[4] = {rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)};
  for (int y = 0; y < 11; ++y) EXPECT_EQ(f2.pixel(4, y), want[y % 4]) << "row " << y;
  EXPECT_EQ(f2.pixel(25, 18), rgb(0x12, 0x34, 0x56));
}

// Every disposal method and the transparent index, on a 4 x 1 screen: frame 0 paints red at
// x 0..1, frame 1 paints green at x 1..2 (its pixel at x 2 transparent in some rows), frame 2
// paints blue at x 3 only. The columns give what a viewer shows for frames 1 and 2.
TEST(GifDecoder, DisposalMethodsAndTransparencyAsAViewerShowsThem) {
  const std::vector<std::uint32_t> pal = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  struct Expect {
    Color colour;
    int alpha;
  };
  const Expect none{0, 0}, red{rgb(255, 0, 0), 255}, green{rgb(0, 255, 0), 255},
      blue{rgb(0, 0, 255), 255};
  struct Case {
    const char* name;
    int disposal0, disposal1;
    bool greenHasHole;  // frame 1's pixel at x 2 is its transparent index
    std::vector<Expect> frame1, frame2;
  } cases[] = {
      {"keep_keep", 1, 1, false, {red, green, green, none}, {red, green, green, blue}},
      {"unspecified_is_keep", 0, 0, false, {red, green, green, none}, {red, green, green, blue}},
      {"background_clears_to_transparent",
       2,
       1,
       false,
       {none, green, green, none},
       {none, green, green, blue}},
      {"background_after_frame_1", 1, 2, false, {red, green, green, none}, {red, none, none, blue}},
      {"previous_restores_frame_0", 1, 3, false, {red, green, green, none}, {red, red, none, blue}},
      {"previous_of_the_first_frame_is_the_empty_screen",
       3,
       1,
       false,
       {none, green, green, none},
       {none, green, green, blue}},
      {"transparent_index_leaves_what_lies_under",
       1,
       1,
       true,
       {red, green, none, none},
       {red, green, none, blue}},
      {"transparent_index_then_previous",
       1,
       3,
       true,
       {red, green, none, none},
       {red, red, none, blue}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GifFrameSpec f0 = solid(2, 1, 0);
    f0.disposal = c.disposal0;
    GifFrameSpec f1 = solid(2, 1, 1);
    f1.left = 1;
    f1.disposal = c.disposal1;
    if (c.greenHasHole) {
      f1.pixels[1] = 3;
      f1.transparentIndex = 3;
    }
    GifFrameSpec f2 = solid(1, 1, 2);
    f2.left = 3;
    for (const Bytes& file :
         {test::makeGif(4, 1, pal, {f0, f1, f2}), test::craftGif(4, 1, pal, {f0, f1, f2})}) {
      GifResult r = decodeGif(file);
      ASSERT_TRUE(r.ok()) << gifErrorText(r.error);
      ASSERT_EQ(r.image.frames.size(), 3u);
      for (int x = 0; x < 4; ++x) {
        const Bitmap& a = r.image.frames[1];
        const Bitmap& b = r.image.frames[2];
        EXPECT_EQ(int(a.alpha(x, 0)), c.frame1[std::size_t(x)].alpha) << "frame 1, x " << x;
        EXPECT_EQ(int(b.alpha(x, 0)), c.frame2[std::size_t(x)].alpha) << "frame 2, x " << x;
        if (c.frame1[std::size_t(x)].alpha) {
          EXPECT_EQ(a.pixel(x, 0), c.frame1[std::size_t(x)].colour) << "frame 1, x " << x;
        }
        if (c.frame2[std::size_t(x)].alpha) {
          EXPECT_EQ(b.pixel(x, 0), c.frame2[std::size_t(x)].colour) << "frame 2, x " << x;
        }
      }
    }
  }
}

// Frames reaching past the screen are cut off; a screen given as 0 x 0 takes the frames'
// extent.
TEST(GifDecoder, ScreenEdgesCutFramesAndAnEmptyScreenTakesTheirExtent) {
  const std::vector<std::uint32_t> pal = {0xFF0000, 0x00FF00};
  GifFrameSpec past = solid(3, 3, 1);
  past.left = 2;
  past.top = 2;
  GifResult cut = decodeGif(test::craftGif(4, 4, pal, {solid(4, 4, 0), past}));
  ASSERT_TRUE(cut.ok()) << gifErrorText(cut.error);
  EXPECT_EQ(cut.image.frames[1].width(), 4);
  EXPECT_EQ(cut.image.frames[1].pixel(3, 3), rgb(0, 255, 0));
  EXPECT_EQ(cut.image.frames[1].pixel(1, 1), rgb(255, 0, 0));

  GifFrameSpec far = solid(2, 2, 1);
  far.left = 60000;
  GifResult outside = decodeGif(test::craftGif(2, 2, pal, {far}));
  ASSERT_TRUE(outside.ok());
  EXPECT_EQ(outside.image.frames[0].alpha(0, 0), 0);

  GifFrameSpec offset = solid(2, 3, 1);
  offset.left = 5;
  offset.top = 1;
  GifResult empty = decodeGif(test::craftGif(0, 0, pal, {solid(3, 2, 0), offset}));
  ASSERT_TRUE(empty.ok()) << gifErrorText(empty.error);
  EXPECT_EQ(empty.image.width, 7);
  EXPECT_EQ(empty.image.height, 4);
  EXPECT_EQ(empty.image.frames[1].pixel(6, 3), rgb(0, 255, 0));
  EXPECT_EQ(empty.image.frames[1].pixel(0, 0), rgb(255, 0, 0));
}

TEST(GifDecoder, MissingTablesAndIndicesBeyondTheTableAreHandled) {
  // No colour table anywhere: a grey ramp. Index 200 in a 2-entry table: black.
  GifResult noTable = decodeGif(test::craftGif(2, 2, {}, {solid(2, 2, 77)}));
  ASSERT_TRUE(noTable.ok()) << gifErrorText(noTable.error);
  EXPECT_EQ(noTable.image.frames[0].pixel(1, 1), rgb(77, 77, 77));

  GifResult outOfRange = decodeGif(test::craftGif(3, 1, {0xFFFFFF, 0xFF0000}, {solid(3, 1, 200)}));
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
    cases.push_back(
        {"20000_frames", test::craftGif(1, 1, {0, 0xFFFFFF}, many), GifError::TooManyFrames});
  }
  cases.push_back({"screen_65535x65535", test::craftGif(65535, 65535, {0, 1}, {solid(1, 1, 0)}),
                   GifError::TooLarge});
  {
    GifFrameSpec big = solid(1, 1, 0);
    big.width = big.height = 60000;  // descriptor only; the data would never be read
    cases.push_back({"frame_60000x60000", test::craftGif(8, 8, {0, 1}, {big}), GifError::TooLarge});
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
                   GifError::Truncated});
  cases.push_back({"cut_inside_the_screen_descriptor", Bytes(whole.begin(), whole.begin() + 9),
                   GifError::Truncated});
  {
    Bytes badCode = whole;  // an LZW minimum code size of 12 inside a whole file
    badCode[13 + 6 + 10] = 12;
    cases.push_back({"damaged_inside_a_whole_file", badCode, GifError::Corrupt});
  }
  cases.push_back({"no_image_at_all", test::craftGif(4, 4, {0, 1}, {}), GifError::NoFrames});
  cases.push_back(
      {"zero_sized_frame", test::craftGif(4, 4, {0, 1}, {solid(0, 0, 0)}), GifError::Corrupt});
  cases.push_back({"not_a_gif", {'B', 'M', 0, 0, 0, 0, 0, 0}, GifError::NotGif});

  for (const BadCase& c : cases) {
    GifResult r = decodeGif(c.bytes);
    EXPECT_EQ(r.error, c.expected) << c.name << ": " << gifErrorText(r.error);
    EXPECT_TRUE(r.image.frames.empty()) << c.name;
  }
}

}  // namespace
}  // namespace quorlen
