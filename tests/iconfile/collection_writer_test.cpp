#include "iconfile/collection_writer.h"

#include <gtest/gtest.h>

#include "iconfile/splitter.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using test::bmpBlock;
using test::Bytes;
using test::icoFile;
using test::readBytes;
using test::writeBytes;

TEST(CollectionWriter, ThreeSingleImageFilesMakeThe12206ByteFile) {
  test::TempFolder dir;
  std::vector<Bytes> blocks = {bmpBlock(16, 16, 4), bmpBlock(32, 32, 8), bmpBlock(48, 48, 32)};
  std::vector<std::string> files;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    files.push_back(dir / ("ic" + std::to_string(i) + "_0.ico"));
    writeBytes(files.back(), SingleIconFileBytes(blocks[i]));
  }
  CollectionResult r = WriteIconCollection(files, dir / "all.ico");
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.failedPath.empty());

  Bytes out = readBytes(dir / "all.ico");
  ASSERT_EQ(out.size(), 12206u);
  ByteReader reader(out);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes{0, 0, 1, 0, 3, 0}));
  const std::uint32_t offsets[] = {54, 350, 2566};
  for (std::size_t k = 0; k < 3; ++k) {
    Bytes single = readBytes(files[k]);
    // Entry copied except the offset; block copied byte for byte.
    EXPECT_TRUE(std::equal(single.begin() + 6, single.begin() + 18, out.begin() + 6 + 16 * k)) << k;
    EXPECT_EQ(*reader.u32(6 + 16 * k + 12), offsets[k]);
    EXPECT_TRUE(std::equal(blocks[k].begin(), blocks[k].end(), out.begin() + offsets[k])) << k;
  }
}

TEST(CollectionWriter, OneImageIsIdenticalToItsFile) {
  test::TempFolder dir;
  writeBytes(dir / "one.ico", SingleIconFileBytes(bmpBlock(32, 32, 8)));
  ASSERT_TRUE(WriteIconCollection({dir / "one.ico"}, dir / "copy.ico").ok);
  EXPECT_EQ(readBytes(dir / "copy.ico"), readBytes(dir / "one.ico"));
}

TEST(CollectionWriter, MultiImageFilesAddEveryImageInOrder) {
  test::TempFolder dir;
  Bytes a = bmpBlock(16, 16, 4), b = bmpBlock(32, 32, 8), c = bmpBlock(16, 16, 1);
  writeBytes(dir / "ab.ico", icoFile({a, b}));
  writeBytes(dir / "c.ico", icoFile({c}));
  ASSERT_TRUE(WriteIconCollection({dir / "c.ico", dir / "ab.ico"}, dir / "cab.ico").ok);
  EXPECT_EQ(readBytes(dir / "cab.ico"), icoFile({c, a, b}));
}

// A cursor's images join an icon file with icon entries: planes and bit count of the image in
// place of the hot spot, width, height and colour count as the cursor gives them.
// Cursor images joined with an icon get icon entries; cursor files joined alone make a cursor
// file that keeps their hot spots.
TEST(CollectionWriter, CursorImagesGetIconEntries) {
  test::TempFolder dir;
  Bytes a = bmpBlock(32, 32, 4), b = bmpBlock(16, 16, 1), c = bmpBlock(16, 16, 8);
  const Bytes cursor = icoFile({a, b}, IconFileType::Cursor, {5, 9});
  writeBytes(dir / "c.cur", cursor);
  writeBytes(dir / "i.ico", icoFile({c}));
  ASSERT_TRUE(WriteIconCollection({dir / "c.cur", dir / "i.ico"}, dir / "c.ico").ok);
  EXPECT_EQ(readBytes(dir / "c.ico"), icoFile({a, b, c}));
  ASSERT_TRUE(WriteIconCollection({dir / "c.cur"}, dir / "joined.cur").ok);
  EXPECT_EQ(readBytes(dir / "joined.cur"), cursor);
}

// A file split by the splitter and written back gives the original file when its entries already
// carry the splitter's values (as multi.ico's do).
TEST(CollectionWriter, SplitAndJoinedBackIsTheOriginal) {
  test::TempFolder dir;
  std::vector<std::string> files, descs;
  ASSERT_EQ(ExtractIcons(QUORLEN_TEST_DATA "/multi.ico", files, descs, dir.path()).count, 5);
  ASSERT_TRUE(WriteIconCollection(files, dir / "again.ico").ok);
  EXPECT_EQ(readBytes(dir / "again.ico"), readBytes(QUORLEN_TEST_DATA "/multi.ico"));
}

TEST(CollectionWriter, FailedSaveLeavesTheOldTargetUntouched) {
  test::TempFolder dir;
  writeBytes(dir / "one.ico", SingleIconFileBytes(bmpBlock(16, 16, 4)));
  Bytes old = icoFile({bmpBlock(48, 48, 32)});
  writeBytes(dir / "target.ico", old);

  CollectionResult r = WriteIconCollection({dir / "one.ico", dir / "gone.ico"}, dir / "target.ico");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedPath, dir / "gone.ico");
  EXPECT_FALSE(r.targetFailed);
  EXPECT_EQ(readBytes(dir / "target.ico"), old);
  EXPECT_EQ(dir.count(), 2u);  // no temporary file left behind

  r = WriteIconCollection({dir / "one.ico"}, dir / "no/such/folder.ico");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.targetFailed);
  EXPECT_EQ(r.failedPath, dir / "no/such/folder.ico");
}

TEST(CollectionWriter, ListedFilesAreReadWithinTheirBounds) {
  test::TempFolder dir;
  Bytes block = bmpBlock(16, 16, 4);
  Bytes cut = SingleIconFileBytes(block);
  cut.resize(cut.size() - 100);  // the entry still claims 296 bytes
  writeBytes(dir / "cut.ico", cut);
  Bytes pastEnd = SingleIconFileBytes(block);
  putU32(&pastEnd[18], 0xFFFFFFF0u);
  writeBytes(dir / "past.ico", pastEnd);
  writeBytes(dir / "claims.ico", Bytes{0, 0, 1, 0, 0xFF, 0xFF});

  ASSERT_TRUE(
      WriteIconCollection({dir / "cut.ico", dir / "past.ico", dir / "claims.ico"}, dir / "out.ico")
          .ok);
  Bytes out = readBytes(dir / "out.ico");
  ByteReader r(out);
  EXPECT_EQ(*r.u16(4), 1);
  EXPECT_EQ(*r.u32(14), 196u);
  EXPECT_EQ(out.size(), 22u + 196u);
}

// An icon file lists at most 65535 images (a 16-bit count), so a collection is written up to that
// count and refused beyond it, the previous target kept.
TEST(CollectionWriter, RefusesMoreImagesThanAnIconFileHolds) {
  test::TempFolder dir;
  const Bytes block(8, 1);
  const std::size_t half = kMaxIconDirectoryEntries / 2;
  writeBytes(dir / "half.ico", icoFile(std::vector<Bytes>(half, block)));
  writeBytes(dir / "one.ico", icoFile({block}));
  ASSERT_EQ(2 * half + 1, kMaxIconDirectoryEntries);
  ASSERT_TRUE(
      WriteIconCollection({dir / "half.ico", dir / "one.ico", dir / "half.ico"}, dir / "full.ico")
          .ok);
  EXPECT_EQ(ScanIconDirectory(readBytes(dir / "full.ico")).size(), kMaxIconDirectoryEntries);

  writeBytes(dir / "old.ico", Bytes{1, 2, 3});
  CollectionResult r = WriteIconCollection(
      {dir / "half.ico", dir / "one.ico", dir / "half.ico", dir / "one.ico"}, dir / "old.ico");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.targetFailed);
  EXPECT_TRUE(r.tooManyImages);
  EXPECT_EQ(r.failedPath, dir / "old.ico");
  EXPECT_EQ(readBytes(dir / "old.ico"), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace quorlen
