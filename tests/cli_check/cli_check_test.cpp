// quorlen-cli check as a user runs it (its lines, warnings and exit statuses), and every icon file
// quorlen-cli writes (convert at every depth and in both forms, cursors with their hot spots,
// extract of icons, cursors and animated cursors, join of icons and of cursors) checked clean,
// listed by icotool without a warning and read by ImageMagick with the pixels Quorlen reads.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "iconfile/icon_check.h"
#include "iconfile/icon_export.h"
#include "iconfile/splitter.h"
#include "platform/byte_reader.h"
#include "platform/icon_loader.h"
#include "platform/png_codec.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using test::Bytes;
using test::readBytes;
using test::writeBytes;

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

class CliCheck : public ::testing::Test {
 protected:
  // A shell command line; its stdout and stderr.
  Outcome shell(const std::string& line) {
    Outcome r;
    const std::string errFile = dir_ / "stderr.txt";
    FILE* p = ::popen((line + " 2>" + quote(errFile)).c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::stringstream ss;
    ss << std::ifstream(errFile).rdbuf();
    r.err = ss.str();
    return r;
  }
  Outcome cli(const std::vector<std::string>& args) {
    std::string line = quote(QUORLEN_CLI);
    for (const auto& a : args) line += " " + quote(a);
    return shell(line);
  }
  std::string path(const std::string& name) const { return dir_ / name; }
  test::TempFolder dir_;
};

TEST_F(CliCheck, OneLinePerFindingAndTheExitStatus) {
  const Bytes good = test::dibBlock(16, 16, 32, 0xFF102030u);
  Bytes noMask = good;
  noMask.resize(noMask.size() - 64);
  writeBytes(path("good.ico"), test::icoFile({good}));
  writeBytes(path("bad.ico"), test::icoFile({noMask, good}));
  writeBytes(path("wide.ico"), test::icoFile({test::dibBlock(16, 8, 32, 0xFF000000u)}));

  Outcome r = cli({"check", path("good.ico")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");

  r = cli({"check", path("good.ico"), path("bad.ico"), path("wide.ico")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, path("bad.ico") + ": mask-short: image 1 (16x16): the AND mask is missing\n" +
                       path("bad.ico") +
                       ": duplicate: warning: image 2 (16x16): image 1 has the same size and "
                       "depth (32 bits); only one of them is used\n" +
                       path("wide.ico") +
                       ": not-square: warning: image 1 (16x8): the image is 16x8; consumers "
                       "expect square icons and may stretch it\n");

  // Warnings alone leave the status 0; a target's rule is an error.
  EXPECT_EQ(cli({"check", path("wide.ico")}).status, 0);
  r = cli({"check", "--for", "favicon", path("good.ico")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, path("good.ico") +
                       ": missing-size: no 32x32 image; a favicon needs the sizes 16, 32 and 48\n" +
                       path("good.ico") +
                       ": missing-size: no 48x48 image; a favicon needs the sizes 16, 32 and 48\n");

  // A file that cannot be read is reported on stderr; the others are still checked.
  r = cli({"check", path("missing.ico"), path("bad.ico")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(path("missing.ico")), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("mask-short"), std::string::npos);

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"check"}, {"check", "--for", "mac", path("good.ico")}, {"check", "--x", "f.ico"}}) {
    r = cli(args);
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_NE(r.err.find("Usage: quorlen-cli check"), std::string::npos);
  }
}

bool have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// A 40 x 30 picture with transparent, soft and opaque parts in many colours.
void writePicture(const std::string& path) {
  Bitmap pic(40, 30, PixelFormat::Pf32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      pic.setPixel(x, y, rgb(x * 6, y * 8, (x * y) & 0xFF));
      pic.setAlpha(x, y, x < 5 ? 0 : x < 15 ? std::uint8_t(x * 16) : 255);
    }
  ASSERT_TRUE(writePngRgbaFile(pic, path));
}

TEST_F(CliCheck, EveryFileQuorlenWritesIsCleanAndReadAlikeByPeers) {
  writePicture(path("pic.png"));
  std::filesystem::create_directory(path("out"));
  const std::string out = path("out") + "/";
  const std::string corpus = std::string(QUORLEN_TESTS_DIR) + "/output_hashes/corpus/";
  std::vector<std::vector<std::string>> runs;
  for (const char* d : {"1", "4", "8", "16", "24", "32"})
    runs.push_back(
        {"convert", "--size", "32", "--depth", d, path("pic.png"), out + "depth" + d + ".ico"});
  const std::vector<std::string> sizes = {
      "--size",  "256", "--size",  "48", "--size",  "32", "--size",  "24", "--size",  "16",
      "--depth", "32",  "--depth", "8",  "--depth", "4",  "--depth", "24", "--depth", "1"};
  for (const char* form : {"none", "1", "48"}) {
    std::vector<std::string> run = {"convert", "--png-from", form};
    run.insert(run.end(), sizes.begin(), sizes.end());
    run.insert(run.end(), {path("pic.png"), out + "multi-png-" + form + ".ico"});
    runs.push_back(run);
  }
  runs.push_back({"convert", "--preset", "windows", "--png-from", "256", path("pic.png"),
                  out + "windows.ico"});
  runs.push_back({"convert", path("pic.png"), out + "own-size.ico"});
  // Adaptive palettes with dithering, sharpened small sizes, a picture given for one size, and
  // drawings rendered at each size.
  runs.push_back({"convert", "--size", "32", "--size", "16", "--depth", "8", "--depth", "4",
                  "--palette", "adaptive", "--dither", path("pic.png"), out + "adaptive.ico"});
  runs.push_back({"convert", "--sharpen", "--size", "16", "--size=32=" + corpus + "rgb24.bmp",
                  path("pic.png"), out + "sharpened-given.ico"});
  const std::string data = std::string(QUORLEN_TESTS_DIR) + "/data/";
  runs.push_back({"convert", "--preset", "windows", "--png-from", "256",
                  data + "svg/gradient-stroke.svg", out + "drawing.ico"});
  runs.push_back(
      {"convert", "--size", "48", data + "webp/user-trash-lossy.webp", out + "webp.ico"});
  runs.push_back({"convert", "--size", "32", "-o", path("batch"), corpus + "pal4.bmp",
                  corpus + "rgb565.bmp", corpus + "rle8.bmp"});
  // Cursors: a hot spot scaled to each size, in both image forms.
  runs.push_back({"convert", "--cursor", "5,7", "--size", "48", "--size", "32", "--png-from", "48",
                  path("pic.png"), out + "cursor.cur"});
  for (const auto& run : runs) ASSERT_EQ(cli(run).status, 0) << run.back();
  ASSERT_EQ(cli({"extract", out + "multi-png-48.ico", corpus + "arrow.cur", corpus + "depth24.ico",
                 data + "thumbnail/hourglass.ani", path("extracted")})
                .status,
            0);
  ASSERT_EQ(cli({"join", out + "joined.ico", out + "depth4.ico", out + "windows.ico",
                 corpus + "depth24.ico"})
                .status,
            0);
  ASSERT_EQ(cli({"join", out + "joined.cur", corpus + "arrow.cur", out + "cursor.cur"}).status, 0);

  const bool icotool = have("icotool"), magick = have("convert");
  std::size_t files = 0;
  for (const char* folder : {"out", "batch", "extracted"})
    for (const auto& item : std::filesystem::directory_iterator(path(folder))) {
      const std::string file = item.path().string();
      ++files;
      const Bytes bytes = readBytes(file);
      // No errors; of the warnings only those that the choices asked for.
      for (const IconFinding& f : CheckIconFile(bytes)) {
        const bool chosen =
            (f.code == "not-square" && file.find("own-size") != std::string::npos) ||
            (f.code == "bitmap-256" && file.find("png-none") != std::string::npos);
        EXPECT_TRUE(chosen) << file << ": " << f.code << ": " << f.explanation;
      }
      // Neither peer reads 16-bit icon images (icotool: "compressed image data not supported"
      // for the 5-6-5 bit fields, "palette too large" for 5-5-5; ImageMagick 6: "insufficient
      // image data"); Windows does. They are checked by the checker alone.
      if (file.find("depth16") != std::string::npos) continue;
      if (icotool) {
        const Outcome listed = shell("icotool -l " + quote(file));
        EXPECT_EQ(listed.status, 0) << file;
        EXPECT_EQ(listed.err, "") << file;
      }
      if (!magick) continue;
      // Each image as ImageMagick reads it, against Quorlen's own reading of the same block:
      // the same alpha everywhere, the same colour wherever a pixel shows.
      const std::vector<IconImageRef> refs = ScanIconDirectory(bytes);
      for (std::size_t k = 0; k < refs.size(); ++k) {
        const auto block = std::span(bytes).subspan(refs[k].offset, refs[k].size);
        const std::string single = path("single.ico");
        writeBytes(single, SingleIconFileBytes(block));
        const std::optional<Icon> icon = loadIconFile(single);
        ASSERT_TRUE(icon) << file << " image " << k;
        const Bitmap ours = IconRgba(*icon, EntryFromImageBlock(block).bitCount);
        const Outcome peer =
            shell("convert " + quote(file + "[" + std::to_string(k) + "]") + " -depth 8 RGBA:-");
        ASSERT_EQ(peer.out.size(), std::size_t(ours.width()) * ours.height() * 4)
            << file << " image " << k << "\n"
            << peer.err;
        int differing = 0;
        for (int y = 0; y < ours.height(); ++y)
          for (int x = 0; x < ours.width(); ++x) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(
                &peer.out[(std::size_t(y) * ours.width() + x) * 4]);
            const Color c = ours.pixel(x, y);
            const std::uint8_t a = ours.alpha(x, y);
            if (p[3] != a ||
                (a != 0 && (p[0] != redOf(c) || p[1] != greenOf(c) || p[2] != blueOf(c))))
              ++differing;
          }
        EXPECT_EQ(differing, 0) << file << " image " << k;
      }
    }
  EXPECT_GE(files, 20u);
}

}  // namespace
}  // namespace quorlen
