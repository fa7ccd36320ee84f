/*
 * Checks how icon images are ranked, measured, drawn and scaled into thumbnails, and how
 * MakeThumbnail picks one image from icon files, cursors, animated cursors and modules.
 * RankImagesForSize orders ImageMeasure values for a target size, and MeasureIconImage reads those
 * values from a block's own header. IconPicture turns an Icon into a 32-bit B,G,R,A picture, and
 * ThumbnailSizeFor with ScaleThumbnail produce the final picture. The end-to-end tests build the
 * expected picture with expectedFrom, which runs that same chain on the block that should win, so
 * they pin down which image is chosen rather than exact pixels. Inputs that fail must give an
 * error code and an empty picture.
 */
#include "iconfile/thumbnail.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/icon_loader.h"
#include "tests/support/ani_module_bytes.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using test::aniFile;
using test::bmpBlock;
using test::Bytes;
using test::groupData;
using test::GroupItem;
using test::icoFile;
using test::moduleWith;

// The images of a real icon file with 18 images (gdk-pixbuf's test image bug785447.ico).
const std::vector<ImageMeasure> kRealDirectory = {
    {48, 48, 4},  {32, 32, 4},  {24, 24, 4},  {16, 16, 4},    {256, 256, 32}, {48, 48, 8},
    {32, 32, 8},  {24, 24, 8},  {16, 16, 8},  {128, 128, 32}, {96, 96, 32},   {80, 80, 32},
    {72, 72, 32}, {64, 64, 32}, {48, 48, 32}, {32, 32, 32},   {24, 24, 32},   {16, 16, 32}};

// Only the start of each order is checked, though the order must still hold every image. For size
// 20 the three 24x24 images come first, deepest first (indices 16, 7, 2), then the 32x32x32 at
// index 15. At 300 nothing is large enough, so the largest images lead: 256, then 128, 96 and 80.
TEST(ThumbnailChoice, BestImageForEachSize) {
  struct Case {
    int size;
    std::vector<std::size_t> first;  // the start of the order
  };
  const std::vector<Case> cases = {
      {1, {17, 8, 3, 16}}, {16, {17, 8, 3, 16}}, {20, {16, 7, 2, 15}}, {48, {14, 5, 0, 13}},
      {100, {9, 4, 10}},   {128, {9, 4, 10}},    {256, {4, 9, 10}},    {300, {4, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    const std::vector<std::size_t> order = RankImagesForSize(kRealDirectory, c.size);
    // Every image here is readable, so the ranking drops none and returns one index per directory
    // entry.
    ASSERT_EQ(order.size(), kRealDirectory.size());
    // The cast turns the prefix length into a signed iterator offset.
    EXPECT_EQ(std::vector<std::size_t>(order.begin(), order.begin() + long(c.first.size())),
              c.first)
        << "size " << c.size;
  }
}

// Whole orders are compared here, so a dropped image shows up as a shorter result.
TEST(ThumbnailChoice, TiesAndUnreadableImages) {
  struct Case {
    const char* name;
    std::vector<ImageMeasure> images;
    int size;
    std::vector<std::size_t> order;
  };
  // In the second case all three images have 32 as their larger side. The 32x32 image leads
  // despite its 4-bit depth, and the two half-filled images then keep directory order.
  const std::vector<Case> cases = {
      {"equal images keep directory order", {{32, 32, 8}, {32, 32, 8}, {32, 32, 8}}, 32, {0, 1, 2}},
      {"the fuller of two with the same larger side",
       {{32, 16, 32}, {32, 32, 4}, {16, 32, 32}},
       24,
       {1, 0, 2}},
      {"depth decides among equal sizes", {{16, 16, 1}, {16, 16, 32}, {16, 16, 24}}, 16, {1, 2, 0}},
      {"images without pixels are left out",
       {{0, 16, 32}, {16, 0, 32}, {8, 8, 4}, {0, 0, 0}},
       16,
       {2}},
      {"all smaller: largest first", {{8, 8, 32}, {24, 24, 4}, {16, 16, 32}}, 64, {1, 2, 0}},
  };
  // An image with zero width or height is left out entirely, which is why the fourth case yields
  // the single index 2.
  for (const Case& c : cases) EXPECT_EQ(RankImagesForSize(c.images, c.size), c.order) << c.name;
}

// The values come from the block's own bytes, not from any directory entry. A PNG block made with
// 6 as its fourth argument measures as depth 32 whether its samples are 8 or 16 bits, while one
// made with 3 measures as 8.
TEST(ThumbnailChoice, MeasuresFromTheBlocksOwnHeader) {
  EXPECT_EQ(MeasureIconImage(bmpBlock(48, 48, 8)).width, 48);
  EXPECT_EQ(MeasureIconImage(bmpBlock(48, 20, 8)).height, 20);
  EXPECT_EQ(MeasureIconImage(bmpBlock(48, 20, 8)).depth, 8);
  const ImageMeasure png = MeasureIconImage(test::pngBlock(256, 128, 8, 6));
  EXPECT_EQ(png.width, 256);
  EXPECT_EQ(png.height, 128);
  EXPECT_EQ(png.depth, 32);
  EXPECT_EQ(MeasureIconImage(test::pngBlock(64, 64, 16, 6)).depth, 32)
      << "16-bit samples count as 32 bits";
  EXPECT_EQ(MeasureIconImage(test::pngBlock(64, 64, 8, 3)).depth, 8);
  // A block that cannot be measured reports width 0, which the ranking treats as an image without
  // pixels. Here -32 is written as a 32-bit value at byte 8 of a BMP block's header; below, a
  // 39-byte block of zeros and an empty block are tried.
  Bytes negative = bmpBlock(16, 16, 8);
  putU32(&negative[8], std::uint32_t(-32));
  EXPECT_EQ(MeasureIconImage(negative).width, 0);
  EXPECT_EQ(MeasureIconImage(Bytes(39, 0)).width, 0);
  EXPECT_EQ(MeasureIconImage(Bytes{}).width, 0);
}

// The larger side is shrunk to `size` when it exceeds it and doubled once when `size` is at least
// twice it; otherwise the picture keeps its size, as 32 at 48 and 33 at 65 show. The other side
// keeps the ratio, truncated but at least 1: 100x300 at 16 gives 100*16/300 = 5.33, so 5, and
// 300x1 keeps height 1.
TEST(ThumbnailChoice, SizeOfThePicture) {
  struct Case {
    int w, h, size, tw, th;
  };
  const std::vector<Case> cases = {
      {32, 32, 16, 16, 16},     {32, 32, 32, 32, 32},  {32, 32, 48, 32, 32},
      {32, 32, 64, 64, 64},     {32, 32, 128, 64, 64}, {256, 256, 128, 128, 128},
      {256, 128, 100, 100, 50}, {100, 300, 16, 5, 16}, {1, 300, 16, 1, 16},
      {300, 1, 16, 16, 1},      {33, 33, 65, 33, 33},  {33, 33, 66, 66, 66},
  };
  for (const Case& c : cases) {
    const ThumbnailSize t = ThumbnailSizeFor(c.w, c.h, c.size);
    EXPECT_EQ(t.width, c.tw) << c.w << "x" << c.h << " at " << c.size;
    EXPECT_EQ(t.height, c.th) << c.w << "x" << c.h << " at " << c.size;
  }
}

// Int fields make failed comparisons print numbers rather than raw byte characters.
struct Px {
  int b, g, r, a;
  friend bool operator==(const Px&, const Px&) = default;
};
std::ostream& operator<<(std::ostream& os, const Px& p) {
  return os << "(" << p.b << "," << p.g << "," << p.r << "," << p.a << ")";
}
// Reads four bytes per pixel in B, G, R, A order, so it suits only 32-bit bitmaps.
Px px(const Bitmap& bm, int x, int y) {
  const std::uint8_t* p = bm.scanLine(y) + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

// Icons of one row, from B,G,R(,A) pixels and mask values (255 = AND bit 1).
Icon rowIcon(PixelFormat format, const std::vector<Px>& pixels, const std::vector<int>& mask) {
  const int w = int(pixels.size());
  // The mask is an 8-bit bitmap with one byte per pixel, 255 for a set AND bit.
  Bitmap colour(w, 1, format), m(w, 1, PixelFormat::Pf8);
  // The colour bitmap has three bytes per pixel for Pf24 and four for Pf32; alpha is written only
  // in the latter.
  const int bpp = format == PixelFormat::Pf32 ? 4 : 3;
  for (int x = 0; x < w; ++x) {
    std::uint8_t* p = colour.scanLine(0) + bpp * x;
    p[0] = std::uint8_t(pixels[x].b);
    p[1] = std::uint8_t(pixels[x].g);
    p[2] = std::uint8_t(pixels[x].r);
    if (bpp == 4) p[3] = std::uint8_t(pixels[x].a);
    m.scanLine(0)[x] = std::uint8_t(mask[x]);
  }
  // Dereferences the result of Icon::create, so the test relies on creation succeeding for these
  // inputs.
  return *Icon::create(colour, m);
}

TEST(ThumbnailPicture, DrawingRuleGivesTheTransparency) {
  // Without alpha: mask and colour decide; an inverting pixel shows what it makes of white.
  const Bitmap plain = IconPicture(rowIcon(
      PixelFormat::Pf24, {{10, 20, 30, 0}, {0, 0, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}},
      {0, 255, 255, 0}));
  // Mask 0 draws the colour opaque.
  EXPECT_EQ(px(plain, 0, 0), (Px{10, 20, 30, 255}));
  // Mask 255 over black is transparent, and the result's colour bytes are zero as well.
  EXPECT_EQ(px(plain, 1, 0), (Px{0, 0, 0, 0}));
  // Mask 255 with a non-black colour inverts what lies beneath: white XOR (255, 0, 0) gives (0,
  // 255, 255), drawn opaque.
  EXPECT_EQ(px(plain, 2, 0), (Px{0, 255, 255, 255}));
  EXPECT_EQ(px(plain, 3, 0), (Px{255, 255, 255, 255}));

  // With alpha: the colour image's own alpha, the mask plays no part.
  const Bitmap alpha = IconPicture(rowIcon(
      PixelFormat::Pf32, {{10, 20, 30, 200}, {40, 50, 60, 0}, {1, 2, 3, 255}}, {255, 0, 0}));
  EXPECT_EQ(px(alpha, 0, 0), (Px{10, 20, 30, 200}));
  // Where alpha is 0 the colour bytes come out as 0 too, even though the source pixel had a
  // colour.
  EXPECT_EQ(px(alpha, 1, 0), (Px{0, 0, 0, 0}));
  EXPECT_EQ(px(alpha, 2, 0), (Px{1, 2, 3, 255}));

  // 32 bits whose alpha is 0 everywhere: drawn by the mask.
  const Bitmap zero =
      IconPicture(rowIcon(PixelFormat::Pf32, {{10, 20, 30, 0}, {0, 0, 0, 0}}, {0, 255}));
  EXPECT_EQ(px(zero, 0, 0), (Px{10, 20, 30, 255}));
  EXPECT_EQ(px(zero, 1, 0), (Px{0, 0, 0, 0}));

  // Monochrome: AND rows on top, XOR rows below; white, black, transparent, inverting.
  Bitmap mono(4, 2, PixelFormat::Pf8);
  const std::uint8_t andRow[] = {0, 0, 255, 255}, xorRow[] = {255, 0, 0, 255};
  for (int x = 0; x < 4; ++x) {
    mono.scanLine(0)[x] = andRow[x];
    mono.scanLine(1)[x] = xorRow[x];
  }
  const Bitmap m = IconPicture(*Icon::create(Bitmap(), mono));
  // AND 0 with XOR 1 gives white, AND 0 with XOR 0 black, AND 1 with XOR 0 transparent. AND 1 with
  // XOR 1 inverts, and inverted white is shown as opaque black.
  EXPECT_EQ(px(m, 0, 0), (Px{255, 255, 255, 255}));
  EXPECT_EQ(px(m, 1, 0), (Px{0, 0, 0, 255}));
  EXPECT_EQ(px(m, 2, 0), (Px{0, 0, 0, 0}));
  EXPECT_EQ(px(m, 3, 0), (Px{0, 0, 0, 255}));
}

// Fills a 32-bit bitmap row by row from a flat list of w * h pixels; the list must be at least
// that long.
Bitmap picture(int w, int h, const std::vector<Px>& pixels) {
  Bitmap bm(w, h, PixelFormat::Pf32);
  for (int i = 0; i < w * h; ++i) {
    std::uint8_t* p = bm.scanLine(i / w) + 4 * (i % w);
    p[0] = std::uint8_t(pixels[std::size_t(i)].b);
    p[1] = std::uint8_t(pixels[std::size_t(i)].g);
    p[2] = std::uint8_t(pixels[std::size_t(i)].r);
    p[3] = std::uint8_t(pixels[std::size_t(i)].a);
  }
  return bm;
}

TEST(ThumbnailPicture, ShrinkingWeighsColoursByAlpha) {
  // An opaque pixel beside transparent black keeps its colour and gets half the alpha.
  const Bitmap edge = ScaleThumbnail(
      picture(4, 1, {{0, 0, 200, 255}, {0, 0, 0, 0}, {0, 0, 200, 255}, {0, 0, 100, 255}}), 2, 1);
  // The left pair averages alpha to (255 + 0) / 2 = 127.5, rounded to 128. The colour, weighted by
  // alpha, stays 200 because the transparent pixel has weight 0.
  EXPECT_EQ(px(edge, 0, 0), (Px{0, 0, 200, 128}));
  // Two opaque pixels average plainly: (200 + 100) / 2 = 150.
  EXPECT_EQ(px(edge, 1, 0), (Px{0, 0, 150, 255}));
  // Weighted, not merely masked: alpha 64 and alpha 192 of two colours.
  const Bitmap mix = ScaleThumbnail(picture(2, 1, {{0, 0, 0, 64}, {0, 0, 255, 192}}), 1, 1);
  // Red is 255 * 192 / (64 + 192) = 191.25, so 191, and alpha is (64 + 192) / 2 = 128. The black
  // pixel pulls the colour only by its share of the alpha.
  EXPECT_EQ(px(mix, 0, 0), (Px{0, 0, 191, 128}));
  // Uneven ratios: every destination pixel of a uniform picture is that colour and alpha.
  const std::array<int, 4> ratios[] = {
      {3, 3, 2, 2}, {7, 5, 3, 2}, {256, 256, 100, 100}, {5, 1, 4, 1}};
  // These ratios spread source pixels unevenly over destination pixels, including 5x1 to 4x1,
  // where only one direction shrinks. A uniform input must still come out uniform, with no
  // rounding drift.
  for (auto [sw, sh, dw, dh] : ratios) {
    const Bitmap out = ScaleThumbnail(
        picture(sw, sh, std::vector<Px>(std::size_t(sw * sh), {40, 80, 120, 100})), dw, dh);
    ASSERT_EQ(out.width(), dw);
    ASSERT_EQ(out.height(), dh);
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x)
        EXPECT_EQ(px(out, x, y), (Px{40, 80, 120, 100})) << sw << "->" << dw;
  }
}

TEST(ThumbnailPicture, DoublingRepeatsPixels) {
  // Enlarging to exactly twice the size copies each source pixel into a 2x2 block without blending
  // neighbours.
  const Bitmap out = ScaleThumbnail(picture(2, 1, {{1, 2, 3, 4}, {5, 6, 7, 8}}), 4, 2);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(px(out, 0, y), (Px{1, 2, 3, 4}));
    EXPECT_EQ(px(out, 1, y), (Px{1, 2, 3, 4}));
    EXPECT_EQ(px(out, 2, y), (Px{5, 6, 7, 8}));
    EXPECT_EQ(px(out, 3, y), (Px{5, 6, 7, 8}));
  }
}

// What the thumbnail of `block` at `size` must be.
Bitmap expectedFrom(const Bytes& block, int size) {
  const Bitmap pic = IconPicture(*decodeIconImage(block));
  const ThumbnailSize t = ThumbnailSizeFor(pic.width(), pic.height(), size);
  return ScaleThumbnail(pic, t.width, t.height);
}

const Bytes k16 = bmpBlock(16, 16, 4), k32 = bmpBlock(32, 32, 32), k48 = bmpBlock(48, 48, 8);
const Bytes kRed = bmpBlock(32, 32, 24), kBlue = bmpBlock(16, 16, 24);

// After truncation the header still measures as size x size at 32 bits, so the ranking can pick
// this block while decoding it then fails.
Bytes undecodable(int size) {
  Bytes b = bmpBlock(size, size, 32);
  b.resize(100);  // the header promises rows that are not there
  return b;
}

TEST(Thumbnail, IconFilesCursorsAndAnimatedCursors) {
  const Bytes ico = icoFile({k16, k32, k48});
  // At 32 the exact 32-pixel image wins. At 24 the smallest image not below the size wins, again
  // the 32. At 200 none is large enough, so the largest, 48, wins.
  EXPECT_EQ(MakeThumbnail(ico, 32).picture, expectedFrom(k32, 32));
  EXPECT_EQ(MakeThumbnail(ico, 24).picture, expectedFrom(k32, 24));
  EXPECT_EQ(MakeThumbnail(ico, 200).picture, expectedFrom(k48, 200));
  EXPECT_EQ(MakeThumbnail(icoFile({k16, k32, k48}, IconFileType::Cursor), 16).picture,
            expectedFrom(k16, 16))
      << "cursor";
  // The best image cannot be read: the next best is shown.
  EXPECT_EQ(MakeThumbnail(icoFile({k16, undecodable(32), k48}), 32).picture, expectedFrom(k48, 32));

  // An animated cursor shows the frame of its first step.
  const Bytes frames[] = {icoFile({k16}, IconFileType::Cursor),
                          icoFile({k32}, IconFileType::Cursor),
                          icoFile({k48}, IconFileType::Cursor)};
  // The sequence chunk puts frame 1 first, so the first step shows the 32-pixel cursor although
  // frame 0 is listed first.
  const Bytes ani = test::riffAcon(
      {test::anihChunk(3, 3, 5, 3), test::chunk("seq ", test::u32s({1, 0, 2})),
       test::listChunk("fram", {test::chunk("icon", frames[0]), test::chunk("icon", frames[1]),
                                test::chunk("icon", frames[2])})});
  EXPECT_EQ(MakeThumbnail(ani, 48).picture, expectedFrom(k32, 48));
  // Here the first listed frame is the 48-pixel cursor, and that is the frame shown.
  EXPECT_EQ(MakeThumbnail(aniFile({frames[2], frames[0]}), 48).picture, expectedFrom(k48, 48));
}

// Type 3 resources here hold icon images, and type 14 resources hold groups that name images by
// id. The first group (id 0) lists images 5 and 6, so at 32 the 16x16x24 image 5, kBlue, is chosen
// over the larger images outside the group.
TEST(Thumbnail, ModulesShowTheirFirstGroup) {
  const std::vector<test::TestResource> resources = {
      {3, 1, kRed},
      {3, 2, k48},
      {3, 5, kBlue},
      {3, 6, k16},
      {14, 0, groupData({{16, 16, 24, 5}, {16, 16, 4, 6}}), u"MAINICON"},
      {14, 1, groupData({{32, 32, 24, 1}, {48, 48, 8, 2}})},
  };
  EXPECT_EQ(MakeThumbnail(moduleWith(resources), 32).picture, expectedFrom(kBlue, 32));

  // A first group that is no group directory, or names no image the module has, is passed over.
  std::vector<test::TestResource> broken = resources;
  // With a second argument of 2 the data is not accepted as a group directory. The next group,
  // naming images 1 and 2, is used instead, and at 32 its 32x32 image kRed wins.
  broken[4].data = groupData({{16, 16, 24, 5}}, 2);
  EXPECT_EQ(MakeThumbnail(moduleWith(broken), 32).picture, expectedFrom(kRed, 32));
  // Id 77 matches no image, so again the second group is used, and at 48 its 48x48 image wins.
  broken[4].data = groupData({{16, 16, 24, 77}});
  EXPECT_EQ(MakeThumbnail(moduleWith(broken), 48).picture, expectedFrom(k48, 48));

  // Without groups every icon image is offered.
  EXPECT_EQ(MakeThumbnail(moduleWith({{3, 1, k16}, {3, 2, k48}, {3, 3, k32}}), 40).picture,
            expectedFrom(k48, 40));
}

// Each case must yield an empty picture with its error; aniError stays None except where the
// animated cursor itself has no frames.
TEST(Thumbnail, FilesWithoutAnIcon) {
  struct Case {
    const char* name;
    Bytes bytes;
    ThumbnailError error;
    AniError aniError = AniError::None;
  };
  // Two hundred undecodable images, so every candidate in the ranking fails to decode.
  std::vector<Bytes> many(200, undecodable(48));
  const std::vector<Case> cases = {
      {"empty file", {}, ThumbnailError::NotRecognised},
      {"text", Bytes(300, 'x'), ThumbnailError::NotRecognised},
      {"icon file without images", Bytes{0, 0, 1, 0, 0, 0}, ThumbnailError::NoIcon},
      {"icon file whose entries lie beyond its end",
       [] {
         Bytes b = icoFile({k16});
         // Replaces the first entry's data offset (entries of 16 bytes after the 6-byte header,
         // offset at +12) with a value far past the end of the file.
         putU32(&b[6 + 12], 0xFFFFFF00u);
         return b;
       }(),
       ThumbnailError::NoIcon},
      {"icon file of images that cannot be read", icoFile(many), ThumbnailError::Unreadable},
      {"module without resources", moduleWith({}), ThumbnailError::NoIcon},
      {"module whose groups name no image", moduleWith({{14, 1, groupData({{16, 16, 4, 3}})}}),
       ThumbnailError::NoIcon},
      {"module whose only image cannot be read", moduleWith({{3, 1, undecodable(32)}}),
       ThumbnailError::Unreadable},
      {"animated cursor without frames", test::riffAcon({test::anihChunk(1, 1, 1)}),
       ThumbnailError::BadAnimation, AniError::NoFrames},
      {"animated cursor whose frame is no icon file", aniFile({Bytes(64, 7)}),
       ThumbnailError::NoIcon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ThumbnailResult r = MakeThumbnail(c.bytes, 48);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.aniError, c.aniError);
    EXPECT_TRUE(r.picture.empty());
  }
}

}  // namespace
}  // namespace quorlen
