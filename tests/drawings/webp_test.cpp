// WebP pictures: still ones with alpha against dwebp, an animation's frames as a viewer composes
// them (against its lossless sources and webpmux's frame count), crafted files refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/picture_convert.h"
#include "platform/webp_codec.h"
#include "tests/decoders/fixtures.h"

namespace quorlen {
namespace {

// Directory of the WebP test data, ending in a slash so that file names can be appended directly.
const std::string kWebp = std::string(QUORLEN_TEST_DATA_DIR) + "/webp/";

// Asks the shell's command -v for the tool and throws its output away; exit status 0 means the
// tool is on PATH, and the tests use this to skip or omit the checks that need it.
bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Equal colours where visible, equal alpha everywhere.
void expectSamePicture(const Bitmap& a, const Bitmap& b) {
  // Sizes are asserted first so the loops below index both bitmaps in range; an ASSERT here
  // returns only from this helper.
  ASSERT_EQ(a.width(), b.width());
  ASSERT_EQ(a.height(), b.height());
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      ASSERT_EQ(a.alpha(x, y), b.alpha(x, y)) << x << "," << y;
      // Colour is compared only where alpha is above 0, so pixels with alpha 0 may differ in
      // colour without failing.
      if (a.alpha(x, y) > 0) {
        ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
      }
    }
}

TEST(Webp, StillPicturesWithAlphaMatchDwebp) {
  if (!have("dwebp")) GTEST_SKIP() << "dwebp (webp) is not installed";
  test::TempDir dir;
  for (const char* name : {"soft-circle-lossless.webp", "user-trash-lossy.webp"}) {
    SCOPED_TRACE(name);
    // The same reference path is used in every iteration, and dwebp overwrites it each time.
    const std::string ref = dir.path("ref.png");
    // The paths are wrapped in single quotes so the shell keeps a path with spaces as one
    // argument.
    ASSERT_EQ(std::system(("dwebp -quiet '" + kWebp + name + "' -o '" + ref + "'").c_str()), 0);
    LoadedPicture peer = pngToBitmap(ref);
    ASSERT_TRUE(peer.ok());
    // The reference is brought to Pf32, the format our loader is expected to return, so both
    // bitmaps carry alpha for the comparison.
    peer.bitmap.setFormat(PixelFormat::Pf32);
    LoadedPicture ours = loadPictureAsBitmap(kWebp + name);
    ASSERT_TRUE(ours.ok()) << ours.detail;
    EXPECT_EQ(ours.bitmap.format(), PixelFormat::Pf32);
    expectSamePicture(ours.bitmap, peer.bitmap);
  }
}

TEST(Webp, AnimationFramesAreTheComposedCanvas) {
  const WebpResult r = decodeWebpFile(kWebp + "anim.webp");
  ASSERT_TRUE(r.ok()) << webpErrorText(r.error);
  EXPECT_EQ(r.image.width, 24);
  EXPECT_EQ(r.image.height, 16);
  // This is an ASSERT because frames[k] is indexed below for k up to 2.
  ASSERT_EQ(r.image.frames.size(), 3u);
  // The frame count is cross-checked only when webpmux is installed; otherwise the count comes
  // from our decoder alone.
  if (have("webpmux")) {
    FILE* p = ::popen(("webpmux -info '" + kWebp + "anim.webp'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string info;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) info += buf;
    ::pclose(p);
    EXPECT_NE(info.find("Number of frames: 3"), std::string::npos) << info;
  }
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    LoadedPicture source = pngToBitmap(kWebp + "anim-frame" + std::to_string(k) + ".png");
    ASSERT_TRUE(source.ok());
    // A 24-bit source has no alpha, so after conversion every pixel's alpha is set to 255 rather
    // than relying on what setFormat puts there.
    const bool opaque = source.bitmap.bits() == 24;
    source.bitmap.setFormat(PixelFormat::Pf32);
    if (opaque) {
      for (int y = 0; y < source.bitmap.height(); ++y)
        for (int x = 0; x < source.bitmap.width(); ++x) source.bitmap.setAlpha(x, y, 255);
    }
    expectSamePicture(r.image.frames[std::size_t(k)], source.bitmap);
    // The loaders take the chosen frame.
    LoadedPicture one = loadPictureAsBitmap(kWebp + "anim.webp", k);
    ASSERT_TRUE(one.ok());
    EXPECT_TRUE(one.bitmap == r.image.frames[std::size_t(k)]);
  }
  // Index 3 is one past the last of the three frames.
  EXPECT_EQ(loadPictureAsBitmap(kWebp + "anim.webp", 3).error, PictureLoadError::NoSuchFrame);
}

TEST(Webp, CraftedFilesAreRefused) {
  const auto still = *readWholeFile(kWebp + "soft-circle-lossless.webp");
  const auto anim = *readWholeFile(kWebp + "anim.webp");
  // Wraps a body in a RIFF container: "RIFF", a 32-bit little-endian size of the body plus 4 for
  // "WEBP", then "WEBP" and the body; riff("") gives size 4 and 12 bytes in all.
  auto riff = [](const std::string& body) {
    const std::uint32_t n = std::uint32_t(body.size() + 4);
    std::string whole = "RIFF";
    // Byte i is n shifted right by 8*i, and the char conversion keeps its low byte, so the size is
    // written low byte first.
    for (int i = 0; i < 4; ++i) whole += char(n >> (8 * i));
    whole += "WEBP" + body;
    return std::vector<std::uint8_t>(whole.begin(), whole.end());
  };
  // An extended header (VP8X) claiming a 16384 x 16384 canvas with animation, and nothing else.
  std::string vp8x = "VP8X";
  vp8x += std::string("\x0A\x00\x00\x00", 4);
  vp8x += std::string("\x02\x00\x00\x00", 4);
  vp8x += std::string("\xFF\x3F\x00\xFF\x3F\x00", 6);
  WebpLimits fewFrames;
  // 24*16*2 = 768 pixels is room for two 24 x 16 canvases, but anim.webp has three (1152 pixels),
  // so it must fail with TooManyFrames.
  fewFrames.maxStripPixels = 24 * 16 * 2;
  // Each case pairs the input bytes and limits with the error expected; {} leaves the limits at
  // their defaults.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    WebpLimits limits;
    WebpError error;
  } cases[] = {
      {"not riff", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, {}, WebpError::NotWebp},
      {"empty riff", riff(""), {}, WebpError::Corrupt},
      {"cut short",
       std::vector<std::uint8_t>(still.begin(), still.begin() + 40),
       {},
       WebpError::Corrupt},
      {"huge canvas", riff(vp8x), {}, WebpError::TooLarge},
      {"strip over the limit", anim, fewFrames, WebpError::TooManyFrames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeWebp(c.bytes, c.limits).error, c.error);
  }
  // Every truncation and a flipped byte everywhere in the animation: an error or a picture,
  // never a crash.
  for (std::size_t n = 0; n < anim.size(); ++n) {
    // n runs from 0 to size-1, so this covers the empty input and every prefix short of the whole
    // file.
    std::vector<std::uint8_t> cut(anim.begin(), anim.begin() + std::ptrdiff_t(n));
    (void)decodeWebp(cut);
    std::vector<std::uint8_t> flipped = anim;
    // Each copy has exactly one byte changed, at position n.
    flipped[n] ^= 0x5A;
    WebpResult r = decodeWebp(flipped);
    // When a damaged file still decodes, each frame must still be as wide as the canvas.
    if (r.ok()) {
      for (const Bitmap& f : r.image.frames) {
        EXPECT_EQ(f.width(), r.image.width);
      }
    }
  }
}

}  // namespace
}  // namespace quorlen
