// Cursors through quorlen-cli, read back by the program's readers and by the peers: icotool for
// hot spots, libXcursor and xcursorgen for X cursor files, ImageMagick for an animated GIF.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "iconfile/ani_cursor.h"
#include "iconfile/cursor_animation.h"
#include "iconfile/cursor_file.h"
#include "iconfile/icon_export.h"
#include "iconfile/splitter.h"
#include "platform/bmp_codec.h"
#include "platform/icon_loader.h"
#include "tests/cursors/xcursor_peer.h"
#include "tests/support/cursor_corpus.h"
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

Outcome shell(const std::string& line, const std::string& errFile) {
  Outcome r;
  FILE* p = ::popen((line + " 2>" + quote(errFile)).c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(errFile);
  std::stringstream ss;
  ss << e.rdbuf();
  r.err = ss.str();
  return r;
}

std::size_t filesIn(const std::string& folder) {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = std::filesystem::directory_iterator(folder, ec);
       !ec && it != std::filesystem::directory_iterator(); ++it)
    ++n;
  return n;
}

bool have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// The hot spots `icotool -l` shows, one "X,Y" per image.
std::vector<std::string> icotoolHotspots(const std::string& file, const std::string& errFile) {
  std::vector<std::string> spots;
  std::istringstream lines(shell("icotool -l " + quote(file), errFile).out);
  for (std::string line; std::getline(lines, line);) {
    const auto x = line.find("--hotspot-x="), y = line.find("--hotspot-y=");
    if (x == std::string::npos || y == std::string::npos) continue;
    spots.push_back(line.substr(x + 12, line.find(' ', x) - x - 12) + "," + line.substr(y + 12));
  }
  return spots;
}

// Every image of an icon or cursor file decoded as 32-bit pixels, with its hot spot.
struct Shown {
  Bitmap rgba;
  Point hotspot;
};
std::vector<Shown> shownImages(const Bytes& file) {
  std::vector<Shown> out;
  const ByteReader r(file);
  for (const IconImageRef& ref : ScanIconDirectory(file)) {
    const auto icon = decodeIconImage(*r.slice(ref.offset, ref.size));
    out.push_back({icon ? IconRgba(*icon, 32) : Bitmap(),
                   HotspotOf(entryFieldsOf(*r.slice(ref.entryOffset, kIconEntryBytes)))});
  }
  return out;
}

// The images of the corpus at `sides` for `frame`, as the cursor shows them.
std::vector<Shown> corpusShown(const std::vector<int>& sides, int frame) {
  std::vector<Shown> out;
  for (int side : sides)
    out.push_back({IconRgba(test::corpusIcon(side, frame), 32), test::corpusHotspot(side, frame)});
  return out;
}

// The pixels libXcursor reads: ARGB, premultiplied.
std::vector<std::uint32_t> premultiplied(const Bitmap& rgba) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < rgba.height(); ++y)
    for (int x = 0; x < rgba.width(); ++x) {
      const std::uint8_t* p = rgba.scanLine(y) + 4 * x;
      auto pre = [a = p[3]](unsigned v) { return (v * a + 127) / 255; };
      out.push_back((std::uint32_t(p[3]) << 24) | (pre(p[2]) << 16) | (pre(p[1]) << 8) | pre(p[0]));
    }
  return out;
}

// The same images, sizes and hot spots, pixel for pixel as they are shown: alpha and the colour
// it lets through (X cursor files store colours premultiplied, so a partly transparent pixel
// keeps only that).
void expectSameImages(const std::vector<Shown>& a, const std::vector<Shown>& b,
                      const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].rgba.width(), b[i].rgba.width()) << what << " image " << i;
    EXPECT_EQ(premultiplied(a[i].rgba), premultiplied(b[i].rgba)) << what << " image " << i;
    EXPECT_EQ(a[i].hotspot, b[i].hotspot) << what << " image " << i;
  }
}

class Cursors : public ::testing::Test {
 protected:
  Outcome cli(const std::vector<std::string>& args) {
    std::string line = quote(QUORLEN_CLI);
    for (const auto& a : args) line += " " + quote(a);
    return shell(line, dir_ / "stderr.txt");
  }
  std::string err() const { return dir_ / "peer-stderr.txt"; }
  test::TempFolder dir_;
};

// list shows the hot spots, extract writes single-image cursors with them, join puts them
// back into the very same file; icotool reads the same hot spots from every file written.
TEST_F(Cursors, CursorFilesKeepTheirHotspotsThroughListExtractAndJoin) {
  const std::string cur = dir_ / "corpus.cur";
  writeBytes(cur, test::corpusCursor());
  Outcome listed = cli({"list", cur});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::string expected;
  std::vector<std::string> spots;
  for (std::size_t i = 0; i < test::kCursorSides.size(); ++i) {
    const int s = test::kCursorSides[i];
    const Point p = test::corpusHotspot(s);
    spots.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
    expected += std::to_string(i) + "\t" + std::to_string(s) + "\t" + std::to_string(s) + "\t32\t" +
                std::to_string(40 + 4 * s * s + s * ((s + 31) / 32 * 4)) + "\tbmp\t" +
                spots.back() + "\n";
  }
  EXPECT_EQ(listed.out, expected);

  Outcome extracted = cli({"extract", cur, dir_ / "out"});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  std::vector<std::string> joinArgs = {"join", dir_ / "joined.cur"};
  for (std::size_t i = 0; i < spots.size(); ++i) {
    const std::string one = dir_ / ("out/corpus-" + std::to_string(i) + ".cur");
    EXPECT_TRUE(IsCursorFileBytes(readBytes(one))) << one;
    if (have("icotool")) {
      EXPECT_EQ(icotoolHotspots(one, err()), std::vector<std::string>{spots[i]});
    }
    joinArgs.push_back(one);
  }
  ASSERT_EQ(cli(joinArgs).status, 0);
  EXPECT_EQ(readBytes(dir_ / "joined.cur"), readBytes(cur));
  if (have("icotool")) {
    EXPECT_EQ(icotoolHotspots(dir_ / "joined.cur", err()), spots);
  }

  // An icon among the files joined makes an icon file, as before.
  writeBytes(dir_ / "icon.ico", test::icoFile({test::bmpBlock(16, 16, 4)}));
  ASSERT_EQ(cli({"join", dir_ / "mixed.ico", dir_ / "icon.ico", cur}).status, 0);
  EXPECT_FALSE(IsCursorFileBytes(readBytes(dir_ / "mixed.ico")));
}

// convert --cursor: the hot spot follows the picture into every size, rounded, inside the image.
TEST_F(Cursors, ConvertWritesCursorsWithTheHotspotMovedIntoEachSize) {
  ASSERT_TRUE(writeBmpFile(Bitmap(40, 40, PixelFormat::Pf24), dir_ / "square.bmp"));
  ASSERT_TRUE(writeBmpFile(Bitmap(40, 20, PixelFormat::Pf24), dir_ / "wide.bmp"));
  ASSERT_TRUE(writeBmpFile(Bitmap(16, 16, PixelFormat::Pf24), dir_ / "small.bmp"));
  struct Case {
    std::string picture, spot;
    std::vector<std::string> extra;
    std::string expected;  // HOTSPOT column of each size, in order
  } cases[] = {
      {"square.bmp",
       "10,30",
       {"--size", "32", "--size", "48", "--size", "64", "--size", "96", "--size", "128"},
       "8,24 12,36 16,48 24,72 32,96"},
      // Kept proportions: 32 x 16 placed 8 rows down.
      {"wide.bmp", "10,10", {"--size", "32"}, "8,16"},
      {"wide.bmp", "10,10", {"--size", "32", "--stretch"}, "8,16"},
      {"wide.bmp", "10,10", {"--size", "64", "--stretch"}, "16,32"},
      {"wide.bmp", "10,10", {"--size", "32", "--no-stretch"}, "10,10"},
      // A size made from a picture of its own: the hot spot scaled onto it (10,30 of 40 x 40 is
      // 4,12 of 16 x 16), then into the size.
      {"square.bmp", "10,30", {"--size", "32=" + dir_ / "small.bmp"}, "8,24"},
      // Outside the picture: kept inside the image.
      {"square.bmp", "45,0", {"--size", "32", "--png-from", "32"}, "31,0"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"convert", "--force", "--cursor", c.spot};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.push_back(dir_ / c.picture);
    args.push_back(dir_ / "out.cur");
    Outcome r = cli(args);
    ASSERT_EQ(r.status, 0) << c.spot << r.err;
    Outcome listed = cli({"list", dir_ / "out.cur"});
    std::string spots;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);)
      spots += (spots.empty() ? "" : " ") + line.substr(line.rfind('\t') + 1);
    EXPECT_EQ(spots, c.expected) << c.picture << " " << c.spot << " " << c.extra.back();
  }
  if (have("icotool")) {
    EXPECT_EQ(icotoolHotspots(dir_ / "out.cur", err()), std::vector<std::string>{"31,0"});
  }

  // Batch mode names the cursors .cur; usage errors name the option.
  ASSERT_EQ(cli({"convert", "--cursor", "1,2", "-o", dir_ / "batch", dir_ / "square.bmp"}).status,
            0);
  EXPECT_TRUE(IsCursorFileBytes(readBytes(dir_ / "batch/square.cur")));
  for (const char* bad : {"1", "1,", "-1,2", "a,b"}) {
    Outcome r = cli({"convert", "--cursor", bad, dir_ / "square.bmp", dir_ / "x.cur"});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--cursor takes"), std::string::npos) << bad;
  }
}

TEST_F(Cursors, AnimatedCursorsAreListedAndSplitFrameByFrame) {
  const test::CorpusAni corpus = test::corpusAni();
  writeBytes(dir_ / "anim.ani", corpus.bytes);
  Outcome listed = cli({"list", dir_ / "anim.ani"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::istringstream lines(listed.out);
  std::size_t n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    const int frame = int(n / test::kCursorSides.size());
    const int side = test::kCursorSides[n % test::kCursorSides.size()];
    const Point p = test::corpusHotspot(side, frame);
    const std::string tail =
        "\t" + std::to_string(p.x) + "," + std::to_string(p.y) + "\t" + std::to_string(frame);
    EXPECT_EQ(line.rfind(std::to_string(n) + "\t" + std::to_string(side) + "\t", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  }
  EXPECT_EQ(n, 3 * test::kCursorSides.size());

  Outcome extracted = cli({"extract", dir_ / "anim.ani", dir_ / "out"});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  for (int f = 0; f < 3; ++f)
    EXPECT_EQ(readBytes(dir_ / ("out/anim-" + std::to_string(f) + ".cur")), corpus.frames[f]) << f;
  EXPECT_EQ(filesIn(dir_ / "out"), 3u);

  // ani: the frames again, a cursor with its own hot spots, an icon's at 0,0, each shown for
  // 10 jiffies; --hotspot and --rate set them for every frame.
  writeBytes(dir_ / "icon.ico",
             test::icoFile({test::bmpBlock(16, 16, 4), test::bmpBlock(32, 32, 8)}));
  struct Case {
    std::vector<std::string> options;
    Point small, large;  // the icon's hot spots
    std::uint32_t rate;
  } cases[] = {{{}, {0, 0}, {0, 0}, 10},
               {{"--rate", "12", "--hotspot", "30,20"}, {15, 10}, {30, 20}, 12}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"ani", "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {dir_ / "made.ani", dir_ / "out/anim-1.cur", dir_ / "icon.ico"});
    ASSERT_EQ(cli(args).status, 0);
    const Bytes made = readBytes(dir_ / "made.ani");
    const AniCursorResult r = ReadAniCursor(made);
    ASSERT_TRUE(r.cursor) << int(r.problem);
    ASSERT_EQ(r.cursor->frames.size(), 2u);
    if (c.options.empty()) {
      EXPECT_EQ(CursorFrameFileBytes(CursorFromAni(made, *r.cursor).frames[0]), corpus.frames[1]);
    }
    const AniCursorFrame& icon = r.cursor->frames[1];
    ASSERT_EQ(icon.images.size(), 2u);
    EXPECT_TRUE(icon.cursor);
    EXPECT_EQ(HotspotOf(icon.images[0].entry), c.small);  // scaled from 32 to 16
    EXPECT_EQ(HotspotOf(icon.images[1].entry), c.large);
    for (const AniStep& s : r.cursor->ani.steps) EXPECT_EQ(s.rate, c.rate);
  }
}

// Crafted animated cursors end with a message naming the file and the fault, and nothing
// is written.
TEST_F(Cursors, CraftedAnimatedCursorsEndWithAClearMessage) {
  for (const test::CraftedAni& c : test::craftedAnis()) {
    const std::string file = dir_ / (std::string(c.name) + ".ani");
    writeBytes(file, c.file);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list", file},
                                                 {"extract", file, dir_ / "out"},
                                                 {"xcursor", file, dir_ / "x"},
                                                 {"ani", dir_ / "a.ani", file}}) {
      Outcome r = cli(args);
      EXPECT_EQ(r.status, 1) << c.name << " " << args[0];
      EXPECT_EQ(r.out, "") << c.name << " " << args[0];
      EXPECT_EQ(r.err, "quorlen-cli: cannot read '" + file + "': " + c.message + "\n")
          << c.name << " " << args[0];
    }
  }
  EXPECT_EQ(filesIn(dir_ / "out"), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.ani"));
}

// CUR to X cursor to CUR, and ANI to X cursor to ANI: libXcursor reads every size, hot spot,
// pixel and delay, and the files split back into the same images, hot spots and times.
TEST_F(Cursors, XcursorFilesKeepEverySizeHotspotAndDelay) {
  writeBytes(dir_ / "corpus.cur", test::corpusCursor());
  ASSERT_EQ(cli({"xcursor", dir_ / "corpus.cur", dir_ / "corpus.xcur"}).status, 0);
  std::vector<test::PeerXImage> still = test::peerLoadAllImages(dir_ / "corpus.xcur");
  ASSERT_EQ(still.size(), test::kCursorSides.size());
  for (std::size_t i = 0; i < still.size(); ++i) {
    const unsigned side = unsigned(test::kCursorSides[i]);
    const Point p = test::corpusHotspot(int(side));
    EXPECT_EQ(still[i].size, side);
    EXPECT_EQ(still[i].width, side);
    EXPECT_EQ(still[i].xhot, unsigned(p.x));
    EXPECT_EQ(still[i].yhot, unsigned(p.y));
    EXPECT_EQ(still[i].delay, 0u);
    EXPECT_EQ(still[i].pixels, premultiplied(IconRgba(test::corpusIcon(int(side)), 32))) << side;
  }
  ASSERT_EQ(cli({"extract", dir_ / "corpus.xcur", dir_ / "back"}).status, 0);
  expectSameImages(shownImages(readBytes(dir_ / "back/corpus-0.cur")),
                   corpusShown(test::kCursorSides, 0), "CUR to X cursor to CUR");

  const test::CorpusAni corpus = test::corpusAni();
  writeBytes(dir_ / "anim.ani", corpus.bytes);
  ASSERT_EQ(cli({"xcursor", dir_ / "anim.ani", dir_ / "anim.xcur"}).status, 0);
  std::vector<test::PeerXImage> frames = test::peerLoadAllImages(dir_ / "anim.xcur");
  const std::size_t steps = corpus.sequence.size();
  ASSERT_EQ(frames.size(), test::kCursorSides.size() * steps);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const int side = test::kCursorSides[i / steps];
    const std::size_t step = i % steps;
    const int frame = int(corpus.sequence[step]);
    const Point p = test::corpusHotspot(side, frame);
    EXPECT_EQ(frames[i].size, unsigned(side)) << i;
    EXPECT_EQ(frames[i].delay, (corpus.rates[step] * 1000 + 30) / 60) << i;
    EXPECT_EQ(frames[i].xhot, unsigned(p.x)) << i;
    EXPECT_EQ(frames[i].yhot, unsigned(p.y)) << i;
    EXPECT_EQ(frames[i].pixels, premultiplied(IconRgba(test::corpusIcon(side, frame), 32))) << i;
  }
  // Back to an animated cursor: one frame per step, in order, with the step's time.
  ASSERT_EQ(cli({"ani", dir_ / "back.ani", dir_ / "anim.xcur"}).status, 0);
  const Bytes back = readBytes(dir_ / "back.ani");
  const AniCursorResult r = ReadAniCursor(back);
  ASSERT_TRUE(r.cursor) << int(r.problem);
  const CursorAnimation c = CursorFromAni(back, *r.cursor);
  ASSERT_EQ(c.steps.size(), steps);
  for (std::size_t s = 0; s < steps; ++s) {
    EXPECT_EQ(c.steps[s].rate, corpus.rates[s]) << s;
    expectSameImages(shownImages(CursorFrameFileBytes(c.frames[c.steps[s].frame])),
                     corpusShown(test::kCursorSides, int(corpus.sequence[s])),
                     "step " + std::to_string(s));
  }
}

// Real animated cursors (tests/data/thumbnail/README.md says where they come from): the frames
// extract splits off carry the hot spots icotool reads, and the cursor comes back from an X
// cursor file with every step's images, hot spots and time.
TEST_F(Cursors, RealAnimatedCursorsSurviveTheXcursorRoundTrip) {
  std::vector<std::string> files = {QUORLEN_TEST_DATA "/thumbnail/horse3.ani",
                                    QUORLEN_TEST_DATA "/thumbnail/hourglass.ani"};
  const std::string gdk = "/usr/libexec/installed-tests/gdk-pixbuf/test-animation.ani";
  if (std::filesystem::exists(gdk)) files.push_back(gdk);
  for (const std::string& file : files) {
    const Bytes original = readBytes(file);
    const AniCursorResult read = ReadAniCursor(original);
    ASSERT_TRUE(read.cursor) << file << " " << int(read.problem);
    const CursorAnimation before = CursorFromAni(original, *read.cursor);

    if (have("icotool")) {
      ASSERT_EQ(cli({"extract", file, dir_ / "frames"}).status, 0) << file;
      const std::string base = std::filesystem::path(file).stem().string();
      for (std::size_t k = 0; k < before.frames.size(); ++k) {
        std::vector<std::string> ours;
        for (const CursorImage& image : before.frames[k].images) {
          const Point p = HotspotOf(image.entry);
          ours.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
        }
        EXPECT_EQ(
            icotoolHotspots(dir_ / ("frames/" + base + "-" + std::to_string(k) + ".cur"), err()),
            ours)
            << file << " frame " << k;
      }
    }

    ASSERT_EQ(cli({"xcursor", "--force", file, dir_ / "real.xcur"}).status, 0) << file;
    ASSERT_EQ(cli({"ani", "--force", dir_ / "real.ani", dir_ / "real.xcur"}).status, 0) << file;
    const Bytes back = readBytes(dir_ / "real.ani");
    const AniCursorResult again = ReadAniCursor(back);
    ASSERT_TRUE(again.cursor) << file;
    const CursorAnimation after = CursorFromAni(back, *again.cursor);
    ASSERT_EQ(after.steps.size(), before.steps.size()) << file;
    for (std::size_t s = 0; s < before.steps.size(); ++s) {
      EXPECT_EQ(after.steps[s].rate, before.steps[s].rate) << file << " step " << s;
      // Sizes ascending in the X cursor file: compare image by image in that order.
      std::vector<Shown> was =
          shownImages(CursorFrameFileBytes(before.frames[before.steps[s].frame]));
      std::sort(was.begin(), was.end(),
                [](const Shown& a, const Shown& b) { return a.rgba.width() < b.rgba.width(); });
      expectSameImages(shownImages(CursorFrameFileBytes(after.frames[after.steps[s].frame])), was,
                       file + " step " + std::to_string(s));
    }
  }
}

// xcursorgen's file of the same PNG pictures reads as ours does: the same list, the same
// cursor files split from it.
TEST_F(Cursors, XcursorgenFilesReadLikeOurs) {
  if (!have("xcursorgen")) GTEST_SKIP() << "no xcursorgen";
  const test::CorpusAni corpus = test::corpusAni();
  writeBytes(dir_ / "anim.ani", corpus.bytes);
  ASSERT_EQ(cli({"xcursor", dir_ / "anim.ani", dir_ / "ours"}).status, 0);
  std::string config;
  for (int side : test::kCursorSides) {
    for (std::size_t s = 0; s < corpus.sequence.size(); ++s) {
      const int frame = int(corpus.sequence[s]);
      const std::string png = std::to_string(side) + "-" + std::to_string(frame) + ".png";
      writeBytes(dir_ / png, IconPngBytes(test::corpusIcon(side, frame), 32));
      const Point p = test::corpusHotspot(side, frame);
      config += std::to_string(side) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                png + " " + std::to_string((corpus.rates[s] * 1000 + 30) / 60) + "\n";
    }
  }
  writeBytes(dir_ / "config", Bytes(config.begin(), config.end()));
  ASSERT_EQ(shell("cd " + quote(dir_.path()) + " && xcursorgen config theirs", err()).status, 0);
  Outcome ours = cli({"list", dir_ / "ours"}), theirs = cli({"list", dir_ / "theirs"});
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  EXPECT_EQ(theirs.out, ours.out);
  ASSERT_EQ(cli({"extract", dir_ / "ours", dir_ / "theirs", dir_ / "split"}).status, 0);
  for (std::size_t s = 0; s < corpus.sequence.size(); ++s)
    EXPECT_EQ(readBytes(dir_ / ("split/theirs-" + std::to_string(s) + ".cur")),
              readBytes(dir_ / ("split/ours-" + std::to_string(s) + ".cur")))
        << s;
}

// A Windows cursor set with its install.inf becomes a theme libXcursor finds by name.
TEST_F(Cursors, WindowsCursorSetBecomesACursorTheme) {
  const std::string set = dir_ / "set";
  std::filesystem::create_directories(set);
  writeBytes(set + "/Arrow.CUR", test::corpusCursor({32, 48}));
  writeBytes(set + "/busy.ani", test::corpusAni(2, {0, 1, 0}, {4, 8, 12}, {32, 48}).bytes);
  writeBytes(set + "/link.cur", test::corpusCursor({32}));
  const std::string inf =
      "[Version]\r\nsignature=\"$CHICAGO$\"\r\n\r\n"
      "[DefaultInstall]\r\nCopyFiles = Scheme.Cur\r\nAddReg = Scheme.Reg\r\n\r\n"
      "[Scheme.Reg]\r\n"
      "HKCU,\"Control Panel\\Cursors\\Schemes\",\"%SCHEME_NAME%\",,\"%10%\\%CUR_DIR%\\%pointer%,,,"
      "%10%\\%CUR_DIR%\\%busy%,,,,,,,,,,,%10%\\%CUR_DIR%\\%link%\"\r\n\r\n"
      "[Strings]\r\nCUR_DIR = \"Cursors\\Test Set\"\r\nSCHEME_NAME = \"Test Set\"\r\n"
      "pointer = \"arrow.cur\"\r\nbusy = \"busy.ani\"\r\nlink = \"link.cur\"\r\n";
  writeBytes(set + "/install.inf", Bytes(inf.begin(), inf.end()));
  const std::string theme = dir_ / "icons/testset";
  Outcome r = cli({"xcursor", "--theme", theme, set + "/install.inf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, theme + "/cursors/left_ptr\n" + theme + "/cursors/watch\n" + theme +
                       "/cursors/hand2\n");
  EXPECT_EQ(std::filesystem::read_symlink(theme + "/cursors/default"), "left_ptr");
  EXPECT_EQ(std::filesystem::read_symlink(theme + "/cursors/wait"), "watch");
  std::ifstream index(theme + "/index.theme");
  std::stringstream text;
  text << index.rdbuf();
  EXPECT_NE(text.str().find("[Icon Theme]\nName=Test Set\n"), std::string::npos) << text.str();

  // libXcursor finds the cursors by theme and name, at the size asked for.
  ::setenv("XCURSOR_PATH", (dir_ / "icons").c_str(), 1);
  const auto arrow = test::peerLibraryLoadImages("default", "testset", 48);
  ASSERT_TRUE(arrow);
  ASSERT_EQ(arrow->size(), 1u);
  EXPECT_EQ((*arrow)[0].width, 48u);
  EXPECT_EQ((*arrow)[0].xhot, unsigned(test::corpusHotspot(48).x));
  const auto wait = test::peerLibraryLoadImages("wait", "testset", 32);
  ASSERT_TRUE(wait);
  ASSERT_EQ(wait->size(), 3u);
  const unsigned delays[] = {67, 133, 200};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*wait)[i].delay, delays[i]) << i;

  // A set whose file is missing: the others are written, the missing one named.
  std::filesystem::remove(set + "/link.cur");
  r = cli({"xcursor", "--theme", dir_ / "other", set + "/install.inf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("link.cur"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "other/cursors/watch"));
}

// convert --all-frames: every GIF frame as a viewer shows it, each made as --frame K makes it,
// shown for the GIF frame's time in jiffies.
TEST_F(Cursors, ConvertAllFramesOfAGifIntoAnAnimatedCursor) {
  if (!have("convert")) GTEST_SKIP() << "no ImageMagick";
  Outcome made = shell("cd " + quote(dir_.path()) +
                           " && convert -size 20x20 -delay 7 xc:red -delay 33 xc:blue "
                           "-loop 0 anim.gif",
                       err());
  ASSERT_EQ(made.status, 0) << made.err;
  Outcome r = cli({"convert", "--all-frames", "--size", "32", "--cursor", "3,4", dir_ / "anim.gif",
                   dir_ / "anim.ani"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes ani = readBytes(dir_ / "anim.ani");
  const AniCursorResult read = ReadAniCursor(ani);
  ASSERT_TRUE(read.cursor) << int(read.problem);
  const CursorAnimation c = CursorFromAni(ani, *read.cursor);
  ASSERT_EQ(c.frames.size(), 2u);
  EXPECT_EQ(c.steps[0].rate, 4u);   // 7/100 s
  EXPECT_EQ(c.steps[1].rate, 20u);  // 33/100 s
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(cli({"convert", "--force", "--frame", std::to_string(k), "--size", "32", "--cursor",
                   "3,4", dir_ / "anim.gif", dir_ / "one.cur"})
                  .status,
              0);
    EXPECT_EQ(CursorFrameFileBytes(c.frames[std::size_t(k)]), readBytes(dir_ / "one.cur")) << k;
  }
  EXPECT_EQ(cli({"convert", "--all-frames", dir_ / "anim.gif", dir_ / "anim.ico"}).status, 2);
}

}  // namespace
}  // namespace quorlen
