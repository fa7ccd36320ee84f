// A 48-megapixel JPEG and a 37-megapixel PNG, both beyond the 32 megapixels a whole picture may
// hold, become icons through quorlen-cli while the process's peak memory stays far below one
// whole decoded picture (144 MB each). Memory only: no time is asserted.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/icon_loader.h"
#include "tests/decoders/fixtures.h"

namespace fs = std::filesystem;

namespace quorlen {
namespace {

struct ChildRun {
  int status = -1;
  long peakKiB = 0;  // the child's largest resident set
};

ChildRun runCli(const std::vector<std::string>& args) {
  std::vector<std::string> all{QUORLEN_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "wb", stdout)) ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ChildRun r;
  int ws = 0;
  rusage usage{};
  if (pid > 0 && ::wait4(pid, &ws, 0, &usage) == pid) {
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    r.peakKiB = usage.ru_maxrss;
  }
  return r;
}

// A w x h RGBA PNG written row by row: a soft-edged disc over transparency.
void writeBigPng(const std::string& path, int w, int h) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(std::size_t(w) * 4);
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double d = std::hypot(x - cx, y - cy);
      png_byte* p = &row[std::size_t(x) * 4];
      p[0] = 0;
      p[1] = 100;
      p[2] = 200;
      p[3] = png_byte(d >= r ? 0 : std::min(255.0, (r - d) * 0.05 * 255));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

class BigPictures : public ::testing::Test {
 protected:
  test::TempDir dir_;

  // Converts `picture` to a 48 x 48 icon; `top` is the first row the picture covers (the
  // margins above it are transparent), and its centre is opaque.
  void convertsInBoundedMemory(const std::string& picture, int top) {
    const std::string icon = dir_.path("out.ico");
    const ChildRun r = runCli({"convert", "--size", "48", picture, icon});
    ASSERT_EQ(r.status, 0);
    const auto loaded = loadIconFile(icon);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->width(), 48);
    ASSERT_EQ(loaded->colour().bits(), 32);
    if (top > 0) {
      EXPECT_EQ(loaded->colour().alpha(24, top - 1), 0);
    }
    EXPECT_EQ(loaded->colour().alpha(24, 24), 255);
    std::printf("peak memory of quorlen-cli: %ld KiB\n", r.peakKiB);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own memory hides the decoder's";
#else
    EXPECT_LT(r.peakKiB, 64 * 1024) << "a whole picture would take over 140 MB";
#endif
  }
};

TEST_F(BigPictures, FortyEightMegapixelJpegIsDecodedScaled) {
  const std::string jpg = dir_.path("photo.jpg");
  test::writeBytes(jpg, test::makeJpeg(test::JpegKind::Rgb, 8000, 6000, 0xFF0000, 0x0000FF, 75));
  convertsInBoundedMemory(jpg, 6);  // 48 x 36 from row 6
}

TEST_F(BigPictures, ThirtySevenMegapixelPngIsShrunkRowByRow) {
  const std::string png = dir_.path("disc.png");
  writeBigPng(png, 6144, 6144);
  convertsInBoundedMemory(png, 0);
}

}  // namespace
}  // namespace quorlen
