// quorlen-cli convert as a process: it writes exactly the icon of the convert road, keeps an
// existing file without --force, and reports bad input and usage errors by exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "editor/convert_road.h"
#include "iconfile/ico_writer.h"
#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "platform/png_codec.h"

namespace quorlen {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary directory, named after the test, which is emptied before and
// removed after.
class ConvertCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quorlen_convert_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears whatever an earlier interrupted run left behind, so existing-file checks start from
    // nothing.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs the CLI's convert with stderr discarded, returning its exit status, or -1 when the
  // process did not exit normally.
  static int Run(const std::string& args) {
    const std::string cmd = std::string(QUORLEN_CLI) + " convert " + args + " 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  fs::path dir_;
};

// A 20 x 12 picture: a gradient with a white border and, for 32 bits, soft alpha.
Bitmap Picture(PixelFormat f) {
  // For example, pixel (5, 3) is rgb(60, 60, 90) with alpha 135; the largest values, x = 18 and y
  // = 10, give 216, 200 and alpha 226, all within a byte.
  Bitmap p(20, 12, f);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool border = x == 0 || y == 0 || x == 19 || y == 11;
      p.setPixel(x, y, border ? 0xFFFFFF : rgb(x * 12, y * 20, 90));
      if (f == PixelFormat::Pf32) p.setAlpha(x, y, border ? 0 : std::uint8_t(100 + x * 7));
    }
  return p;
}

// Each case converts the same BMP twice, once through the CLI with args and once through
// ConvertPicture with options meant to match, and the two icon files must be byte-identical.
TEST_F(ConvertCli, WritesTheIconOfTheConvertRoad) {
  struct Case {
    const char* name;
    PixelFormat format;
    std::string args;
    ConvertOptions options;
  };
  // Matches the args "--transparent FFFFFF --similarity 3 --depth 8 --size 16", where one --size
  // number sets both width and height.
  ConvertOptions keyed;
  keyed.transparent = true;
  keyed.key = 0xFFFFFF;
  keyed.similarity = 3;
  keyed.depthBits = 8;
  keyed.width = 16;
  keyed.height = 16;
  ConvertOptions flat;
  flat.depthBits = 24;
  flat.opacityThreshold = 128;
  flat.canvas = rgb(0x10, 0x20, 0x30);
  flat.smooth = false;
  // Matches "--size 32x24 --no-stretch --no-auto-alpha".
  ConvertOptions placed;
  placed.width = 32;
  placed.height = 24;
  placed.stretch = false;
  placed.autoAlpha = false;
  const Case cases[] = {
      {"defaults, own alpha", PixelFormat::Pf32, "", ConvertOptions{}},
      {"key colour, 8 bits", PixelFormat::Pf24,
       "--transparent FFFFFF --similarity 3 --depth 8 --size 16", keyed},
      {"flattened over canvas", PixelFormat::Pf32,
       "--depth 24 --opacity-threshold 128 --canvas 102030 --no-smooth", flat},
      {"unstretched, alpha ignored", PixelFormat::Pf32, "--size 32x24 --no-stretch --no-auto-alpha",
       placed},
  };
  // The counter gives every case its own input, output and expected file names.
  int n = 0;
  for (const auto& c : cases) {
    const std::string in = Path("in" + std::to_string(n) + ".bmp");
    const std::string out = Path("out" + std::to_string(n) + ".ico");
    const std::string expected = Path("expected" + std::to_string(n) + ".ico");
    ++n;
    ASSERT_TRUE(writeBmpFile(Picture(c.format), in));
    ASSERT_EQ(Run(c.args + " " + in + " " + out), 0) << c.name;
    // The expected icon is built from the same file the CLI read, so both sides start from
    // identical pixels.
    PictureResult pic = LoadPictureFile(in);
    ASSERT_TRUE(pic.bitmap);
    ConvertResult r = ConvertPicture(*pic.bitmap, c.options);
    ASSERT_TRUE(WriteIconFile(r.xorBmp, r.andBmp, expected));
    EXPECT_EQ(readWholeFile(out), readWholeFile(expected)) << c.name;
  }
}

// Exit status 0 is success, 1 is a failure of the input or output file, and 2 is a usage error.
TEST_F(ConvertCli, PngInputAndExitStatuses) {
  const std::string png = Path("in.png");
  ASSERT_TRUE(writePngRgbaFile(Picture(PixelFormat::Pf32), png));
  const std::string out = Path("out.ico");
  EXPECT_EQ(Run(png + " " + out), 0);
  const auto first = readWholeFile(out);
  ASSERT_TRUE(first);

  // out.ico already exists from the run above, so without --force the CLI exits 1 and leaves the
  // bytes unchanged.
  EXPECT_EQ(Run("--depth 1 " + png + " " + out), 1);  // exists: kept
  EXPECT_EQ(readWholeFile(out), first);
  EXPECT_EQ(Run("--force --depth 1 " + png + " " + out), 0);
  // A 1-bit icon differs from the default one, which proves --force really overwrote the file.
  EXPECT_NE(readWholeFile(out), first);

  EXPECT_EQ(Run(Path("missing.png") + " " + Path("m.ico")), 1);
  // A file named .png holding text must exit 1 and create no output file.
  ASSERT_TRUE(writeFileAtomic(Path("text.png"), std::vector<std::uint8_t>{'h', 'i'}));
  EXPECT_EQ(Run(Path("text.png") + " " + Path("t.ico")), 1);
  EXPECT_FALSE(fileExists(Path("t.ico")));

  // Each argument is out of range, malformed or unknown, and each must exit 2.
  for (const char* bad : {"--size 0", "--size 257", "--depth 7", "--similarity 0", "--canvas FFF",
                          "--opacity-threshold 256", "--bogus"})
    EXPECT_EQ(Run(std::string(bad) + " " + png + " " + Path("u.ico")), 2) << bad;
  // An input path with no output path is a usage error.
  EXPECT_EQ(Run(png), 2);
}

}  // namespace
}  // namespace quorlen
