/*
 * Checks how icon images are taken out of PE modules: ExtractIcons on a module path,
 * IconResourceScanner's scan, check and second lookup, CheckIconImage and FindExecutableIcons.
 * makePe writes PE32 or PE32+ modules byte by byte. Their resource tree runs from type 3 to id,
 * then language, then data entry, and makePe records the file offsets that the crafted cases
 * overwrite. splitFile runs ExtractIcons and strips the 22-byte header from each single-image
 * file, so the blocks can be compared with the data put in.
 */
#include "iconfile/pe_resources.h"

#include <gtest/gtest.h>

#include "iconfile/splitter.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using test::bmpBlock;
using test::Bytes;
using test::pngBlock;
using test::readBytes;
using test::writeBytes;

// One RT_ICON resource of a module built in a test: its id and, per language, its data. With
// `elsewhere` the first language's data lie in a section of their own instead of .rsrc.
struct PeIcon {
  std::uint32_t id;
  std::vector<Bytes> languages;
  bool elsewhere = false;
};

// A module built from bytes, with the positions the crafted-file cases change.
struct Pe {
  Bytes bytes;
  // File offsets of the PE signature, the .rsrc section header, the .rsrc data, the icon id
  // directory and the first data entry.
  std::uint64_t peHeader = 0, rsrcHeader = 0, rsrcRaw = 0, iconDir = 0, firstData = 0;
};

// Virtual addresses of .rsrc and .other, and file offsets of .text and .rsrc; the address of
// .other lies far past that of .rsrc.
constexpr std::uint32_t kRsrcVa = 0x2000, kOtherVa = 0x40000;
constexpr std::uint32_t kHeadersEnd = 0x400, kRsrcRaw = 0x600;

// Rounds v up to a multiple of a: align(0x201, 0x200) is 0x400 and align(0, 0x200) is 0.
std::uint32_t align(std::uint32_t v, std::uint32_t a) { return (v + a - 1) / a * a; }

// A PE32 (or PE32+) module: headers, an empty .text, .rsrc with the icon tree and data, and
// a section .other for data kept elsewhere. The resource tree is type 3 -> id -> language -> data.
Pe makePe(const std::vector<PeIcon>& icons, bool plus) {
  Pe pe;
  // The resource section, laid out relative to its start.
  std::size_t n = icons.size();
  // A directory is a 16-byte header plus 8 bytes per entry, and a data entry is 16 bytes. With two
  // icons of one language each, the root ends at 24, langDirs is 24 + 16 + 16 = 56, dataEntries is
  // 56 + 2 * 24 = 104, and the image data start at 104 + 2 * 16 = 136.
  std::uint32_t iconDir = 16 + 8;
  std::uint32_t langDirs = iconDir + 16 + 8 * std::uint32_t(n);
  std::uint32_t dataEntries = langDirs;
  for (const auto& icon : icons) dataEntries += 16 + 8 * std::uint32_t(icon.languages.size());
  std::uint32_t blobs = dataEntries;
  for (const auto& icon : icons) blobs += 16 * std::uint32_t(icon.languages.size());
  Bytes rsrc(blobs), other;
  // Word 14 of a directory header is its count of id entries; the root has one, for type 3.
  putU16(&rsrc[14], 1);
  putU32(&rsrc[16], 3);
  // The top bit marks an offset to a further directory; a language entry's offset without that bit
  // points at a data entry.
  putU32(&rsrc[20], 0x80000000u | iconDir);
  putU16(&rsrc[iconDir + 14], std::uint16_t(n));
  std::uint32_t lang = langDirs, data = dataEntries;
  for (std::size_t i = 0; i < n; ++i) {
    putU32(&rsrc[iconDir + 16 + 8 * i], icons[i].id);
    putU32(&rsrc[iconDir + 20 + 8 * i], 0x80000000u | lang);
    putU16(&rsrc[lang + 14], std::uint16_t(icons[i].languages.size()));
    for (std::size_t l = 0; l < icons[i].languages.size(); ++l) {
      const Bytes& blob = icons[i].languages[l];
      // Language ids count up from 0x409, so the languages of one icon are distinct and the first
      // is the lowest.
      putU32(&rsrc[lang + 16 + 8 * l], std::uint32_t(0x409 + l));
      putU32(&rsrc[lang + 20 + 8 * l], data);
      std::uint32_t rva;
      // Data kept elsewhere go into .other, whose addresses start at kOtherVa; the rest are
      // appended after the tree, at kRsrcVa plus the position where they land.
      if (l == 0 && icons[i].elsewhere) {
        rva = kOtherVa + std::uint32_t(other.size());
        other.insert(other.end(), blob.begin(), blob.end());
      } else {
        rva = kRsrcVa + std::uint32_t(rsrc.size());
        rsrc.insert(rsrc.end(), blob.begin(), blob.end());
      }
      // A data entry holds the address and the size; its other 8 bytes stay zero.
      putU32(&rsrc[data], rva);
      putU32(&rsrc[data + 4], std::uint32_t(blob.size()));
      data += 16;
    }
    lang += 16 + 8 * std::uint32_t(icons[i].languages.size());
  }

  std::uint32_t rsrcSize = align(std::uint32_t(rsrc.size()), 0x200);
  // The +1 gives .other 0x200 raw bytes even when nothing is kept there.
  std::uint32_t otherRaw = kRsrcRaw + rsrcSize,
                otherSize = align(std::uint32_t(other.size()) + 1, 0x200);
  Bytes& f = pe.bytes;
  f.assign(otherRaw + otherSize, 0);
  f[0] = 'M';
  f[1] = 'Z';
  pe.peHeader = 0x80;
  // e_lfanew at 0x3C points at the PE signature at 0x80. The file header follows it, with the
  // machine at +4, the section count at +6 and the optional header size at +20; these are the
  // offsets the crafted cases change.
  putU32(&f[0x3C], 0x80);
  std::copy_n("PE\0\0", 4, &f[0x80]);
  putU16(&f[0x84], plus ? 0x8664 : 0x14C);
  putU16(&f[0x86], 3);
  std::uint16_t optional = plus ? 240 : 224;
  putU16(&f[0x94], optional);
  // The optional header's magic is 0x10B for PE32 and 0x20B for PE32+; every other optional header
  // field stays zero.
  putU16(&f[0x98], plus ? 0x20B : 0x10B);
  // The section table follows the optional header; each 40-byte header holds the name at 0,
  // virtual size at 8, address at 12, raw size at 16 and raw offset at 20.
  std::uint64_t table = 0x98 + optional;
  struct Sec {
    const char* name;
    std::uint32_t vsize, va, rawSize, raw;
  } secs[] = {{".text", 0x10, 0x1000, 0x200, kHeadersEnd},
              {".rsrc", std::uint32_t(rsrc.size()), kRsrcVa, rsrcSize, kRsrcRaw},
              {".other", std::uint32_t(other.size()), kOtherVa, otherSize, otherRaw}};
  for (int i = 0; i < 3; ++i) {
    std::uint8_t* h = &f[table + 40 * i];
    // Names are copied without a terminator; the zeroed bytes after them pad the 8-byte field.
    std::copy_n(secs[i].name, std::char_traits<char>::length(secs[i].name), h);
    putU32(h + 8, secs[i].vsize);
    putU32(h + 12, secs[i].va);
    putU32(h + 16, secs[i].rawSize);
    putU32(h + 20, secs[i].raw);
  }
  std::copy(rsrc.begin(), rsrc.end(), f.begin() + kRsrcRaw);
  std::copy(other.begin(), other.end(), f.begin() + otherRaw);
  // .rsrc is the second section header.
  pe.rsrcHeader = table + 40;
  pe.rsrcRaw = kRsrcRaw;
  pe.iconDir = kRsrcRaw + iconDir;
  pe.firstData = kRsrcRaw + dataEntries;
  return pe;
}

struct Split {
  int result = 0;
  SplitProblem problem = SplitProblem::None;
  std::vector<std::string> files, descs;
  std::vector<Bytes> blocks;
};

Split splitFile(const std::string& path, const std::string& workDir) {
  Split s;
  const SplitResult r = ExtractIcons(path, s.files, s.descs, workDir);
  s.result = r.count;
  s.problem = r.problem;
  for (const auto& f : s.files) {
    Bytes b = readBytes(f);
    // Each file written holds a 6-byte header and one 16-byte entry, so its image starts at 22.
    s.blocks.emplace_back(b.begin() + 22, b.end());
  }
  return s;
}

// The .dll name sends the bytes down the module path of ExtractIcons.
Split splitBytes(const Bytes& module) {
  test::TempFolder dir;
  writeBytes(dir / "module.dll", module);
  return splitFile(dir / "module.dll", dir.path());
}

// The sizes add up as a 40-byte header, the palette, then colour and mask rows padded to 4 bytes:
// 16x16x1 is 40 + 8 + 64 + 64 = 176, 16x16x4 is 40 + 64 + 128 + 64 = 296, and 32x32x8 is 40 + 1024
// + 1024 + 128 = 2216.
const Bytes kMono = bmpBlock(16, 16, 1);    // 176 bytes
const Bytes kSmall = bmpBlock(16, 16, 4);   // 296 bytes
const Bytes kMiddle = bmpBlock(32, 32, 8);  // 2216 bytes
const Bytes kPng = pngBlock(256, 256, 8, 6, 400);

TEST(ExecutableIcons, Pe32AndPe32PlusModulesBuiltFromBytes) {
  for (bool plus : {false, true}) {
    Pe pe = makePe({{1, {kMono}}, {2, {kSmall}}, {3, {kPng}}, {4, {kMiddle}}}, plus);
    test::TempFolder dir;
    writeBytes(dir / "module.exe", pe.bytes);
    Split s = splitFile(dir / "module.exe", dir.path());
    EXPECT_EQ(s.result, 4) << plus;
    // Files are named by image index and run number; the description gives the PNG's 8-bit RGBA as
    // 32 bits.
    EXPECT_EQ(s.files, (std::vector<std::string>{dir / "ic0_0.ico", dir / "ic1_0.ico",
                                                 dir / "ic2_0.ico", dir / "ic3_0.ico"}));
    EXPECT_EQ(s.descs, (std::vector<std::string>{" 0# 16x16x1bits", " 1# 16x16x4bits",
                                                 " 2# 256x256x32bits", " 3# 32x32x8bits"}));
    // Each block comes out byte for byte, the PNG included, for both PE32 and PE32+.
    EXPECT_EQ(s.blocks, (std::vector<Bytes>{kMono, kSmall, kPng, kMiddle})) << plus;
  }
}

// Modules linked by the mingw-w64 toolchain from multi.ico (scripts/make_test_pe.sh): every image,
// the 176-byte monochrome one included, comes out byte for byte as the icon file holds it.
TEST(ExecutableIcons, RealModulesAgreeWithTheirIconFile) {
  Bytes ico = readBytes(QUORLEN_TEST_DATA "/multi.ico");
  std::vector<Bytes> expected;
  for (const auto& ref : ScanIconDirectory(ico))
    expected.emplace_back(ico.begin() + ref.offset, ico.begin() + ref.offset + ref.size);
  ASSERT_EQ(expected.size(), 5u);
  EXPECT_EQ(expected[0].size(), 176u);
  for (const char* name : {"/icons32.dll", "/icons64.dll"}) {
    test::TempFolder dir;
    Split s = splitFile(std::string(QUORLEN_TEST_DATA) + name, dir.path());
    EXPECT_EQ(s.blocks, expected) << name;
    EXPECT_EQ(s.descs,
              (std::vector<std::string>{" 0# 16x16x1bits", " 1# 16x16x4bits", " 2# 32x32x8bits",
                                        " 3# 48x48x32bits", " 4# 256x256x32bits"}))
        << name;
  }
}

TEST(ExecutableIcons, FirstLanguageOnly) {
  // Icon 1 has two languages; only the first, kSmall, is taken, and icon 2 follows it.
  Split s = splitBytes(makePe({{1, {kSmall, kMiddle}}, {2, {kMiddle}}}, false).bytes);
  EXPECT_EQ(s.blocks, (std::vector<Bytes>{kSmall, kMiddle}));
}

// The scan holds as many images as one icon file can list again (65535); the directory of a
// module can declare more (named and id entries are counted apart).
TEST(ExecutableIcons, AtMost65535Images) {
  std::vector<PeIcon> icons;
  // 1200 icons of 40 bytes each, every one filled with the low byte of its index, with ids 1 to
  // 1200 in order.
  for (std::uint32_t i = 0; i < 1200; ++i) icons.push_back({i + 1, {Bytes(40, std::uint8_t(i))}});
  Pe pe = makePe(icons, true);
  IconResourceScanner scan;
  EXPECT_EQ(scan.ScanIconResources(pe.bytes), ScanStatus::Ok);
  EXPECT_EQ(scan.found(), 1200u);
  EXPECT_EQ(scan.IconIds.back(), 1200u);

  // 65535 id entries and 65535 named ones, all leading to the same 40-byte image.
  const std::uint32_t kEntries = 2 * 65535;
  // The new file keeps pe's headers and gets a new .rsrc at the same offset: the root (24 bytes),
  // the icon directory (16 + 8 * 131070), one language directory (24), one data entry (16) and 40
  // bytes of data.
  Bytes f(0x1000 + 8 * std::size_t(kEntries) + 64, 0);
  std::copy(pe.bytes.begin(), pe.bytes.begin() + std::ptrdiff_t(pe.rsrcRaw), f.begin());
  const std::uint64_t root = pe.rsrcRaw, iconDir = root + 24, lang = iconDir + 16 + 8 * kEntries;
  const std::uint64_t data = lang + 24, blob = data + 16;
  putU32(&f[pe.rsrcHeader + 8], std::uint32_t(f.size() - root));   // virtual size
  putU32(&f[pe.rsrcHeader + 16], std::uint32_t(f.size() - root));  // raw size
  putU16(&f[root + 14], 1);
  putU32(&f[root + 16], 3);
  putU32(&f[root + 20], 0x80000000u | std::uint32_t(iconDir - root));
  // Words 12 and 14 are the named and id entry counts, both set to 65535.
  putU16(&f[iconDir + 12], 0xFFFF);
  putU16(&f[iconDir + 14], 0xFFFF);
  // All 131070 entries point at the one language directory, so they all lead to the same data.
  for (std::uint32_t m = 0; m < kEntries; ++m) {
    putU32(&f[iconDir + 16 + 8 * m], m + 1);
    putU32(&f[iconDir + 20 + 8 * m], 0x80000000u | std::uint32_t(lang - root));
  }
  putU16(&f[lang + 14], 1);
  putU32(&f[lang + 20], std::uint32_t(data - root));
  putU32(&f[data], kRsrcVa + std::uint32_t(blob - root));
  putU32(&f[data + 4], 40);
  // The first 40 bytes of kSmall are a bare bitmap header, which CheckIconImage accepts.
  std::copy(kSmall.begin(), kSmall.begin() + 40, f.begin() + std::ptrdiff_t(blob));
  // The scanner is reused: this scan replaces the 1200 earlier results and keeps the first 65535
  // of the 131070 entries.
  EXPECT_EQ(scan.ScanIconResources(f), ScanStatus::Ok);
  EXPECT_EQ(scan.found(), 65535u);
  EXPECT_EQ(scan.IconIds.back(), 65535u);
  EXPECT_EQ(FindExecutableIcons(f).size(), 65535u);
}

// Image 0 (id 3) has its data outside .rsrc, so the first check rejects it; the second lookup must
// find id 3 again, not id 1 (which is image 1 and would then appear twice).
TEST(ExecutableIcons, SecondLookupFindsTheImageByItsOwnId) {
  Pe pe = makePe({{3, {kMiddle}, true}, {1, {kSmall}}}, false);
  IconResourceScanner scan;
  ASSERT_EQ(scan.ScanIconResources(pe.bytes), ScanStatus::Ok);
  EXPECT_EQ(scan.IconIds, (std::vector<std::uint32_t>{3, 1}));
  // Image 0's address lies in .other, outside .rsrc, so CheckAll rejects it.
  scan.CheckAll(pe.bytes);
  EXPECT_EQ(scan.IconRejected, (std::vector<bool>{true, false}));
  // The second lookup finds id 3 again and accepts it.
  scan.RelocateIconResources();
  EXPECT_EQ(scan.IconRejected, (std::vector<bool>{false, false}));

  Split s = splitBytes(pe.bytes);
  // Both images appear once each, in directory order.
  EXPECT_EQ(s.blocks, (std::vector<Bytes>{kMiddle, kSmall}));
}

TEST(ExecutableIcons, MisplacedSignatureIsSearchedInTheFirst3600Bytes) {
  Pe pe = makePe({{1, {kSmall}}}, false);
  struct Case {
    const char* name;
    std::uint32_t lfanew;
    std::uint64_t moveTo;  // 0: leave the header where it is
    int result;
    SplitProblem problem;
  } cases[] = {
      {"e_lfanew past the end", 0xFFFFFFF0u, 0, 1, SplitProblem::None},
      {"e_lfanew at garbage", 0x10, 0, 1, SplitProblem::None},
      {"signature only at 3700", 0x10, 3700, 0, SplitProblem::NoModuleHeaders},
  };
  for (const auto& c : cases) {
    Bytes f = pe.bytes;
    putU32(&f[0x3C], c.lfanew);
    // Copying 400 bytes covers the 4-byte signature, the 20-byte file header, the 224-byte
    // optional header and three 40-byte section headers (368 bytes). The original signature is
    // then zeroed, so the only one left lies at 3700, past the first 3600 bytes that are searched.
    if (c.moveTo) {
      f.resize(std::max<std::size_t>(f.size(), c.moveTo + 400));
      std::copy_n(f.begin() + 0x80, 400, f.begin() + c.moveTo);
      std::fill_n(f.begin() + 0x80, 4, 0);
    }
    const Split s = splitBytes(f);
    // In the first two cases e_lfanew points past the end or at garbage, and the search finds the
    // signature at 0x80.
    EXPECT_EQ(s.result, c.result) << c.name;
    EXPECT_EQ(s.problem, c.problem) << c.name;
  }
  // A signature at position 0 does not count.
  Bytes atZero = {'P', 'E', 0, 0, 1, 2, 3, 4, 5, 6};
  // A 10-byte file that starts with PE still gives no module headers.
  const Split s = splitBytes(atZero);
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.problem, SplitProblem::NoModuleHeaders);
}

TEST(ExecutableIcons, TwoExecutablesInARow) {
  test::TempFolder dir;
  writeBytes(dir / "a.exe", makePe({{1, {kSmall}}, {2, {kMiddle}}}, false).bytes);
  writeBytes(dir / "b.exe", Bytes(5000, 'x'));
  // Calls in a row keep no state: after a missing file and a file with no signature, the good
  // module still gives two images.
  EXPECT_EQ(splitFile(dir / "a.exe", dir.path()).result, 2);
  Split missing = splitFile(dir / "none.exe", dir.path());
  EXPECT_EQ(missing.result, 0);
  EXPECT_EQ(missing.problem, SplitProblem::FileUnreadable);
  // A missing file reports FileUnreadable and adds no files.
  EXPECT_TRUE(missing.files.empty());
  Split noSignature = splitFile(dir / "b.exe", dir.path());
  EXPECT_EQ(noSignature.result, 0);
  EXPECT_EQ(noSignature.problem, SplitProblem::NoModuleHeaders);
  EXPECT_EQ(splitFile(dir / "a.exe", dir.path()).result, 2);
}

// Bad modules: each ends with an empty (or the usual) result, silently, and reads nothing outside
// the file.
TEST(ExecutableIcons, CraftedBadModules) {
  Pe pe = makePe({{1, {kSmall}}, {2, {kMiddle}}}, false);
  // Returns a copy of the module with one change applied.
  auto with = [&](auto change) {
    Bytes f = pe.bytes;
    change(f);
    return f;
  };
  std::uint64_t root = pe.rsrcRaw;
  struct Case {
    const char* name;
    Bytes file;
    int result;
  } cases[] = {
      {"unchanged", pe.bytes, 2},
      {"65535 sections", with([&](Bytes& f) { putU16(&f[pe.peHeader + 6], 0xFFFF); }), 2},
      {"no sections", with([&](Bytes& f) { putU16(&f[pe.peHeader + 6], 0); }), 0},
      {"optional header size 65535", with([&](Bytes& f) { putU16(&f[pe.peHeader + 20], 0xFFFF); }),
       0},
      {"no .rsrc name", with([&](Bytes& f) { f[pe.rsrcHeader + 5] = 'x'; }), 0},
      {".rsrc raw pointer past the end",
       with([&](Bytes& f) { putU32(&f[pe.rsrcHeader + 20], 0xFFFFFF00u); }), 0},
      {"no icon type in the root", with([&](Bytes& f) { putU32(&f[root + 16], 14); }), 0},
      {"root pointing at itself", with([&](Bytes& f) { putU32(&f[root + 20], 0x80000000u); }), 0},
      {"icon entry pointing at the root",
       with([&](Bytes& f) { putU32(&f[pe.iconDir + 20], 0x80000000u); }), 1},
      {"icon entry pointing at the icon directory",
       with([&](Bytes& f) { putU32(&f[pe.iconDir + 28], 0x80000000u | 24); }), 1},
      {"65535 icon entries", with([&](Bytes& f) { putU16(&f[pe.iconDir + 14], 0xFFFF); }), 2},
      {"data address outside every section",
       with([&](Bytes& f) { putU32(&f[pe.firstData], 0x7FFFF000u); }), 1},
      {"data size 0xFFFFFFFF", with([&](Bytes& f) { putU32(&f[pe.firstData + 4], 0xFFFFFFFFu); }),
       1},
      {"data entry past the end", with([&](Bytes& f) { f.resize(pe.firstData + 8); }), 0},
      {"file cut inside the headers", with([&](Bytes& f) { f.resize(pe.peHeader + 10); }), 0},
  };
  // Byte 5 of the .rsrc header is the first padding byte, so 'x' there makes the name .rsrcx.
  // iconDir + 28 is the second icon entry's offset, here pointed at the icon directory at 24.
  // Counts of 65535 sections or icon entries still give both images; a loop back to the root or a
  // cut data entry gives fewer or none.
  for (const auto& c : cases) {
    const Split s = splitBytes(c.file);
    EXPECT_EQ(s.result, c.result) << c.name;
    // None of these cases reports a problem, since each file still has a PE signature.
    EXPECT_EQ(s.problem, SplitProblem::None) << c.name;
  }
}

TEST(ExecutableIcons, CheckIconImage) {
  // Rewrites the width, the doubled height and the bit count of a real 16x16x4 block, keeping its
  // data.
  auto header = [](std::int32_t w, std::int32_t h2, std::uint16_t bits) {
    Bytes b = bmpBlock(16, 16, 4);
    putU32(&b[4], std::uint32_t(w));
    putU32(&b[8], std::uint32_t(h2));
    putU16(&b[14], bits);
    return b;
  };
  auto cut = [](Bytes b, std::size_t n) {
    b.resize(n);
    return b;
  };
  struct Case {
    const char* name;
    Bytes block;
    bool accepted;
  } cases[] = {
      {"bit count 0", header(16, 32, 0), true},
      {"bit count 1", header(16, 32, 1), true},
      {"bit count 4", header(16, 32, 4), true},
      {"bit count 8", header(16, 32, 8), true},
      {"bit count 16", header(16, 32, 16), true},
      {"bit count 24", header(16, 32, 24), true},
      {"bit count 32", header(16, 32, 32), true},
      {"bit count 3", header(16, 32, 3), false},
      {"bit count 65535", header(16, 32, 65535), false},
      {"256 x 256 bitmap", header(256, 512, 32), true},
      {"width 257", header(257, 32, 32), false},
      {"height 513", header(16, 513, 32), false},
      {"4-byte block", Bytes{40, 0, 0, 0}, false},
      {"header cut at 39 bytes", cut(header(16, 32, 4), 39), false},
      {"bare 40-byte header", cut(header(16, 32, 4), 40), true},
      {"PNG 256 x 256", pngBlock(256, 256), true},
      {"PNG 16 x 16 grey", pngBlock(16, 16, 1, 0), true},
      {"PNG 257 wide", pngBlock(257, 16), false},
      {"PNG with bad depth", pngBlock(16, 16, 3, 2), false},
  };
  // The block sits 64 bytes into the file, so the offset must be used. 512 is the doubled height
  // of a 256-high image, so 513 is refused. A bare 40-byte header needs no pixel data.
  for (const auto& c : cases) {
    Bytes file(64, 0xAA);
    file.insert(file.end(), c.block.begin(), c.block.end());
    EXPECT_EQ(CheckIconImage(file, 64, c.block.size()), c.accepted) << c.name;
  }
  Bytes block = header(16, 32, 4);
  EXPECT_TRUE(CheckIconImage(block, 0, block.size()));
  // A size one past the end, an offset past the end, and an offset whose sum with the size
  // overflows are all refused.
  EXPECT_FALSE(CheckIconImage(block, 0, block.size() + 1));
  EXPECT_FALSE(CheckIconImage(block, block.size() + 1, 0));
  EXPECT_FALSE(CheckIconImage(block, 0xFFFFFFFFFFFFFFFFull, 2));

  // The path form gives nothing when the file cannot be opened, as distinct from false for a bad
  // image.
  EXPECT_EQ(CheckIconImage(std::string("/nonexistent/quorlen.dll"), 0, 40), std::nullopt);
  test::TempFolder dir;
  writeBytes(dir / "block", block);
  EXPECT_EQ(CheckIconImage(dir / "block", 0, block.size()), std::optional<bool>(true));
  IconResourceScanner scan;
  EXPECT_EQ(scan.ScanIconResources(dir / "missing.dll"), ScanStatus::CannotOpen);
  // A 296-byte image with no PE signature gives NoSignature rather than CannotOpen.
  EXPECT_EQ(scan.ScanIconResources(dir / "block"), ScanStatus::NoSignature);
}

}  // namespace
}  // namespace quorlen
