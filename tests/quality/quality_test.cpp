// The quality suite: real pictures (tests/data/quality, README there) become icons at 16, 32, 48
// and 256 with quorlen-cli's defaults, and each icon, read back by ImageMagick as an outside
// reader, is compared with ImageMagick's careful result of the same picture
//   convert PICTURE -background none -resize WxH -gravity center -extent WxH
// laid over black and over white (normalised RMSE of the red, green and blue bytes). A halo or
// a dark fringe at soft edges, squashed proportions or a shifted picture show as large errors.
//
// The bound is 0.04. Quorlen resamples with an area average (box filter), ImageMagick with its
// Mitchell filter; on fine detail at 16 x 16 these two filters alone differ by about 0.04, so a
// case also passes when Quorlen is within 0.005 of ImageMagick's own box filter
// (-filter box, same command). With QUORLEN_QUALITY_TABLE=FILE the figures are written there as
// a Markdown table, with the error of ImageMagick's own ICO output of the careful result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/png_codec.h"
#include "tests/decoders/fixtures.h"

namespace quorlen {
namespace {

constexpr int kSizes[] = {16, 32, 48, 256};
constexpr double kBound = 0.04;
constexpr double kBoxMargin = 0.005;

struct Picture {
  const char* file;
  const char* what;
};
const Picture kPictures[] = {
    {"inkscape-logo.png", "soft-edged logo with alpha, 256"},
    {"logo-palette-trns.png", "palette logo with tRNS, 256"},
    {"imagemagick-logo.png", "logo with alpha, 256"},
    {"user-trash.png", "icon-theme icon, 256"},
    {"computer-512.png", "icon-theme icon, 512"},
    {"inkscape-symbolic-grey.png", "grey with alpha, 256"},
    {"ticotico.jpg", "photo, 500 x 371"},
    {"lines-text.png", "thin lines and text, 256"},
    {"ring-hole.png", "transparent hole, 300 x 200"},
    {"docs.png", "picture with alpha, 210 x 221"},
    {"cc-by-sa.png", "badge, 150 (enlarged)"},
    {"soft-circle.png", "soft circle, 64 (enlarged)"},
};

bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

std::string quoted(const std::string& s) { return "'" + s + "'"; }

Bitmap readPng(const std::string& path) {
  auto png = decodePngFile(path);
  return png ? png->rgba : Bitmap();
}

// Normalised RMSE of two pictures with alpha laid over a grey level (0 black, 255 white).
double OverRmse(const Bitmap& a, const Bitmap& b, int background) {
  if (a.empty() || a.width() != b.width() || a.height() != b.height()) return 1;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const std::uint8_t* p = a.scanLine(y);
    const std::uint8_t* q = b.scanLine(y);
    for (int x = 0; x < a.width(); ++x, p += 4, q += 4)
      for (int c = 0; c < 3; ++c) {
        const double u = (p[c] * p[3] + background * (255.0 - p[3])) / 255;
        const double v = (q[c] * q[3] + background * (255.0 - q[3])) / 255;
        sum += (u - v) * (u - v);
      }
  }
  return std::sqrt(sum / (3.0 * a.width() * a.height())) / 255;
}

struct Errors {
  double black = 1, white = 1;
};
Errors Compare(const Bitmap& reference, const Bitmap& seen) {
  return {OverRmse(reference, seen, 0), OverRmse(reference, seen, 255)};
}

void PrintTo(const Picture& p, std::ostream* os) { *os << p.file; }

class Quality : public ::testing::TestWithParam<Picture> {
 protected:
  test::TempDir dir_;
};

TEST_P(Quality, IconsLookLikeThePeersResult) {
  if (!run("command -v convert")) GTEST_SKIP() << "ImageMagick's convert is missing";
  const Picture& pic = GetParam();
  const std::string in = std::string(QUORLEN_QUALITY_DATA) + "/" + pic.file;

  // One multi-size icon with the defaults, read back by the peer: out-0.png ... out-3.png.
  const std::string icon = dir_.path("icon.ico");
  std::string cmd = std::string(QUORLEN_CLI) + " convert";
  for (int n : kSizes) cmd += " --size " + std::to_string(n);
  ASSERT_TRUE(run(cmd + " " + quoted(in) + " " + quoted(icon))) << cmd;
  ASSERT_TRUE(run("convert " + quoted(icon) + " PNG32:" + quoted(dir_.path("out-%d.png"))));

  // The peer's careful results, with its default filter and with a box filter.
  std::string peer = "convert -respect-parentheses " + quoted(in) + " -background none";
  for (int n : kSizes) {
    const std::string geometry = std::to_string(n) + "x" + std::to_string(n);
    for (const char* filter : {"", "box"}) {
      const std::string out = std::string(*filter ? "box-" : "ref-") + std::to_string(n) + ".png";
      peer += std::string(" \\( -clone 0") + (*filter ? " -filter box" : "") + " -resize " +
              geometry + " -gravity center -extent " + geometry +
              " -write PNG32:" + quoted(dir_.path(out)) + " +delete \\)";
    }
  }
  ASSERT_TRUE(run(peer + " null:")) << peer;

  const char* table = std::getenv("QUORLEN_QUALITY_TABLE");
  for (std::size_t k = 0; k < std::size(kSizes); ++k) {
    const int n = kSizes[k];
    const std::string tag = std::string(pic.file) + " at " + std::to_string(n);
    const Bitmap ref = readPng(dir_.path("ref-" + std::to_string(n) + ".png"));
    const Bitmap ours = readPng(dir_.path("out-" + std::to_string(k) + ".png"));
    ASSERT_EQ(ref.width(), n) << tag;
    ASSERT_EQ(ours.width(), n) << tag;
    ASSERT_EQ(ours.height(), n) << tag;
    const Errors e = Compare(ref, ours);
    const Errors box = Compare(ref, readPng(dir_.path("box-" + std::to_string(n) + ".png")));
    EXPECT_TRUE(e.black <= kBound || e.black <= box.black + kBoxMargin)
        << tag << " over black: " << e.black << " (box filter " << box.black << ")";
    EXPECT_TRUE(e.white <= kBound || e.white <= box.white + kBoxMargin)
        << tag << " over white: " << e.white << " (box filter " << box.white << ")";

    if (!table) continue;
    // ImageMagick's own icon of its careful result, read back the same way.
    const std::string geometry = std::to_string(n) + "x" + std::to_string(n);
    const std::string imIcon = dir_.path("im.ico"), imBack = dir_.path("im.png");
    Errors im;
    if (run("convert " + quoted(in) + " -background none -resize " + geometry +
            " -gravity center -extent " + geometry + " " + quoted(imIcon)) &&
        run("convert " + quoted(imIcon) + " PNG32:" + quoted(imBack)))
      im = Compare(ref, readPng(imBack));
    std::ofstream out(table, std::ios::app);
    char row[256];
    std::snprintf(row, sizeof row, "| %s (%s) | %d | %.4f | %.4f | %.4f | %.4f | %.4f | %.4f |\n",
                  pic.file, pic.what, n, e.black, e.white, im.black, im.white, box.black,
                  box.white);
    out << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Suite, Quality, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<Picture>& row) {
                           std::string name;
                           for (const char* c = row.param.file; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

}  // namespace
}  // namespace quorlen
