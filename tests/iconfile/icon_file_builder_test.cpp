/*
 * Builds cursor and icon files with IconFileBuilder, then reads the bytes back through ByteReader,
 * ScanIconDirectory and loadIconBytes and, where icotool is installed, through its listing. The
 * checks rely on the file layout: a 6-byte header whose words at 2 and 4 hold the type and the
 * image count, then one 16-byte entry per image. Entry k therefore starts at 6 + 16k, and the
 * first image starts at 6 + 16 * count.
 */
#include "iconfile/icon_file_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "iconfile/splitter.h"
#include "platform/icon_loader.h"
#include "platform/png_codec.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using test::Bytes;

// A square icon: 24-bit white where x <= y and 0 elsewhere, with the 8-bit mask 0 on exactly those
// pixels and 255 on the rest.
Icon arrowIcon(int side) {
  Bitmap colour(side, side, PixelFormat::Pf24);
  Bitmap mask(side, side, PixelFormat::Pf8);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      colour.setPixel(x, y, x <= y ? rgb(255, 255, 255) : 0);
      mask.scanLine(y)[x] = x <= y ? 0 : 255;
    }
  return *Icon::create(colour, mask);
}

std::string icotoolList(const std::string& path) {
  FILE* p = popen(("icotool -l '" + path + "' 2>&1").c_str(), "r");
  if (!p) return {};
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  // A nonzero exit puts "failed: " before the output, so the searches below fail and print what
  // icotool said; if popen fails the result is an empty string.
  return pclose(p) == 0 ? out : "failed: " + out;
}

// A cursor of two images keeps each hot spot in its entry, its header says type 2, and a peer and
// our own readers take it as such.
TEST(IconFileBuilder, CursorsCarryTheirHotSpots) {
  IconFileBuilder cursor(IconFileType::Cursor);
  const Icon big = arrowIcon(32), small = arrowIcon(16);
  ASSERT_TRUE(cursor.addCursor(big, 4, Point{3, 5}));
  ASSERT_TRUE(cursor.addCursor(small, 1, Point{15, 0}));
  // A depth of 7 is refused, and the file still holds two images, as the count check below shows.
  EXPECT_FALSE(cursor.addCursor(small, 7, Point{0, 0}));
  const Bytes file = cursor.bytes();
  ASSERT_FALSE(file.empty());
  const ByteReader r(file);
  EXPECT_EQ(*r.u16(2), 2);
  EXPECT_EQ(*r.u16(4), 2);
  // In a cursor entry the planes and bit-count fields carry the hot spot's x and y; the colour
  // count is 16 for depth 4 and 2 for depth 1.
  EXPECT_EQ(entryFieldsOf(*r.slice(6, 16)), (IconEntryFields{32, 32, 16, 0, 3, 5}));
  EXPECT_EQ(entryFieldsOf(*r.slice(22, 16)), (IconEntryFields{16, 16, 2, 0, 15, 0}));
  const auto refs = ScanIconDirectory(file);
  ASSERT_EQ(refs.size(), 2u);
  // Two entries end at 6 + 2 * 16 = 38, and the images follow back to back in entry order.
  EXPECT_EQ(refs[0].offset, 38u);
  EXPECT_EQ(refs[1].offset, 38u + refs[0].size);
  const auto shown = loadIconBytes(file);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width(), 32);

  // The in-process checks above always run; only the icotool comparison is skipped.
  if (std::system("command -v icotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "icotool missing";
  test::TempFolder dir;
  test::writeBytes(dir / "arrow.cur", file);
  const std::string listed = icotoolList(dir / "arrow.cur");
  EXPECT_NE(listed.find("--cursor --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16 "
                        "--hotspot-x=3 --hotspot-y=5"),
            std::string::npos)
      << listed;
  EXPECT_NE(listed.find("--cursor --index=2 --width=16 --height=16 --bit-depth=1 --palette-size=2 "
                        "--hotspot-x=15 --hotspot-y=0"),
            std::string::npos)
      << listed;
}

// Images in DIB and PNG form side by side, and blocks handed over or borrowed, in entry order.
TEST(IconFileBuilder, MixesFormsAndKeepsTheOrderOfEntries) {
  const Bytes borrowed = test::bmpBlock(20, 20, 8);
  IconFileBuilder icon;
  const Icon dib = arrowIcon(48);
  ASSERT_TRUE(icon.addIcon(dib, 32));
  ASSERT_TRUE(icon.addPng(arrowIcon(256), 32));
  icon.add(EntryFromImageBlock(borrowed), borrowed);
  icon.add(IconEntryFields{1, 2, 3, 4, 5, 6}, Bytes{9, 8, 7});
  EXPECT_EQ(icon.count(), 4u);
  EXPECT_EQ(icon.limit(), IconFileLimit::None);
  const Bytes file = icon.bytes();
  const ByteReader r(file);
  EXPECT_EQ(*r.u16(2), 1);
  // This DIB entry has planes 0 and bit count 32; the PNG entry holds 0 x 0, which stands for 256;
  // the borrowed block's values come from its own header.
  EXPECT_EQ(entryFieldsOf(*r.slice(6, 16)), (IconEntryFields{48, 48, 0, 0, 0, 32}));
  EXPECT_EQ(entryFieldsOf(*r.slice(22, 16)), (IconEntryFields{0, 0, 0, 0, 1, 32}));
  EXPECT_EQ(entryFieldsOf(*r.slice(38, 16)), (IconEntryFields{20, 20, 0, 0, 1, 8}));
  const auto refs = ScanIconDirectory(file);
  ASSERT_EQ(refs.size(), 4u);
  EXPECT_TRUE(isPngSignature(*r.slice(refs[1].offset, refs[1].size)));
  EXPECT_EQ(Bytes(file.begin() + std::ptrdiff_t(refs[2].offset),
                  file.begin() + std::ptrdiff_t(refs[2].offset + refs[2].size)),
            borrowed);
  // The last block ends exactly at the end of the file.
  EXPECT_EQ(refs[3].offset + refs[3].size, file.size());

  // A count past the directory's 16-bit field is refused whole.
  IconFileBuilder many;
  // One entry more than kMaxIconDirectoryEntries sets TooManyImages, and bytes() then returns
  // nothing at all rather than a cut directory.
  for (std::size_t k = 0; k <= kMaxIconDirectoryEntries; ++k) many.add(IconEntryFields{}, Bytes{});
  EXPECT_EQ(many.limit(), IconFileLimit::TooManyImages);
  EXPECT_TRUE(many.bytes().empty());
}

}  // namespace
}  // namespace quorlen
