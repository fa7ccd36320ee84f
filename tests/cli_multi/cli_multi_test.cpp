// Runs the built quorlen-cli: multi-size icons against single-size conversions, PNG-form images,
// batches with a bad file among good ones, --force, every picture kind, topng and tobmp.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "iconfile/icon_export.h"
#include "iconfile/splitter.h"
#include "messages/messages.h"
#include "platform/bmp_codec.h"
#include "platform/byte_reader.h"
#include "platform/file_io.h"
#include "platform/picture_convert.h"
#include "platform/icon_loader.h"
#include "platform/png_codec.h"
#include "tests/decoders/fixtures.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Wraps the string in single quotes so the shell passes it as one word with nothing expanded. Each
// embedded quote becomes '\'' (close, escaped quote, reopen), so a'b turns into 'a'\''b'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The exit status stays -1 when popen fails or the child does not exit normally; out holds what
// the command wrote to stdout and err holds its stderr.
struct Outcome {
  int status = -1;
  std::string out, err;
};

using test::readBytes;

// One image of an icon file as its directory describes it.
struct Entry {
  // These are the ICO directory entry's width, height, colour count, reserved byte, planes and bit
  // count. Comparing all eight bytes at once checks every field a reader uses to pick an image.
  Bytes head;  // the entry's first 8 bytes
  std::uint32_t size = 0, offset = 0;
  Bytes block;
};

// The entries of an icon file; also checks that the blocks follow the directory in entry order
// without gaps (the collection writer's layout).
std::vector<Entry> entriesOf(const Bytes& file) {
  // Entries come back in directory order, whatever the block offsets are, and each offset is
  // checked against where the previous block ended.
  std::vector<Entry> out;
  ByteReader r(file);
  // A file too short for a header yields a count of 0, so the loop is skipped and only the checks
  // below run.
  const unsigned count = r.u16(4).value_or(0);
  // value_or(9) is used so that an unreadable header fails these checks instead of passing as 0.
  // Reserved must be 0 and the type 1, so only icon files, not cursors, are accepted here.
  EXPECT_EQ(r.u16(0).value_or(9), 0);
  EXPECT_EQ(r.u16(2).value_or(9), 1);
  // This is the first byte after the directory. For three entries it is 6 + 16 * 3 = 54, so entry
  // 0's offset must be 54.
  std::uint64_t next = 6 + 16ull * count;
  for (unsigned k = 0; k < count; ++k) {
    Entry e;
    const std::size_t at = 6 + 16 * k;
    e.head.assign(file.begin() + at, file.begin() + at + 8);
    e.size = r.u32(at + 8).value_or(0);
    e.offset = r.u32(at + 12).value_or(0);
    EXPECT_EQ(e.offset, next) << "entry " << k;
    // The sum is taken in 64 bits so that a large offset plus size cannot wrap around and match by
    // accident.
    next = std::uint64_t(e.offset) + e.size;
    // When the block lies outside the file, slice gives nothing and block stays empty, so any
    // later byte comparison fails.
    if (auto block = r.slice(e.offset, e.size)) e.block.assign(block->begin(), block->end());
    out.push_back(std::move(e));
  }
  // The last block must end exactly at the end of the file: no trailing bytes and no block running
  // past it.
  EXPECT_EQ(next, file.size());
  return out;
}

bool isPng(const Bytes& block) { return isPngSignature(block); }

// command -v exits 0 only when the tool is found on PATH; its output is discarded.
bool haveIcotool() { return std::system("command -v icotool >/dev/null 2>&1") == 0; }

// (width, height, bit depth) of each image as icotool -l lists it.
std::vector<std::array<int, 3>> icotoolList(const std::string& path) {
  std::vector<std::array<int, 3>> out;
  // icotool's stderr is thrown away; only the listing on stdout is parsed.
  FILE* p = ::popen(("icotool -l " + quote(path) + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  ::pclose(p);
  // Each image of icotool -l appears as its option line. The three groups give width, height and
  // bit depth, in the same order as the Case listings compare them.
  const std::regex line("--width=(\\d+) --height=(\\d+) --bit-depth=(\\d+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator();
       ++it)
    out.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])});
  return out;
}

class CliMulti : public ::testing::Test {
 protected:
  // Every test starts from two fresh pictures in its own temporary folder: a 40 x 30 RGBA PNG and
  // a 24 x 20 BMP.
  void SetUp() override {
    // A 40 x 30 picture with fully transparent, soft and opaque parts in several colours.
    Bitmap pic(40, 30, PixelFormat::Pf32);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        // Red runs 0..234 across the columns, green 0..232 down the rows, and blue is the low byte
        // of x * y.
        pic.setPixel(x, y, rgb(x * 6, y * 8, (x * y) & 0xFF));
        // Columns 0–4 are fully transparent, columns 5–14 get x * 16 (x = 10 gives 160), and
        // columns 15 onward are opaque.
        pic.setAlpha(x, y, x < 5 ? 0 : x < 15 ? std::uint8_t(x * 16) : 255);
      }
    ASSERT_TRUE(writePngRgbaFile(pic, path("src.png")));
    // A 24-bit bitmap with no alpha, for conversions that start from a flat picture.
    Bitmap flat(24, 20, PixelFormat::Pf24);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) flat.setPixel(x, y, rgb(200, x * 10, y * 12));
    ASSERT_TRUE(writeBmpFile(flat, path("flat.bmp")));
  }

  std::string path(const std::string& name) const { return dir_.path(name); }

  // Both the binary path and every argument are quoted, so paths with spaces or quotes arrive
  // unchanged. stderr goes to a file that is read only after pclose has waited for the child to
  // exit.
  Outcome cli(const std::vector<std::string>& args) {
    std::string line = quote(QUORLEN_CLI);
    for (const auto& a : args) line += " " + quote(a);
    Outcome r;
    const std::string errFile = path("stderr.txt");
    // stdout is drained to EOF before pclose, so a child writing a lot cannot block on a full
    // pipe.
    FILE* p = ::popen((line + " 2>" + quote(errFile)).c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    // A child killed by a signal reports -1, which never matches the 0, 1 or 2 the tests expect.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
  }

  // The single-size conversion of `picture` at one size and depth; its only entry.
  Entry single(const std::string& picture, const std::string& size, int depth) {
    // Every call writes the same file, which --force lets it replace.
    const std::string out = path("single.ico");
    std::vector<std::string> args{"convert", "--force", "--depth", std::to_string(depth)};
    // An empty size leaves out --size, so the image keeps the picture's own size.
    if (!size.empty()) args.insert(args.end(), {"--size", size});
    args.insert(args.end(), {picture, out});
    const Outcome r = cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Entry> e = entriesOf(readBytes(out));
    EXPECT_EQ(e.size(), 1u);
    // Without an entry an empty Entry is returned, so the callers' comparisons fail instead of
    // indexing past the end.
    return e.empty() ? Entry{} : e[0];
  }

  test::TempDir dir_;
};

TEST_F(CliMulti, EachImageIsTheSingleSizeConversionInTheGivenOrder) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::pair<std::string, int>> images;  // size and depth, in order
    std::vector<std::array<int, 3>> listed;           // width, height, bits
  };
  // Sizes and depths pair up by position: 16 gets 8 bits, 32x24 gets 4 and 48 gets 32. A single
  // depth applies to every size. The favicon preset gives 48, 32, 16 at 32 bits, and a --size
  // given before the preset comes first (20, then 48, 32, 16).
  const std::vector<Case> cases = {
      {{"--size", "16", "--size", "32x24", "--size", "48", "--depth", "8", "--depth", "4",
        "--depth", "32"},
       {{"16", 8}, {"32x24", 4}, {"48", 32}},
       {{16, 16, 8}, {32, 24, 4}, {48, 48, 32}}},
      {{"--size", "24", "--size", "16", "--depth", "1"},
       {{"24", 1}, {"16", 1}},
       {{24, 24, 1}, {16, 16, 1}}},
      {{"--preset", "favicon"},
       {{"48", 32}, {"32", 32}, {"16", 32}},
       {{48, 48, 32}, {32, 32, 32}, {16, 16, 32}}},
      {{"--preset", "windows", "--depth", "24"},
       {{"256", 24}, {"48", 24}, {"32", 24}, {"24", 24}, {"16", 24}},
       {{256, 256, 24}, {48, 48, 24}, {32, 32, 24}, {24, 24, 24}, {16, 16, 24}}},
      {{"--size", "20", "--preset", "favicon", "--depth", "4"},
       {{"20", 4}, {"48", 4}, {"32", 4}, {"16", 4}},
       {{20, 20, 4}, {48, 48, 4}, {32, 32, 4}, {16, 16, 4}}},
      // icotool does not read the 5-6-5 bit-field form: compared with the single sizes only.
      {{"--size", "16", "--size", "32", "--depth", "16"}, {{"16", 16}, {"32", 16}}, {}},
      // No size: one image at the picture's own size.
      {{}, {{"", 32}}, {{40, 30, 32}}},
  };
  const bool icotool = haveIcotool();
  for (const Case& c : cases) {
    // Failures inside the loop then show which option list produced them.
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args{"convert", "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // multi.ico is overwritten for each case, which is why --force is passed.
    args.insert(args.end(), {path("src.png"), path("multi.ico")});
    const Outcome r = cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Entry> multi = entriesOf(readBytes(path("multi.ico")));
    ASSERT_EQ(multi.size(), c.images.size());
    for (std::size_t k = 0; k < multi.size(); ++k) {
      // Each image must match, byte for byte in both entry head and block, the file that
      // converting the picture at that one size and depth writes.
      const Entry one = single(path("src.png"), c.images[k].first, c.images[k].second);
      EXPECT_EQ(multi[k].head, one.head) << "image " << k;
      EXPECT_TRUE(multi[k].block == one.block) << "image " << k;
    }
    // The listing is compared only when icotool is present and the case gives one; the 16-bit case
    // gives none.
    if (icotool && !c.listed.empty()) {
      EXPECT_EQ(icotoolList(path("multi.ico")), c.listed);
    }
  }
  // A single size through the multi-size road is the single-size file itself.
  ASSERT_EQ(cli({"convert", "--force", "--size", "32", path("src.png"), path("a.ico")}).status, 0);
  // This uses the --opt=value spelling with the default depth of 32 spelled out, and must give the
  // very same bytes as the spaced form with no depth.
  ASSERT_EQ(
      cli({"convert", "--force", "--size=32", "--depth=32", path("src.png"), path("b.ico")}).status,
      0);
  EXPECT_EQ(readBytes(path("a.ico")), readBytes(path("b.ico")));
  // The skip comes after all checks, so the test still checks everything and is only marked
  // skipped to show the listings were not compared.
  if (!icotool) GTEST_SKIP() << "icotool (icoutils) is not installed: listings not compared";
}

TEST_F(CliMulti, UsageErrorsWriteNothing) {
  const std::string in = path("src.png"), out = path("never.ico");
  // Each case pairs convert's arguments with the words stderr must contain. Three depths for two
  // sizes is refused. Two inputs without -o must point to -o DIR, and -o with no picture must ask
  // for PICTURE.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--size", "16", "--size", "32", "--depth", "8", "--depth", "4", "--depth", "1", in, out},
       "--depth"},
      {{"--depth", "8", "--depth", "4", in, out}, "--depth"},  // two depths for one size
      {{"--preset", "mac", in, out}, "--preset"},
      {{"--png-from", "0", in, out}, "--png-from"},
      {{"--png-from", "257", in, out}, "--png-from"},
      {{"--png-from", "all", in, out}, "--png-from"},
      {{"--frame", "-1", in, out}, "--frame"},
      {{"--size", "300", in, out}, "--size"},
      {{in, path("flat.bmp"), out}, "-o DIR"},
      {{"-o", path("dir")}, "PICTURE"},
      {{"--quiet=yes", in, out}, "--quiet"},
  };
  // Every case must exit 2, name its problem and print convert's usage.
  for (const auto& [args, words] : cases) {
    std::vector<std::string> full{"convert"};
    full.insert(full.end(), args.begin(), args.end());
    const Outcome r = cli(full);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find(words), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage: quorlen-cli convert"), std::string::npos);
  }
  // All cases share never.ico as the output, so one check at the end covers them all.
  EXPECT_FALSE(fileExists(out));
  // A refused -o run must not create its directory either.
  EXPECT_FALSE(std::filesystem::exists(path("dir")));
}

TEST_F(CliMulti, PngFormImagesAreReadBySplitterDisplayAndIcotool) {
  ASSERT_EQ(
      cli({"convert", "--preset", "windows", "--png-from", "256", path("src.png"), path("w.ico")})
          .status,
      0);
  const std::vector<Entry> e = entriesOf(readBytes(path("w.ico")));
  ASSERT_EQ(e.size(), 5u);
  // 256: PNG form, entry bytes 0 for 256, no colour count, one plane, 32 bits.
  EXPECT_EQ(e[0].head, (Bytes{0, 0, 0, 0, 1, 0, 32, 0}));
  ASSERT_TRUE(isPng(e[0].block));
  // Colour type 6 with bit depth 8 is PNG's 8-bit RGBA, so the alpha is kept in the PNG-form
  // image.
  const auto ihdr = readPngHeader(e[0].block);
  ASSERT_TRUE(ihdr);
  EXPECT_EQ(ihdr->width, 256);
  EXPECT_EQ(ihdr->height, 256);
  EXPECT_EQ(ihdr->colourType, 6);
  EXPECT_EQ(ihdr->bitDepth, 8);
  // Only 256 reaches the --png-from threshold; the 48..16 images stay bitmaps.
  for (std::size_t k = 1; k < e.size(); ++k) EXPECT_FALSE(isPng(e[k].block)) << k;

  // The PNG is the single-size 256 image with its alpha.
  ASSERT_EQ(cli({"convert", "--size", "256", path("src.png"), path("ref.ico")}).status, 0);
  const std::optional<Icon> ref = loadIconFile(path("ref.ico"));
  ASSERT_TRUE(ref);
  // The PNG block is exactly what IconPngBytes makes at 32 bits from the single-size 256
  // conversion.
  EXPECT_TRUE(e[0].block == IconPngBytes(*ref, 32));

  // The display loader takes the first entry's size and draws the same pixels.
  const std::optional<Icon> shown = loadIconFile(path("w.ico"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width(), 256);
  EXPECT_TRUE(IconPngBytes(*shown, 32) == IconPngBytes(*ref, 32));

  // The splitter takes its bit count from the IHDR (the size from the entry bytes, 0 for 256,
  // described as 256) and copies the block unchanged.
  std::vector<std::string> files, descs;
  std::filesystem::create_directory(path("split"));
  // All five images are extracted into split, with descriptions filled in parallel with the file
  // names.
  ASSERT_EQ(ExtractIconFileImages(path("w.ico"), files, descs, path("split") + "/").count, 5);
  EXPECT_EQ(descs[0], " 0# 256x256x32bits");
  const std::vector<Entry> split = entriesOf(readBytes(files[0]));
  ASSERT_EQ(split.size(), 1u);
  EXPECT_TRUE(split[0].block == e[0].block);

  if (haveIcotool()) {
    const auto listed = icotoolList(path("w.ico"));
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[0], (std::array<int, 3>{256, 256, 32}));
  }

  // The threshold counts pixels of the larger side; a PNG-form image below 32 bits is the
  // finished image, opaque where the mask is clear.
  ASSERT_EQ(cli({"convert", "--preset", "favicon", "--png-from", "32", "--depth", "8",
                 path("src.png"), path("f.ico")})
                .status,
            0);
  // With favicon's 48, 32 and 16 and a threshold of 32, the 48 and 32 images are PNG and 16 stays
  // a bitmap.
  const std::vector<Entry> f = entriesOf(readBytes(path("f.ico")));
  ASSERT_EQ(f.size(), 3u);
  EXPECT_TRUE(isPng(f[0].block));
  EXPECT_TRUE(isPng(f[1].block));
  EXPECT_FALSE(isPng(f[2].block));
  ASSERT_EQ(
      cli({"convert", "--size", "48", "--depth", "8", path("src.png"), path("ref8.ico")}).status,
      0);
  const std::optional<Icon> ref8 = loadIconFile(path("ref8.ico"));
  ASSERT_TRUE(ref8);
  // At 8 bits the PNG block equals IconPngBytes of the 8-bit single-size icon, that is, the
  // finished palette image.
  EXPECT_TRUE(f[0].block == IconPngBytes(*ref8, 8));

  // "none" stores every image as a bitmap, as the default does; 1 stores every image as PNG.
  for (const char* form : {"none", "1"})
    ASSERT_EQ(cli({"convert", "--preset", "favicon", "--png-from", form, path("src.png"),
                   path(std::string("f-") + form + ".ico")})
                  .status,
              0);
  ASSERT_EQ(cli({"convert", "--preset", "favicon", path("src.png"), path("f-default.ico")}).status,
            0);
  // --png-from none and leaving the option out must write identical files.
  EXPECT_EQ(readBytes(path("f-none.ico")), readBytes(path("f-default.ico")));
  for (const Entry& all : entriesOf(readBytes(path("f-1.ico")))) EXPECT_TRUE(isPng(all.block));
}

TEST_F(CliMulti, BatchWritesTheGoodOnesAndReportsTheBadOne) {
  // Text named .png, so it fails to decode.
  std::ofstream(path("bad.png")) << "not a picture";
  // Its output name, src.ico, collides with the one src.png produces in the same batch.
  ASSERT_TRUE(writeBmpFile(Bitmap(8, 8, PixelFormat::Pf24), path("src.bmp")));
  const std::string out = path("out");
  const Outcome r =
      cli({"convert", "--force", "--size", "16", "--size", "32", "-o", out, path("src.png"),
           path("bad.png"), path("flat.bmp"), path("src.bmp"), path("missing.gif")});
  // Status 1 because at least one input failed, even though good ones were written.
  EXPECT_EQ(r.status, 1);
  // Each good picture as its own multi-size conversion would write it.
  ASSERT_EQ(
      cli({"convert", "--size", "16", "--size", "32", path("src.png"), path("src-ref.ico")}).status,
      0);
  ASSERT_EQ(cli({"convert", "--size", "16", "--size", "32", path("flat.bmp"), path("flat-ref.ico")})
                .status,
            0);
  // Batch outputs equal the standalone multi-size conversions byte for byte.
  EXPECT_EQ(readBytes(out + "/src.ico"), readBytes(path("src-ref.ico")));
  EXPECT_EQ(readBytes(out + "/flat.ico"), readBytes(path("flat-ref.ico")));
  EXPECT_FALSE(fileExists(out + "/bad.ico"));
  EXPECT_FALSE(fileExists(out + "/missing.ico"));
  EXPECT_NE(r.err.find("bad.png"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("missing.gif"), std::string::npos) << r.err;
  // src.bmp would land on src.ico, just written from src.png: refused even with --force.
  EXPECT_NE(r.err.find("src.bmp"), std::string::npos) << r.err;
  // stderr is no terminal here: messages only, no progress line.
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
  EXPECT_TRUE(r.out.empty());
}

TEST_F(CliMulti, ExistingIconsAreReplacedOnlyWithForce) {
  // Both the single-file mode and the batch mode are checked against an existing target.
  const std::string single = path("keep.ico"), batchDir = path("b");
  std::filesystem::create_directory(batchDir);
  const std::vector<std::pair<std::vector<std::string>, std::string>> modes = {
      {{"convert", "--size", "16", path("src.png"), single}, single},
      {{"convert", "--size", "16", "-o", batchDir, path("flat.bmp"), path("src.png")},
       batchDir + "/src.ico"},
  };
  for (const auto& [args, target] : modes) {
    // The target is filled with a four-byte marker that no icon would have.
    std::ofstream(target) << "keep";
    Outcome r = cli(args);
    // Without --force the run is refused with status 1, names the option, and leaves the marker
    // untouched.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(target), (Bytes{'k', 'e', 'e', 'p'}));
    std::vector<std::string> forced = args;
    // --force goes right after the command name, before its other options.
    forced.insert(forced.begin() + 1, "--force");
    r = cli(forced);
    EXPECT_EQ(r.status, 0) << r.err;
    // Only --size 16 was given, so the replaced file holds a single image.
    EXPECT_EQ(entriesOf(readBytes(target)).size(), 1u);
  }
  // In the batch the other picture was converted in both runs.
  EXPECT_TRUE(fileExists(batchDir + "/flat.ico"));
}

// The cases cover each picture kind the conversion reads: PNG, BMP, JPEG in both extensions and
// forms, GIF frames and WMF, each checked by the loaded icon's size.
TEST_F(CliMulti, EveryPictureKindOfTheOpenDialog) {
  test::writeBytes(path("p.jpg"), test::makeJpeg(test::JpegKind::Rgb, 20, 10));
  test::writeBytes(path("p.JPEG"), test::makeJpeg(test::JpegKind::Progressive, 12, 18));
  test::GifFrameSpec small{0, 0, 4, 4, {}, std::vector<std::uint8_t>(16, 1)};
  test::GifFrameSpec wide{2, 3, 10, 6, {}, std::vector<std::uint8_t>(60, 2)};
  test::writeBytes(path("p.gif"),
                   test::makeGif(30, 30, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, {small, wide}));
  // The expected size of this picture is the 100 x 50 in the case list below.
  test::writeBytes(path("p.wmf"), test::makeWmf(1500, 750, 1440, 150, 150, 300, 300));
  const std::vector<std::pair<std::vector<std::string>, std::array<int, 2>>> cases = {
      {{path("src.png")}, {40, 30}},
      {{path("flat.bmp")}, {24, 20}},
      {{path("p.jpg")}, {20, 10}},
      {{path("p.JPEG")}, {12, 18}},
      {{path("p.gif")}, {30, 30}},                  // frame 0 by default
      {{"--frame", "1", path("p.gif")}, {30, 30}},  // every frame is the whole screen
      {{path("p.wmf")}, {100, 50}},
  };
  for (const auto& [args, size] : cases) {
    std::vector<std::string> full{"convert", "--force"};
    full.insert(full.end(), args.begin(), args.end());
    full.push_back(path("kind.ico"));
    const Outcome r = cli(full);
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(args) << r.err;
    // The size is read back through the display loader rather than from the directory bytes.
    const std::optional<Icon> icon = loadIconFile(path("kind.ico"));
    ASSERT_TRUE(icon) << ::testing::PrintToString(args);
    EXPECT_EQ(icon->width(), size[0]) << ::testing::PrintToString(args);
    EXPECT_EQ(icon->height(), size[1]) << ::testing::PrintToString(args);
  }
  // The GIF has two frames, indexed 0 and 1, so frame 2 fails with status 1, names the file and
  // writes no icon.
  const Outcome r = cli({"convert", "--frame", "2", path("p.gif"), path("none.ico")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("p.gif"), std::string::npos) << r.err;
  EXPECT_FALSE(fileExists(path("none.ico")));

  // A picture that cannot be decoded: the program's one message, naming the file and why.
  const Bytes jpeg = test::makeJpeg(test::JpegKind::Rgb, 32, 32);
  // A JPEG cut after 100 bytes and a text file named .png.
  const std::vector<std::pair<std::string, Bytes>> broken = {
      {"cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + 100)},
      {"note.png", Bytes{'n', 'o', 't', 'e', '\n'}},
  };
  // The reasons pair with the broken files by index.
  const std::vector<PictureReason> reasons = {PictureReason::CutShort, PictureReason::NotPng};
  for (std::size_t i = 0; i < broken.size(); ++i) {
    test::writeBytes(path(broken[i].first), broken[i].second);
    const Outcome b = cli({"convert", path(broken[i].first), path("none.ico")});
    EXPECT_EQ(b.status, 1);
    // stderr must be exactly one line: the program name and the shared unreadable-picture message
    // for that file and reason.
    EXPECT_EQ(b.err, "quorlen-cli: " +
                         messages::unreadablePicture(path(broken[i].first), reasons[i]) + "\n");
    EXPECT_FALSE(fileExists(path("none.ico")));
  }
}

TEST_F(CliMulti, ExtractSeveralFilesWithABadOneAmongThem) {
  // The loop below expects five images from this file and from its copy.
  const std::string multi = std::string(QUORLEN_TEST_DATA) + "/multi.ico";
  std::filesystem::copy_file(multi, path("other.ico"));
  // The last argument is the output folder; the missing middle file fails without stopping the
  // other two.
  const Outcome r = cli({"extract", multi, path("missing.ico"), path("other.ico"), path("x")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.ico"), std::string::npos) << r.err;
  for (int i = 0; i < 5; ++i) {
    for (const char* base : {"multi", "other"}) {
      // Each image lands as base-index.ico, and its path is printed on its own stdout line.
      const std::string file = path("x") + "/" + base + "-" + std::to_string(i) + ".ico";
      EXPECT_TRUE(fileExists(file)) << file;
      EXPECT_NE(r.out.find(file + "\n"), std::string::npos) << file;
    }
  }
  // With --quiet and only good inputs, the run exits 0.
  EXPECT_EQ(cli({"extract", "--quiet", multi, path("other.ico"), path("y")}).status, 0);
}

TEST_F(CliMulti, TopngAndTobmpWriteWhatTheSaveCommandWrites) {
  // A 48-pixel 32-bit image first (the one displayed) and a 16-pixel 8-bit one last (whose bit
  // count the description takes), and a plain 32-bit icon.
  ASSERT_EQ(cli({"convert", "--size", "48", "--size", "16", "--depth", "32", "--depth", "8",
                 path("src.png"), path("two.ico")})
                .status,
            0);
  ASSERT_EQ(cli({"convert", path("src.png"), path("one.ico")}).status, 0);
  // The bit count passed to the reference export is the one the description takes: 8 for two.ico's
  // last image, 32 for one.ico.
  const std::vector<std::pair<std::string, int>> icons = {{"two.ico", 8}, {"one.ico", 32}};
  for (const auto& [name, bits] : icons) {
    SCOPED_TRACE(name);
    const std::optional<Icon> icon = loadIconFile(path(name));
    ASSERT_TRUE(icon);
    // The command-line output must equal the library's export of the same loaded icon byte for
    // byte.
    ASSERT_EQ(cli({"topng", "--force", path(name), path("cli.png")}).status, 0);
    ASSERT_TRUE(IconToPng(*icon, bits, path("ref.png")));
    EXPECT_EQ(readBytes(path("cli.png")), readBytes(path("ref.png")));

    ASSERT_EQ(cli({"tobmp", "--force", path(name), path("cli.bmp")}).status, 0);
    // With no --background, tobmp fills the background with black.
    ASSERT_TRUE(IconToBmp(*icon, rgb(0, 0, 0), path("ref.bmp")));
    EXPECT_EQ(readBytes(path("cli.bmp")), readBytes(path("ref.bmp")));
    ASSERT_EQ(
        cli({"tobmp", "--force", "--background", "FF8000", path(name), path("cli.bmp")}).status, 0);
    // FF8000 is read as hex RRGGBB, giving 255, 128, 0.
    ASSERT_TRUE(IconToBmp(*icon, rgb(255, 128, 0), path("ref.bmp")));
    EXPECT_EQ(readBytes(path("cli.bmp")), readBytes(path("ref.bmp")));
  }
  // Failures: an unreadable icon, an existing picture without --force, a bad colour.
  std::ofstream(path("junk.ico")) << "junk";
  std::ofstream(path("keep.png")) << "keep";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string words;
  };
  // Bad input gives status 1 and usage mistakes give 2. topng takes no --background at all, and a
  // missing output name prints topng's usage.
  const std::vector<Case> cases = {
      {{"topng", path("junk.ico"), path("j.png")}, 1, "junk.ico"},
      {{"tobmp", path("missing.ico"), path("j.bmp")}, 1, "missing.ico"},
      {{"topng", path("one.ico"), path("keep.png")}, 1, "--force"},
      {{"tobmp", "--background", "red", path("one.ico"), path("j.bmp")}, 2, "--background"},
      {{"topng", "--background", "000000", path("one.ico"), path("j.png")}, 2, "--background"},
      {{"topng", path("one.ico")}, 2, "Usage: quorlen-cli topng"},
  };
  for (const Case& c : cases) {
    const Outcome r = cli(c.args);
    EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
  }
  // No failing case may leave an output behind, and keep.png keeps its marker.
  EXPECT_FALSE(fileExists(path("j.png")));
  EXPECT_FALSE(fileExists(path("j.bmp")));
  EXPECT_EQ(readBytes(path("keep.png")), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST_F(CliMulti, EveryHelpListsItsOptionsWithDefaults) {
  const Outcome top = cli({"--help"});
  ASSERT_EQ(top.status, 0);
  // Each command appears in the top-level help on a line indented by two spaces and followed by a
  // space.
  for (const char* name : {"convert", "extract", "join", "list", "tobmp", "topng"})
    EXPECT_NE(top.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
  // Every option line of a command's help names its default.
  for (const char* name : {"convert", "extract", "topng", "tobmp"}) {
    const Outcome h = cli({name, "--help"});
    ASSERT_EQ(h.status, 0);
    // The options block runs from the Options: heading to the first blank line after it.
    const std::string options = h.out.substr(h.out.find("Options:\n"));
    std::istringstream lines(options.substr(0, options.find("\n\n")));
    std::string line, entry;
    std::vector<std::string> entries;
    // This drops the Options: heading itself.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      // A line starting with two spaces and a dash begins a new option. Continuation lines are
      // joined to it, so a default mentioned on a wrapped line still counts.
      if (line.rfind("  -", 0) == 0 && !entry.empty()) entries.push_back(entry), entry.clear();
      entry += line;
    }
    // The last option has no following option line to flush it, so it is added here.
    entries.push_back(entry);
    for (const std::string& e : entries)
      EXPECT_NE(e.find("default"), std::string::npos) << name << ": " << e;
  }
}

}  // namespace
}  // namespace quorlen
