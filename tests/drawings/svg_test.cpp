// SVG drawings: rendered by the helper like rsvg-convert renders them, each icon size drawn for
// itself (sharper than shrinking a large rendering), crafted documents ending in bounded time
// with a clear error, nothing outside the document loaded; and quorlen-cli convert's sizes made
// from the drawing or from a picture given for the size.
#include <sys/wait.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/convert_road.h"
#include "editor/drawn_sizes.h"
#include "editor/fit_picture.h"
#include "iconfile/splitter.h"
#include "platform/file_io.h"
#include "platform/fitted_load.h"
#include "platform/icon_loader.h"
#include "platform/picture_convert.h"
#include "platform/png_codec.h"
#include "platform/svg_codec.h"
#include "tests/decoders/fixtures.h"

namespace quorlen {
namespace {

using Bytes = std::vector<std::uint8_t>;
const std::string kData = std::string(QUORLEN_TEST_DATA_DIR) + "/svg/";

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes gzip(const Bytes& in) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, uLong(in.size())) + 64);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

bool haveRsvgConvert() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

// A 32-bit straight-alpha image laid over a background grey level: channel values 0..255.
double overBackground(const Bitmap& bm, int x, int y, int c, int bg) {
  const std::uint8_t* p = bm.scanLine(y) + std::size_t(x) * 4;
  const double a = bm.bits() == 32 ? p[3] / 255.0 : 1.0;
  return p[c] * a + bg * (1 - a);
}

// Normalised RMSE of two images laid over black or white.
double rmse(const Bitmap& a, const Bitmap& b, int bg) {
  EXPECT_EQ(a.width(), b.width());
  EXPECT_EQ(a.height(), b.height());
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int c = 0; c < 3; ++c) {
        const double d = (overBackground(a, x, y, c, bg) - overBackground(b, x, y, c, bg)) / 255;
        sum += d * d;
      }
  return std::sqrt(sum / (3.0 * a.width() * a.height()));
}

// Edge contrast: the mean difference between neighbouring pixels over white.
double edgeContrast(const Bitmap& bm) {
  Bitmap c = bm;
  c.setFormat(PixelFormat::Pf32);
  double sum = 0;
  int n = 0;
  for (int y = 0; y + 1 < c.height(); ++y)
    for (int x = 0; x + 1 < c.width(); ++x)
      for (int k = 0; k < 3; ++k) {
        const double v = overBackground(c, x, y, k, 255);
        sum += std::abs(v - overBackground(c, x + 1, y, k, 255)) +
               std::abs(v - overBackground(c, x, y + 1, k, 255));
        n += 2;
      }
  return sum / n;
}

class Drawings : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_.path(name); }
  test::TempDir dir_;
};

TEST_F(Drawings, EachSizeMatchesRsvgConvertOverBlackAndWhite) {
  if (!haveRsvgConvert()) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  // The compressed form of a drawing reads like the drawing itself.
  test::writeBytes(path("gradient.svgz"), gzip(*readWholeFile(kData + "gradient-stroke.svg")));
  const std::vector<std::string> files = {kData + "gradient-stroke.svg", kData + "text.svg",
                                          kData + "adwaita-folder-symbolic.svg",
                                          path("gradient.svgz")};
  for (const std::string& file : files)
    for (int n : {16, 24, 32, 48, 256}) {
      SCOPED_TRACE(file + " at " + std::to_string(n));
      const std::string ref = path("ref.png");
      const std::string cmd = "rsvg-convert -w " + std::to_string(n) + " -h " + std::to_string(n) +
                              " -o '" + ref + "' '" + file + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
      LoadedPicture peer = pngToBitmap(ref);
      ASSERT_TRUE(peer.ok());
      peer.bitmap.setFormat(PixelFormat::Pf32);
      SvgResult ours = renderSvgFile(file, n, n);
      ASSERT_TRUE(ours.ok()) << svgErrorText(ours.error);
      EXPECT_LE(rmse(ours.bitmap, peer.bitmap, 0), 0.02);
      EXPECT_LE(rmse(ours.bitmap, peer.bitmap, 255), 0.02);
    }
}

TEST_F(Drawings, OwnSizeFitsInsideTheLimitKeepingProportions) {
  struct Case {
    const char* name;
    int maxSide, w, h;
  } cases[] = {{"own size", 256, 96, 48}, {"fitted", 32, 32, 16}, {"never enlarged", 4096, 96, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SvgResult r = decodeSvgFile(kData + "text.svg", c.maxSide);
    ASSERT_TRUE(r.ok()) << svgErrorText(r.error);
    EXPECT_EQ(r.bitmap.width(), c.w);
    EXPECT_EQ(r.bitmap.height(), c.h);
    EXPECT_EQ(r.bitmap.format(), PixelFormat::Pf32);
  }
  // By content when the name says nothing; the Load command's loader fits it to 256.
  test::writeBytes(path("drawing.dat"), *readWholeFile(kData + "text.svg"));
  EXPECT_EQ(sniffPictureKind(path("drawing.dat")), PictureKind::Svg);
  LoadedPicture fitted = loadFittedPicture(path("drawing.dat"), 0, 64);
  ASSERT_TRUE(fitted.ok());
  EXPECT_EQ(fitted.bitmap.width(), 64);
  EXPECT_EQ(fitted.bitmap.height(), 32);
}

TEST_F(Drawings, SmallSizesAreDrawnForThemselvesAndSharpenedOnRequest) {
  const std::string file = kData + "gradient-stroke.svg";
  SvgResult big = renderSvgFile(file, 256, 256);
  ASSERT_TRUE(big.ok());
  ConvertOptions o;
  o.width = o.height = 16;
  const ConvertResult shrunk = ConvertPicture(big.bitmap, o);
  // What convert makes the 16 x 16 image from: the drawing rendered at 16 x 16.
  const LoadedPicture own = PictureForSize(file, big.bitmap, o, "");
  ASSERT_TRUE(own.ok());
  SvgResult direct = renderSvgFile(file, 16, 16);
  ASSERT_TRUE(direct.ok());
  EXPECT_TRUE(own.bitmap == direct.bitmap);
  const ConvertResult drawn = ConvertPicture(own.bitmap, o);
  // A stretch onto the picture's own size keeps its pixels.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(drawn.xorBmp.pixel(x, y), direct.bitmap.pixel(x, y)) << x << "," << y;
      ASSERT_EQ(drawn.xorBmp.alpha(x, y), direct.bitmap.alpha(x, y)) << x << "," << y;
    }
  // Cairo's coverage antialiasing and the road's exact area average are the same filter, so the
  // drawn size is as sharp as the shrunk one (and as rsvg-convert's, above); the light unsharp
  // mask of --sharpen is what raises the edge contrast of small sizes.
  EXPECT_GE(edgeContrast(drawn.xorBmp), edgeContrast(shrunk.xorBmp) * 0.97);
  o.sharpen = true;
  EXPECT_GT(edgeContrast(ConvertPicture(big.bitmap, o).xorBmp), edgeContrast(shrunk.xorBmp) * 1.15);
  o.sharpen = false;

  // A wide drawing keeps its proportions in a square icon: rendered at 32 x 16, centred.
  const LoadedPicture wide = loadFittedPicture(kData + "text.svg", 0, kMaxIconSide);
  ASSERT_TRUE(wide.ok());
  o.width = o.height = 32;
  const LoadedPicture wideOwn = PictureForSize(kData + "text.svg", wide.bitmap, o, "");
  EXPECT_EQ(wideOwn.bitmap.width(), 32);
  EXPECT_EQ(wideOwn.bitmap.height(), 16);
  // Placed unscaled, the picture as loaded is used.
  o.stretch = false;
  EXPECT_EQ(PictureForSize(kData + "text.svg", wide.bitmap, o, "").bitmap.width(), 96);
}

TEST_F(Drawings, CraftedDocumentsEndWithAClearErrorInBoundedTime) {
  std::string nested;
  for (int i = 0; i < 20000; ++i) nested += "<g>";
  // Each entity holds ten of the one before it.
  std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
  char prev = 'a';
  for (char e = 'b'; e <= 'k'; ++e, ++prev) {
    std::string body;
    for (int i = 0; i < 10; ++i) body += std::string("&") + prev + ";";
    laughs += std::string("<!ENTITY ") + e + " \"" + body + "\">";
  }
  laughs +=
      "]><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><text>&k;"
      "</text></svg>";
  const Bytes bomb = gzip(Bytes(40u << 20, ' '));
  struct Case {
    const char* name;
    Bytes bytes;
    SvgError error;
  } cases[] = {
      {"entity expansion", text(laughs), SvgError::Corrupt},
      {"deep nesting",
       text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">" + nested),
       SvgError::Corrupt},
      {"not xml", text("<svg this is not a drawing"), SvgError::Corrupt},
      {"not svg at all", text("hello, world"), SvgError::NotSvg},
      {"empty", Bytes{}, SvgError::NotSvg},
      {"cut gzip", Bytes(bomb.begin(), bomb.begin() + 100), SvgError::NotSvg},
      {"gzip bomb", bomb, SvgError::TooLarge},
      {"huge own size",
       text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1e9\" height=\"1e9\"/>"),
       SvgError::TooLarge},
      {"no size at all", text("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), SvgError::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    SvgResult r = decodeSvg(c.bytes, kMaxBitmapSide);
    EXPECT_EQ(r.error, c.error) << svgErrorText(r.error);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
  }
  // A huge drawing fitted to the icon range is only drawn small.
  SvgResult fitted = decodeSvg(
      text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1e6\" height=\"5e5\" "
           "viewBox=\"0 0 1e9 5e8\"><rect width=\"1e9\" height=\"5e8\" fill=\"red\"/></svg>"),
      256);
  ASSERT_TRUE(fitted.ok()) << svgErrorText(fitted.error);
  EXPECT_EQ(fitted.bitmap.width(), 256);
  EXPECT_EQ(fitted.bitmap.height(), 128);

  // Work without end is stopped at the time limit.
  std::string slow =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\">"
      "<filter id=\"f\"><feGaussianBlur stdDeviation=\"300\"/></filter>";
  for (int i = 0; i < 400; ++i)
    slow += "<rect filter=\"url(#f)\" x=\"" + std::to_string(i) +
            "\" width=\"4000\" "
            "height=\"4000\" fill=\"#" +
            std::to_string(100000 + i) + "\"/>";
  slow += "</svg>";
  SvgLimits quick;
  quick.timeoutMs = 1500;
  quick.cpuSeconds = 2;
  const auto start = std::chrono::steady_clock::now();
  SvgResult stopped = decodeSvg(text(slow), 4000, quick);
  EXPECT_FALSE(stopped.ok());
  EXPECT_TRUE(stopped.error == SvgError::Timeout || stopped.error == SvgError::HelperFailed)
      << svgErrorText(stopped.error);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(Drawings, NothingOutsideTheDocumentIsLoaded) {
  // A red PNG beside the drawing, named by a relative and an absolute reference; an embedded
  // data: URL is drawn.
  Bitmap red(8, 8, PixelFormat::Pf32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      red.setPixel(x, y, rgb(255, 0, 0));
      red.setAlpha(x, y, 255);
    }
  ASSERT_TRUE(writePngRgbaFile(red, path("red.png")));
  const std::string absolute = "file://" + path("red.png");
  const std::string doc =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"24\" height=\"8\">"
      "<image x=\"0\" width=\"8\" height=\"8\" xlink:href=\"red.png\"/>"
      "<image x=\"8\" width=\"8\" height=\"8\" xlink:href=\"" +
      absolute +
      "\"/>"
      "<rect x=\"16\" width=\"8\" height=\"8\" fill=\"url(" +
      absolute +
      "#p)\"/>"
      "</svg>";
  test::writeBytes(path("refs.svg"), text(doc));
  SvgResult r = decodeSvgFile(path("refs.svg"), 256);
  ASSERT_TRUE(r.ok()) << svgErrorText(r.error);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(r.bitmap.alpha(x, y), 0) << x << "," << y;
  const std::string embedded =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"><image width=\"1\" "
      "height=\"1\" href=\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' "
      "width='1' height='1'%3E%3Crect width='1' height='1' fill='blue'/%3E%3C/svg%3E\"/></svg>";
  SvgResult e = decodeSvg(text(embedded), 256);
  ASSERT_TRUE(e.ok()) << svgErrorText(e.error);
  EXPECT_EQ(e.bitmap.alpha(0, 0), 255);
  EXPECT_EQ(e.bitmap.pixel(0, 0), rgb(0, 0, 255));
}

TEST_F(Drawings, SvgSniffing) {
  struct Case {
    const char* name;
    std::string head;
    bool svg;
  } cases[] = {
      {"plain", "<svg xmlns='http://www.w3.org/2000/svg'>", true},
      {"declaration, comment, doctype with subset",
       "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- x > y -->\n<!DOCTYPE svg [<!ENTITY e 'x'>]>\n<svg>",
       true},
      {"prefixed", "<svg:svg xmlns:svg='http://www.w3.org/2000/svg'>", true},
      {"html", "<!DOCTYPE html><html><svg>", false},
      {"svgfoo element", "<svgfoo>", false},
      {"unclosed comment", "<!-- <svg>", false},
  };
  for (const Case& c : cases) EXPECT_EQ(looksLikeSvg(text(c.head)), c.svg) << c.name;
}

#ifdef QUORLEN_CLI
std::vector<Icon> iconImages(const std::string& file) {
  std::vector<Icon> out;
  const auto bytes = readWholeFile(file);
  if (!bytes) return out;
  for (const IconImageRef& ref : ScanIconDirectory(*bytes))
    if (auto icon = decodeIconImage(std::span(*bytes).subspan(ref.offset, ref.size)))
      out.push_back(std::move(*icon));
  return out;
}

int runCli(const std::string& args) {
  const int st =
      std::system((std::string("'") + QUORLEN_CLI + "' " + args + " 2>/dev/null").c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_F(Drawings, ConvertDrawsEachSizeAndTakesGivenPicturesAsTheyAre) {
  // A hand-drawn 16 x 16 picture with a transparent corner.
  Bitmap small(16, 16, PixelFormat::Pf32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      small.setPixel(x, y, (x + y) % 2 ? rgb(255, 0, 0) : rgb(0, 0, 255));
      small.setAlpha(x, y, x < 3 && y < 3 ? 0 : 255);
    }
  ASSERT_TRUE(writePngRgbaFile(small, path("small.png")));
  const std::string svg = kData + "gradient-stroke.svg";
  const std::string out = path("out.ico");
  ASSERT_EQ(runCli("convert --size 48 --size 32 --size 16='" + path("small.png") + "' '" + svg +
                   "' '" + out + "'"),
            0);
  const auto images = iconImages(out);
  ASSERT_EQ(images.size(), 3u);
  // 48 and 32: the drawing rendered at that size, kept as rendered.
  for (int k = 0; k < 2; ++k) {
    const int n = k == 0 ? 48 : 32;
    SvgResult ref = renderSvgFile(svg, n, n);
    ASSERT_TRUE(ref.ok());
    const Icon& icon = images[std::size_t(k)];
    ASSERT_EQ(icon.width(), n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if (ref.bitmap.alpha(x, y) > 0) {
          ASSERT_EQ(icon.colour().pixel(x, y), ref.bitmap.pixel(x, y))
              << n << ": " << x << "," << y;
        }
  }
  // 16: the given picture, pixel for pixel, its transparent corner kept.
  const Icon& given = images[2];
  ASSERT_EQ(given.width(), 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(given.colour().alpha(x, y), small.alpha(x, y));
      if (small.alpha(x, y)) {
        EXPECT_EQ(given.colour().pixel(x, y), small.pixel(x, y));
      }
    }

  // A given picture that cannot be read fails the icon with a message; nothing is written.
  EXPECT_EQ(runCli("convert --size 16='" + path("missing.png") + "' '" + svg + "' '" +
                   path("none.ico") + "'"),
            1);
  EXPECT_FALSE(fileExists(path("none.ico")));
  EXPECT_EQ(runCli("convert --size 16= '" + svg + "' '" + path("none.ico") + "'"), 2);
}
#endif

}  // namespace
}  // namespace quorlen
