/*
 * Checks ExtractIcons on icon and cursor files. Each image is written into its own single-image
 * icon file in the work folder, named ic<index>_<run>.ico with the first run number not yet used.
 * The file name and a description such as " 0# 16x16x4bits" are appended to the caller's lists.
 * The file also checks EntryFromImageBlock, which derives an entry's values from a bitmap or PNG
 * header, as well as ScanIconDirectory, WrapIconImage, and files whose directories lie or are cut
 * short.
 */
#include "iconfile/splitter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using test::bmpBlock;
using test::Bytes;
using test::icoFile;
using test::pngBlock;
using test::readBytes;
using test::writeBytes;

struct Split {
  int result = 0;
  SplitProblem problem = SplitProblem::None;
  std::vector<std::string> files, descs;
};

Split split(const std::string& path, const std::string& workDir) {
  Split s;
  const SplitResult r = ExtractIcons(path, s.files, s.descs, workDir);
  s.result = r.count;
  s.problem = r.problem;
  return s;
}

// The single-image file's entry as written.
struct Entry {
  int width, height, colours, reserved, planes, bits;
  std::uint32_t size, offset;
  bool operator==(const Entry&) const = default;
};
Entry entryOf(const Bytes& file) {
  ByteReader r(file);
  return {*r.u8(6), *r.u8(7), *r.u8(8), *r.u8(9), *r.u16(10), *r.u16(12), *r.u32(14), *r.u32(18)};
}

TEST(Splitter, ThreeImagesNamedDescribedAndCopiedThenNextFreeNumbers) {
  test::TempFolder dir;
  std::vector<Bytes> blocks = {bmpBlock(16, 16, 4), bmpBlock(32, 32, 8), bmpBlock(48, 48, 32)};
  ASSERT_EQ(blocks[0].size(), 296u);
  ASSERT_EQ(blocks[2].size(), 9640u);
  writeBytes(dir / "three.ico", icoFile(blocks));

  Split first = split(dir / "three.ico", dir.path());
  EXPECT_EQ(first.result, 3);
  EXPECT_EQ(first.files,
            (std::vector<std::string>{dir / "ic0_0.ico", dir / "ic1_0.ico", dir / "ic2_0.ico"}));
  const std::vector<std::string> descs = {" 0# 16x16x4bits", " 1# 32x32x8bits", " 2# 48x48x32bits"};
  EXPECT_EQ(first.descs, descs);

  // A 4-bit image lists 16 colours, while 8 and 32 bits list 0; every image starts at 22.
  const Entry expected[] = {{16, 16, 16, 0, 1, 4, 296, 22},
                            {32, 32, 0, 0, 1, 8, 2216, 22},
                            {48, 48, 0, 0, 1, 32, 9640, 22}};
  for (int i = 0; i < 3; ++i) {
    Bytes f = readBytes(first.files[i]);
    ASSERT_EQ(f.size(), 22 + blocks[i].size());
    // Reserved 0, type 1, one image.
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 6), (Bytes{0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(entryOf(f), expected[i]) << i;
    EXPECT_EQ(Bytes(f.begin() + 22, f.end()), blocks[i]) << i;
  }

  // Running again in the same folder takes run number 1, since the _0 names already exist; the
  // descriptions stay the same.
  Split second = split(dir / "three.ico", dir.path());
  EXPECT_EQ(second.files,
            (std::vector<std::string>{dir / "ic0_1.ico", dir / "ic1_1.ico", dir / "ic2_1.ico"}));
  EXPECT_EQ(second.descs, descs);
}

TEST(Splitter, EntryValuesFromTheImageBlock) {
  // Builds a bare 40-byte header: width at 4, height at 8 (twice the image's, counting the mask),
  // planes at 12 and bits at 14.
  auto withHeader = [](std::int32_t w, std::int32_t h2, std::uint16_t planes, std::uint16_t bits) {
    Bytes b(40);
    putU32(&b[4], std::uint32_t(w));
    putU32(&b[8], std::uint32_t(h2));
    putU16(&b[12], planes);
    putU16(&b[14], bits);
    return b;
  };
  struct Case {
    const char* name;
    Bytes block;
    IconEntryFields want;  // width, height, colour count, reserved, planes, bits
  } cases[] = {
      {"256x256 bitmap is 0x0", withHeader(256, 512, 1, 32), {0, 0, 0, 0, 1, 32}},
      {"1 bit has 2 colours", withHeader(32, 64, 1, 1), {32, 32, 2, 0, 1, 1}},
      {"bit count 0 gives colour count 1", withHeader(16, 32, 1, 0), {16, 16, 1, 0, 1, 0}},
      {"bit count 3", withHeader(16, 32, 1, 3), {16, 16, 8, 0, 1, 3}},
      {"bit count 65535 does not shift past 31",
       withHeader(16, 32, 1, 65535),
       {16, 16, 0, 0, 1, 65535}},
      {"bit count 32 gives 0 colours", withHeader(16, 32, 2, 32), {16, 16, 0, 0, 2, 32}},
      {"odd negative height truncates toward zero",
       withHeader(16, -65, 1, 8),
       {16, 224, 0, 0, 1, 8}},
      {"4-byte block reads as zeros", Bytes{1, 2, 3, 4}, {0, 0, 1, 0, 0, 0}},
      {"PNG 256x256 RGBA", pngBlock(256, 256), {0, 0, 0, 0, 1, 32}},
      {"PNG 48x48 palette", pngBlock(48, 48, 8, 3), {48, 48, 0, 0, 1, 8}},
      {"PNG 32x32 grey 4 bits", pngBlock(32, 32, 4, 0), {32, 32, 16, 0, 1, 4}},
      {"PNG with a bad IHDR is read as a bitmap header",
       pngBlock(16, 16, 3, 6),
       {13, 0, 0, 0, 0x4849, 21060}},
  };
  // Below 8 bits the colour count is 1 << bits, so 0 gives 1 and 3 gives 8; from 8 bits up, 65535
  // included, it is 0. A height of -65 halves to -32, truncated toward zero, and is stored as the
  // byte 224. A PNG whose depth does not fit its colour type is read as a bitmap header instead.
  for (const auto& c : cases) {
    const IconEntryFields e = EntryFromImageBlock(c.block);
    EXPECT_EQ(std::tie(e.width, e.height, e.colorCount, e.reserved, e.planes, e.bitCount),
              std::tie(c.want.width, c.want.height, c.want.colorCount, c.want.reserved,
                       c.want.planes, c.want.bitCount))
        << c.name;
  }
}

TEST(Splitter, PngImageIsCopiedUnchangedAndDescribedFromItsHeader) {
  test::TempFolder dir;
  Bytes png = pngBlock(256, 256);
  writeBytes(dir / "big.ico", icoFile({bmpBlock(256, 256, 32), png}));
  Split s = split(dir / "big.ico", dir.path());
  // The entries hold width and height bytes 0; the descriptions show 256.
  EXPECT_EQ(s.descs, (std::vector<std::string>{" 0# 256x256x32bits", " 1# 256x256x32bits"}));
  Bytes f = readBytes(s.files.at(1));
  EXPECT_EQ(Bytes(f.begin() + 22, f.end()), png);
  // The entry comes from the PNG's header: 0 x 0 for 256, and 32 bits.
  EXPECT_EQ(entryOf(f), (Entry{0, 0, 0, 0, 1, 32, std::uint32_t(png.size()), 22}));
}

TEST(Splitter, DispatchByExtensionAndCursorFiles) {
  test::TempFolder dir;
  Bytes ico = icoFile({bmpBlock(16, 16, 4)});
  struct Case {
    const char* name;
    int files;
    SplitProblem problem;
  } cases[] = {
      {"UPPER.ICO", 1, SplitProblem::None},
      {"plain.ico.bak", 0, SplitProblem::NoModuleHeaders},
      {"noext", 0, SplitProblem::NoModuleHeaders},
  };
  // The extension is matched regardless of case; any other name goes down the module path, where
  // icon bytes have no PE signature.
  for (const auto& c : cases) {
    writeBytes(dir / c.name, ico);
    Split s = split(dir / c.name, dir.path());
    EXPECT_EQ(s.result, c.files) << c.name;
    EXPECT_EQ(s.problem, c.problem) << c.name;
  }

  // A cursor file (any letter case) goes through the icon-file branch and comes out as an icon
  // file.
  Bytes block = bmpBlock(32, 32, 8);
  writeBytes(dir / "arrow.CUR", icoFile({block}, IconFileType::Cursor));
  std::vector<std::string> files, descs;
  EXPECT_EQ(ExtractIcons(dir / "arrow.CUR", files, descs, dir.path()).count, 1);
  Bytes f = readBytes(files.at(0));
  // The output is written back as an icon file, type 1 with one image.
  EXPECT_EQ(Bytes(f.begin(), f.begin() + 6), (Bytes{0, 0, 1, 0, 1, 0}));
  EXPECT_EQ(entryOf(f), (Entry{32, 32, 0, 0, 1, 8, 2216, 22}));  // the hot spot is gone
  EXPECT_EQ(descs, std::vector<std::string>{" 0# 32x32x8bits"});
}

TEST(Splitter, FileThatCannotBeOpenedLeavesTheListsAlone) {
  test::TempFolder dir;
  std::vector<std::string> files = {"kept"}, descs = {" kept"};
  const SplitResult r = ExtractIcons(dir / "missing.ico", files, descs, dir.path());
  // A file that cannot be opened gives -1 and leaves both lists as they were.
  EXPECT_EQ(r.count, -1);
  EXPECT_EQ(r.problem, SplitProblem::IconFileUnreadable);
  EXPECT_EQ(files, std::vector<std::string>{"kept"});
  EXPECT_EQ(descs, std::vector<std::string>{" kept"});
}

TEST(Splitter, AppendsToListsThatAlreadyHoldItems) {
  test::TempFolder dir;
  writeBytes(dir / "one.ico", icoFile({bmpBlock(16, 16, 4)}));
  std::vector<std::string> files = {"a", "b"}, descs = {"Aa", "Ab"};
  // The count returned is the lists' new length, 3. The file name still starts from index 0, while
  // the description's number is the image's position in the list, 2.
  EXPECT_EQ(ExtractIcons(dir / "one.ico", files, descs, dir.path()).count, 3);
  EXPECT_EQ(files.back(), dir / "ic0_0.ico");
  EXPECT_EQ(descs.back(), " 2# 16x16x4bits");
}

// Bad icon files: each ends with a bounded result and never reads past the file.
TEST(Splitter, CraftedBadIconFiles) {
  Bytes good = bmpBlock(16, 16, 4);
  // Overwrites the first entry's size and offset in a two-image file, whose blocks lie at 38 and
  // 334 in 630 bytes.
  auto withEntry = [&](std::uint32_t size, std::uint32_t offset) {
    Bytes f = icoFile({good, good});
    putU32(&f[6 + 8], size);
    putU32(&f[6 + 12], offset);
    return f;
  };
  Bytes claims65535 = {0, 0, 1, 0, 0xFF, 0xFF};
  Bytes truncatedDirectory = icoFile({good, good, good});
  truncatedDirectory.resize(6 + 16 + 8);
  Bytes fiveBytes = {0, 0, 1, 0, 1};
  Bytes total = icoFile({good, good});
  struct Case {
    const char* name;
    Bytes file;
    int result;
    std::vector<std::uint32_t> blockSizes;  // of the files written, in order
    std::vector<std::string> names;
  } cases[] = {
      {"6-byte file claiming 65535 images", claims65535, 0, {}, {}},
      {"5-byte file", fiveBytes, 0, {}, {}},
      {"no images", Bytes{0, 0, 1, 0, 0, 0}, 0, {}, {}},
      {"directory cut inside its second entry", truncatedDirectory, 0, {}, {}},
      {"size 0xFFFFFFFF copies what the file holds",
       withEntry(0xFFFFFFFFu, 38),
       2,
       {std::uint32_t(total.size() - 38), 296},
       {"ic0_0.ico", "ic1_0.ico"}},
      {"offset past the end is skipped",
       withEntry(296, std::uint32_t(total.size() + 1)),
       1,
       {296},
       {"ic1_0.ico"}},
      {"offset 0xFFFFFFFF is skipped", withEntry(16, 0xFFFFFFFFu), 1, {296}, {"ic1_0.ico"}},
      {"block of 4 bytes", withEntry(4, 38), 2, {4, 296}, {"ic0_0.ico", "ic1_0.ico"}},
      {"block starting at the very end",
       withEntry(296, std::uint32_t(total.size())),
       2,
       {0, 296},
       {"ic0_0.ico", "ic1_0.ico"}},
  };
  // A count the file cannot hold, or a cut directory, gives no images at all. A size past the end
  // is clipped to 630 - 38 = 592 bytes. An offset past the end skips that image but keeps the next
  // one's name, ic1_0. An offset exactly at the end writes an empty block.
  for (const auto& c : cases) {
    test::TempFolder dir;
    writeBytes(dir / "bad.ico", c.file);
    Split s = split(dir / "bad.ico", dir.path());
    EXPECT_EQ(s.result, c.result) << c.name;
    std::vector<std::uint32_t> sizes;
    std::vector<std::string> names;
    for (const auto& f : s.files) {
      Bytes bytes = readBytes(f);
      sizes.push_back(entryOf(bytes).size);
      // Each file is its 22-byte header plus exactly as many bytes as its entry claims.
      EXPECT_EQ(bytes.size(), 22 + entryOf(bytes).size) << c.name;
      names.push_back(f.substr(dir.path().size()));
    }
    EXPECT_EQ(sizes, c.blockSizes) << c.name;
    EXPECT_EQ(names, c.names) << c.name;
  }
}

// The image count is an unsigned 16-bit number and every entry it announces is taken.
TEST(Splitter, DirectoryTableTakesAll65535Entries) {
  std::vector<Bytes> blocks(65535, Bytes(8, 1));
  const auto refs = ScanIconDirectory(icoFile(blocks));
  ASSERT_EQ(refs.size(), 65535u);
  // Indices count from 0, so the last of 65535 is 65534.
  EXPECT_EQ(refs.back().index, 65534u);
}

// A directory whose entries all claim one large block: the split copies the block only as often
// as a few times the file's size allows, instead of once per entry.
TEST(Splitter, EntriesSharingOneBlockCopyABoundedAmount) {
  test::TempFolder dir;
  const std::uint32_t blockSize = 2u << 20;
  // 1000 entries all claim the same 2 MiB block at offset 6 + 16 * 1000 = 16006, in a file of
  // 2113158 bytes.
  Bytes f(6 + 16 * 1000 + blockSize, 0x5A);
  putU16(&f[0], 0);
  putU16(&f[2], 1);
  putU16(&f[4], 1000);
  for (std::size_t i = 0; i < 1000; ++i) {
    std::uint8_t* e = &f[6 + 16 * i];
    std::fill(e, e + 8, std::uint8_t(0));
    putU32(e + 8, blockSize);
    putU32(e + 12, 6 + 16 * 1000);
  }
  writeBytes(dir / "shared.ico", f);
  Split s = split(dir / "shared.ico", dir.path());
  std::uint64_t written = 0;
  for (const auto& file : s.files) written += std::filesystem::file_size(file);
  EXPECT_GT(s.files.size(), 0u);
  // The bound allows about four times the file's size, plus 1 MiB and each file's 22-byte header,
  // and fewer than 10 files; one copy per entry would be about 2 GiB.
  EXPECT_LE(written, 4 * f.size() + (1u << 20) + 22 * s.files.size());
  EXPECT_LT(s.files.size(), 10u);
}

TEST(Splitter, UnwritableWorkingFolderGivesNoItems) {
  test::TempFolder dir;
  writeBytes(dir / "one.ico", icoFile({bmpBlock(16, 16, 4)}));
  // A work folder that does not exist gives no images and no descriptions.
  Split s = split(dir / "one.ico", dir / "gone/");
  EXPECT_EQ(s.result, 0);
  EXPECT_TRUE(s.descs.empty());
}

TEST(Splitter, WrapIconImageFromAFile) {
  test::TempFolder dir;
  Bytes block = bmpBlock(32, 32, 8);
  Bytes source(100 + block.size(), 0xEE);
  std::copy(block.begin(), block.end(), source.begin() + 100);
  writeBytes(dir / "src.bin", source);
  writeBytes(dir / "out.ico", Bytes(5000, 1));  // replaced completely

  // Wraps the block at offset 100 of src.bin into out.ico, replacing the 5000-byte file, and
  // returns the entry's values.
  auto w = WrapIconImage(100, block.size(), dir / "out.ico", dir / "src.bin");
  ASSERT_TRUE(w);
  EXPECT_EQ(std::tie(w->width, w->height, w->bitCount), std::make_tuple(32, 32, 8));
  EXPECT_EQ(readBytes(dir / "out.ico").size(), 22 + block.size());

  // An offset past the source's end, or a missing source, gives nothing and creates no output
  // file.
  EXPECT_FALSE(WrapIconImage(source.size() + 1, 10, dir / "x.ico", dir / "src.bin"));
  EXPECT_FALSE(WrapIconImage(0, 10, dir / "y.ico", dir / "missing.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.ico"));
  EXPECT_FALSE(std::filesystem::exists(dir / "y.ico"));
}

}  // namespace
}  // namespace quorlen
