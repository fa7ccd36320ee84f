// The icon-file checker: one crafted file per kind of fault, each giving exactly its own code,
// clean files giving none, and the targets' extra rules.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <set>

#include "iconfile/icon_check.h"
#include "platform/png_codec.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using test::Bytes;
using test::dibBlock;
using test::put16;
using test::put32;

// The alpha-zero case passes this same value with its top byte set to 0, so here that byte keeps
// that finding from appearing.
Bytes dib(int side, int bits = 32) { return dibBlock(side, side, bits, 0xFF336699u); }

// A decodable PNG stream of `w` x `h` in colour type `type` at 8 bits per sample, every sample
// 0x80.
Bytes png(std::uint32_t w, std::uint32_t h, std::uint8_t type) {
  // The RGBA case goes through the codec. The other colour types are built by hand: each row is a
  // 0 filter byte followed by its samples, deflated with zlib's compress, then wrapped as IDAT and
  // IEND after the IHDR that pngIhdr gives.
  if (type == 6) {
    Bitmap b(int(w), int(h), PixelFormat::Pf32);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) b.setPixel(int(x), int(y), rgb(10, 200, 30));
    return encodePngRgba(b);
  }
  // RGB has 3 samples per pixel, grey with alpha 2 and plain grey 1, so a 16-wide RGB row is 1 +
  // 48 bytes.
  const std::size_t channels = type == 2 ? 3 : type == 4 ? 2 : 1;
  Bytes raw;
  for (std::uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), w * channels, 0x80);
  }
  // compressBound gives room for the worst case; compress writes the real length back into
  // packedSize, and the buffer is trimmed to it.
  uLongf packedSize = compressBound(uLong(raw.size()));
  Bytes packed(packedSize);
  compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
  packed.resize(packedSize);
  Bytes out = test::pngIhdr(w, h, 8, type);
  auto chunk = [&out](const char* name, const Bytes& data) {
    const std::size_t at = out.size();
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(data.size() >> s));
    out.insert(out.end(), name, name + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the chunk type and data but not the length, so it starts 4 bytes into the
    // chunk and spans the data size plus 4.
    const std::uint32_t crc = std::uint32_t(crc32(0, out.data() + at + 4, uInt(data.size() + 4)));
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(crc >> s));
  };
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

// An icon file of the blocks with the entries the splitter gives them, `change` applied to each
// entry (by number from 0) before the file is laid out.
using EntryChange = std::function<void(std::size_t, IconEntryFields&)>;
// Entries start as EntryFromImageBlock gives them, so each entry agrees with its block unless
// `change` alters a field.
Bytes file(const std::vector<Bytes>& blocks, const EntryChange& change = nullptr) {
  IconFileBuilder b;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    IconEntryFields e = EntryFromImageBlock(blocks[k]);
    if (change) change(k, e);
    b.add(e, blocks[k]);
  }
  return b.bytes();
}

// `block` with its field at `at` set to the 32-bit `value`.
Bytes with32(Bytes block, std::size_t at, std::uint32_t value) {
  put32(block, at, value);
  return block;
}

// Removes the given number of bytes from the end.
Bytes cut(Bytes block, std::size_t bytes) {
  block.resize(block.size() - bytes);
  return block;
}

// A multiset, so a code found twice counts twice, as with the favicon case's two missing-size
// findings.
std::multiset<std::string> codes(const std::vector<IconFinding>& findings) {
  std::multiset<std::string> out;
  for (const IconFinding& f : findings) out.insert(f.code);
  return out;
}

struct Case {
  const char* name;
  Bytes bytes;
  std::multiset<std::string> expected;
  IconCheckTarget target = IconCheckTarget::Any;
};

std::vector<Case> cases() {
  const Bytes clean = file({dib(16), dib(32, 8)});
  std::vector<Case> t = {
      {"clean bitmaps", clean, {}},
      {"clean PNG and bitmap", file({png(48, 48, 6), dib(16, 4), dib(16, 1)}), {}},
      {"cursor", test::icoFile({dib(32)}, IconFileType::Cursor, {31, 0}), {}},
      {"shorter than a header", Bytes{0, 0, 1}, {"bad-header"}},
      {"a PNG picture named .ico", png(16, 16, 6), {"bad-header"}},
      {"reserved not 0", with32(clean, 0, 0x00010001u), {"bad-header"}},
      {"type 3", with32(clean, 0, 0x00030000u), {"bad-header"}},
      {"no image", test::iconHeader(1, 0), {"bad-count"}},
      {"count past the directory",
       [&] {
         Bytes b = clean;
         // Claims 900 entries when the directory and blocks cannot hold that many.
         put16(b, 4, 900);
         return b;
       }(),
       {"bad-count"}},
      {"block cut at the end", cut(clean, 10), {"past-end"}},
      {"block in the directory", with32(file({dib(16)}), 6 + 12, 6), {"overlap", "bad-image"}},
      {"blocks sharing bytes",
       [&] {
         Bytes b = clean;
         // Adds 4 to the first entry's byte count, so its block runs 4 bytes into the second
         // block.
         put32(b, 6 + 8, ByteReader(b).u32(6 + 8).value() + 4);
         return b;
       }(),
       {"overlap"}},
      {"header size 12",
       file({with32(dib(16), 0, 12)},
            [](std::size_t, IconEntryFields& e) { e = {16, 16, 0, 0, 1, 32}; }),
       {"bad-image"}},
      {"planes 2 in the bitmap",
       [] {
         // The entry is set outright so that only the block's own planes field disagrees.
         Bytes d = dib(16);
         put16(d, 12, 2);
         return file({d}, [](std::size_t, IconEntryFields& e) { e = {16, 16, 0, 0, 1, 32}; });
       }(),
       {"bad-image"}},
      {"directory width",
       file({dib(16)}, [](std::size_t, IconEntryFields& e) { e.width = 24; }),
       {"size-mismatch"}},
      {"PNG directory size",
       file({png(16, 16, 6)}, [](std::size_t, IconEntryFields& e) { e.width = e.height = 20; }),
       {"size-mismatch"}},
      {"directory bit count",
       file({dib(16)}, [](std::size_t, IconEntryFields& e) { e.bitCount = 24; }),
       {"depth-mismatch"}},
      {"PNG directory bit count",
       file({png(16, 16, 6)}, [](std::size_t, IconEntryFields& e) { e.bitCount = 8; }),
       {"depth-mismatch"}},
      {"directory planes",
       file({dib(16)}, [](std::size_t, IconEntryFields& e) { e.planes = 3; }),
       {"planes-mismatch"}},
      {"height not doubled",
       file({with32(dib(16), 8, 16)}, [](std::size_t, IconEntryFields& e) { e.height = 16; }),
       {"dib-height"}},
      {"top-down rows",
       file({with32(dib(16), 8, std::uint32_t(-32))},
            [](std::size_t, IconEntryFields& e) { e.height = 16; }),
       {"dib-height"}},
      {"run-length 8", file({with32(dib(16, 8), 16, 1)}), {"compression"}},
      {"bit fields at 24 bits", file({with32(dib(16, 24), 16, 3)}), {"compression"}},
      {"colour rows cut", file({cut(dib(16), 200)}), {"image-short"}},
      {"no AND mask", file({cut(dib(16), 64)}), {"mask-short"}},
      {"AND mask cut", file({cut(dib(16), 10)}), {"mask-short"}},
      {"PNG grey", file({png(16, 16, 0)}), {"png-format"}},
      {"PNG grey with alpha", file({png(16, 16, 4)}), {"png-format"}},
      {"PNG RGB", file({png(16, 16, 2)}), {"png-format"}},
      {"PNG data cut", file({cut(png(16, 16, 6), 20)}), {"png-corrupt"}},
      {"PNG without IHDR",
       [] {
         Bytes p = png(16, 16, 6);
         // Byte 12 is the first letter of the first chunk's type, after the 8-byte signature and
         // the 4-byte length, so the stream no longer starts with IHDR.
         p[12] = 'X';
         return file({p}, [](std::size_t, IconEntryFields& e) { e = {16, 16, 0, 0, 1, 32}; });
       }(),
       {"png-corrupt"}},
      {"300 x 300", file({dib(300)}), {"too-large"}},
      {"32 bits with alpha 0 everywhere",
       file({dibBlock(16, 16, 32, 0x00336699u)}),
       {"alpha-zero"}},
      {"not square", file({dibBlock(16, 8, 32, 0xFF000000u)}), {"not-square"}},
      {"same size and depth twice", file({dib(16), dib(32), dib(16)}), {"duplicate"}},
      {"256 bitmap", file({dib(256)}), {"bitmap-256"}},
      {"256 bitmap for legacy", file({dib(256)}), {}, IconCheckTarget::Legacy},
      {"hot spot outside",
       test::icoFile({dib(16)}, IconFileType::Cursor, {16, 3}),
       {"hotspot-outside"}},
      {"Windows ready",
       file({dib(16), dib(32), dib(48), png(256, 256, 6)}),
       {},
       IconCheckTarget::Windows},
      {"Windows without 256",
       file({dib(16), dib(32), dib(48)}),
       {"missing-size"},
       IconCheckTarget::Windows},
      {"favicon without 48 and 32",
       file({dib(16), dib(24)}),
       {"missing-size", "missing-size"},
       IconCheckTarget::Favicon},
      {"PNG for legacy", file({dib(16), png(32, 32, 6)}), {"png-entry"}, IconCheckTarget::Legacy},
  };
  return t;
}

// Each case must give exactly its expected codes. Only the four codes listed below may be
// warnings, and HasIconErrors must agree with whether any finding is an error. `seen` gathers the
// expected codes so every code in kIconCheckCodes is shown to have a case.
TEST(IconCheck, EachCraftedFaultGivesExactlyItsCode) {
  std::set<std::string> seen;
  for (const Case& c : cases()) {
    const std::vector<IconFinding> found = CheckIconFile(c.bytes, c.target);
    std::string text;
    for (const IconFinding& f : found) text += "  " + f.code + ": " + f.explanation + "\n";
    EXPECT_EQ(codes(found), c.expected) << c.name << "\n" << text;
    for (const IconFinding& f : found) {
      EXPECT_FALSE(f.explanation.empty()) << c.name;
      const bool warning = f.code == "not-square" || f.code == "duplicate" ||
                           f.code == "bitmap-256" || f.code == "alpha-zero";
      EXPECT_EQ(f.severity == FindingSeverity::Warning, warning) << c.name << " " << f.code;
    }
    EXPECT_EQ(HasIconErrors(found),
              std::any_of(found.begin(), found.end(), [](const IconFinding& f) {
                return f.severity == FindingSeverity::Error;
              }));
    seen.insert(c.expected.begin(), c.expected.end());
  }
  // Every code has its crafted file.
  for (const char* code : kIconCheckCodes) EXPECT_TRUE(seen.count(code)) << code;
}

// Explanations name the image and the numbers that disagree, so a user can find the fault.
TEST(IconCheck, ExplanationsNameTheImageAndTheNumbers) {
  // Only the second entry's bit count is changed; the explanation numbers images from 1, so k == 1
  // appears as "image 2".
  const auto found = CheckIconFile(file({dib(16), dib(32)}, [](std::size_t k, IconEntryFields& e) {
    if (k == 1) e.bitCount = 8;
  }));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].explanation,
            "image 2 (32x32): the directory gives 8 bits per pixel, the bitmap has 32");
}

// Fields at their extremes never make the checker read outside the file or size anything by them.
TEST(IconCheck, LyingFieldsAreReadSafely) {
  // The first entry's byte count at its largest gives only past-end.
  Bytes b = file({dib(16)});
  put32(b, 6 + 8, 0xFFFFFFFFu);
  EXPECT_EQ(codes(CheckIconFile(b)), std::multiset<std::string>{"past-end"});
  b = file({dib(16)});
  // In a one-image file the block starts at 22 (6 + 16); the width is 4 bytes in and the height 8
  // bytes in. count() is used because other codes may appear with these two.
  put32(b, 22 + 4, 0x7FFFFFFF);  // bitmap width
  put32(b, 22 + 8, 0x7FFFFFFE);  // bitmap height
  const auto found = codes(CheckIconFile(b));
  EXPECT_TRUE(found.count("too-large"));
  EXPECT_TRUE(found.count("image-short"));
}

// The most entries a directory holds, all on one block: every entry is looked at, the shared
// block's pixels are not read again for each, and the duplicates are found without comparing every
// pair.
TEST(IconCheck, AFullDirectoryOnOneBlock) {
  // Every entry describes a 48x48 image at 32 bits and points at the same block, placed straight
  // after the directory.
  const Bytes block = dib(48);
  const std::size_t n = kMaxIconDirectoryEntries;
  Bytes b = test::iconHeader(1, std::uint16_t(n));
  const std::size_t at = 6 + 16 * n;
  b.resize(at);
  for (std::size_t k = 0; k < n; ++k) {
    b[6 + 16 * k] = b[6 + 16 * k + 1] = 48;
    put16(b, 6 + 16 * k + 6, 32);
    put32(b, 6 + 16 * k + 8, std::uint32_t(block.size()));
    put32(b, 6 + 16 * k + 12, std::uint32_t(at));
  }
  b.insert(b.end(), block.begin(), block.end());
  const std::multiset<std::string> found = codes(CheckIconFile(b));
  // Each entry after the first overlaps and duplicates an earlier one, so there are n - 1 of each
  // and nothing else.
  EXPECT_EQ(found.count("overlap"), n - 1);
  EXPECT_EQ(found.count("duplicate"), n - 1);
  EXPECT_EQ(found.size(), 2 * (n - 1));
}

}  // namespace
}  // namespace quorlen
