// Every picture of the corpus loads as its peer shows it: the Load command's conversion of the
// file against the peer's decoding kept in ref/ (ImageMagick, with -coalesce for GIF frames;
// wmf2svg and rsvg-convert for metafiles), both laid over black and over white, at the
// picture's own size. The bound is a normalised root-mean-square error of 0.02.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/picture_convert.h"
#include "platform/png_codec.h"

namespace quorlen {
namespace {

namespace fs = std::filesystem;

constexpr double kBound = 0.02;

// What the program sees: a 32-bit picture with any non-zero alpha byte is transparent by it,
// every other picture is opaque.
std::vector<double> rgba(const Bitmap& b) {
  bool hasAlpha = false;
  if (b.format() == PixelFormat::Pf32)
    for (int y = 0; y < b.height() && !hasAlpha; ++y)
      for (int x = 0; x < b.width() && !hasAlpha; ++x) hasAlpha = b.alpha(x, y) != 0;
  std::vector<double> out;
  out.reserve(std::size_t(b.width()) * std::size_t(b.height()) * 4);
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const Color c = b.pixel(x, y);
      out.insert(out.end(), {double(redOf(c)), double(greenOf(c)), double(blueOf(c)),
                             hasAlpha ? double(b.alpha(x, y)) : 255.0});
    }
  return out;
}

// Normalised RMSE of the two pictures laid over the grey level `background`.
double rmseOver(const std::vector<double>& a, const std::vector<double>& b, double background) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      const double va = (a[i + c] * a[i + 3] + background * (255 - a[i + 3])) / 255;
      const double vb = (b[i + c] * b[i + 3] + background * (255 - b[i + 3])) / 255;
      sum += (va - vb) * (va - vb);
    }
  }
  return std::sqrt(sum / double(a.size() / 4 * 3)) / 255;
}

// Pictures that are mostly text: two text engines (FreeType through libwmf here, Pango in the
// peer) place and smooth glyph edges differently by fractions of a pixel, which on thin strokes
// is most of the picture; they are compared by their ink instead (TextDrawsThePeersInk).
const std::vector<std::string> kTextPictures = {"crafted-text.wmf"};

struct Sample {
  std::string file;  // in the corpus
  int frame;         // GIF frame, else 0
  std::string ref;   // the peer's picture in ref/
};

std::vector<Sample> corpus() {
  std::vector<Sample> out;
  const fs::path dir(QUORLEN_PICTURES);
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    const std::string stem = entry.path().stem().string();
    if (std::find(kTextPictures.begin(), kTextPictures.end(), name) != kTextPictures.end())
      continue;
    if (ext == ".png" || ext == ".wmf") {
      out.push_back({name, 0, stem + ".png"});
    } else if (ext == ".gif") {
      for (int k = 0; fs::exists(dir / "ref" / (stem + "-" + std::to_string(k) + ".png")); ++k)
        out.push_back({name, k, stem + "-" + std::to_string(k) + ".png"});
    }
  }
  std::sort(out.begin(), out.end(), [](const Sample& a, const Sample& b) { return a.ref < b.ref; });
  return out;
}

class RealPicture : public ::testing::TestWithParam<Sample> {};

TEST_P(RealPicture, LoadsAsItsPeerShowsIt) {
  const Sample& s = GetParam();
  const fs::path dir(QUORLEN_PICTURES);
  const LoadedPicture ours = loadPictureAsBitmap((dir / s.file).string(), s.frame);
  ASSERT_TRUE(ours.ok()) << s.file << ": " << ours.detail;
  const auto peer = decodePngFile((dir / "ref" / s.ref).string());
  ASSERT_TRUE(peer) << s.ref;
  ASSERT_EQ(ours.bitmap.width(), peer->rgba.width());
  ASSERT_EQ(ours.bitmap.height(), peer->rgba.height());
  const std::vector<double> a = rgba(ours.bitmap), b = rgba(peer->rgba);
  const double overBlack = rmseOver(a, b, 0), overWhite = rmseOver(a, b, 255);
  EXPECT_LE(overBlack, kBound) << s.ref << " over black";
  EXPECT_LE(overWhite, kBound) << s.ref << " over white";
  RecordProperty("rmse_over_black", std::to_string(overBlack));
  RecordProperty("rmse_over_white", std::to_string(overWhite));
}

INSTANTIATE_TEST_SUITE_P(Corpus, RealPicture, ::testing::ValuesIn(corpus()),
                         [](const ::testing::TestParamInfo<Sample>& param) {
                           std::string n = param.param.ref.substr(0, param.param.ref.size() - 4);
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

// How much ink a picture over white holds (the sum of 1 - brightness over its pixels) and where
// its centre lies.
struct Ink {
  double amount = 0, x = 0, y = 0;
};
Ink inkOf(const Bitmap& b, Color paper) {
  Ink ink;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const Color c = b.pixel(x, y);
      const double v = std::max(0.0, double(redOf(paper) + greenOf(paper) + blueOf(paper)) -
                                         double(redOf(c) + greenOf(c) + blueOf(c))) /
                       765;
      ink.amount += v;
      ink.x += v * x;
      ink.y += v * y;
    }
  if (ink.amount > 0) {
    ink.x /= ink.amount;
    ink.y /= ink.amount;
  }
  return ink;
}

// Text in the fonts the set-up installs: the same ink as the peer's drawing (within 5 %), in
// the same place (within half a pixel), at the same size.
TEST(RealPictureCorpus, TextDrawsThePeersInk) {
  const fs::path dir(QUORLEN_PICTURES);
  for (const std::string& name : kTextPictures) {
    SCOPED_TRACE(name);
    const LoadedPicture ours = loadPictureAsBitmap((dir / name).string());
    ASSERT_TRUE(ours.ok()) << ours.detail;
    const std::string ref = fs::path(name).stem().string() + ".png";
    const auto peer = decodePngFile((dir / "ref" / ref).string());
    ASSERT_TRUE(peer);
    ASSERT_EQ(ours.bitmap.width(), peer->rgba.width());
    ASSERT_EQ(ours.bitmap.height(), peer->rgba.height());
    const Color paper = peer->rgba.pixel(0, 0);
    EXPECT_EQ(ours.bitmap.pixel(0, 0), paper);
    const Ink a = inkOf(ours.bitmap, paper), b = inkOf(peer->rgba, paper);
    ASSERT_GT(b.amount, 50);
    EXPECT_NEAR(a.amount, b.amount, b.amount * 0.05);
    EXPECT_NEAR(a.x, b.x, 0.5);
    EXPECT_NEAR(a.y, b.y, 0.5);
  }
}

// Each GIF has exactly the frames its peer shows; one more is no frame.
TEST(RealPictureCorpus, GifFrameCountsMatchThePeer) {
  const fs::path dir(QUORLEN_PICTURES);
  int gifs = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".gif") continue;
    ++gifs;
    int frames = 0;
    while (fs::exists(dir / "ref" /
                      (entry.path().stem().string() + "-" + std::to_string(frames) + ".png")))
      ++frames;
    ASSERT_GT(frames, 1) << entry.path();
    EXPECT_EQ(loadPictureAsBitmap(entry.path().string(), frames).error,
              PictureLoadError::NoSuchFrame)
        << entry.path();
  }
  EXPECT_GE(gifs, 1);
}

}  // namespace
}  // namespace quorlen
