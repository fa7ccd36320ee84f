// quorlen-cli thumbnail on real icons, cursors, animated cursors and programs from Debian packages,
// against the directory of each file (listed by icoutils) and the image a peer reads from it
// (ImageMagick, gdk-pixbuf), laid over black and over white; and its exit statuses and limits.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <regex>
#include <sstream>
#include <vector>

#include "cli/run_limits.h"
#include "platform/png_codec.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

const std::string kThumbData = QUORLEN_THUMB_DATA;
const std::string kIconData = QUORLEN_ICON_DATA;
// Real files of Debian packages that scripts/setup.sh installs (README in tests/data/thumbnail).
const std::string kGdkPixbufTests = "/usr/libexec/installed-tests/gdk-pixbuf";
const std::string kNsis = "/usr/share/nsis";

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome shell(const std::string& line) {
  static int serial = 0;
  const std::string errFile =
      (fs::temp_directory_path() /
       ("quorlen-thumb-err-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)))
          .string();
  Outcome r;
  FILE* p = ::popen((line + " 2>" + quote(errFile)).c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(errFile);
  std::stringstream ss;
  ss << e.rdbuf();
  r.err = ss.str();
  fs::remove(errFile);
  return r;
}

Outcome thumbnail(const std::vector<std::string>& args) {
  std::string line = quote(QUORLEN_CLI) + " thumbnail";
  for (const auto& a : args) line += " " + quote(a);
  return shell(line);
}

bool havePeers() {
  return shell(
             "command -v icotool && command -v wrestool && command -v convert && command -v "
             "gdk-pixbuf-thumbnailer")
             .status == 0;
}

struct Entry {
  int width = 0, height = 0, depth = 0;
};

// icotool's listing of an icon or cursor file's directory.
std::vector<Entry> listed(const std::string& path) {
  std::vector<Entry> out;
  std::istringstream lines(shell("icotool -l " + quote(path)).out);
  static const std::regex line(R"(--width=(\d+) --height=(\d+) --bit-depth=(\d+))");
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (std::regex_search(l, m, line))
      out.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])});
  }
  return out;
}

// The entry a thumbnail of `size` shows: the smallest whose larger side is at least `size`, else
// the largest; of equal sizes the deepest; of equals the first.
std::size_t chosen(const std::vector<Entry>& entries, int size) {
  std::size_t best = 0;
  auto side = [](const Entry& e) { return std::max(e.width, e.height); };
  auto better = [&](const Entry& a, const Entry& b) {  // a shows better than b
    const bool bigA = side(a) >= size, bigB = side(b) >= size;
    if (bigA != bigB) return bigA;
    if (side(a) != side(b)) return bigA ? side(a) < side(b) : side(a) > side(b);
    return a.width * a.height == b.width * b.height && a.depth > b.depth;
  };
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (better(entries[i], entries[best])) best = i;
  return best;
}

// Normalised root-mean-square difference of two pictures laid over a background.
double rmseOver(const Bitmap& a, const Bitmap& b, int background) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int c = 0; c < 3; ++c) {
        const std::uint8_t* p = a.scanLine(y) + 4 * x;
        const std::uint8_t* q = b.scanLine(y) + 4 * x;
        const double va = (p[c] * p[3] + background * (255 - p[3])) / 255.0;
        const double vb = (q[c] * q[3] + background * (255 - q[3])) / 255.0;
        sum += (va - vb) * (va - vb);
      }
  return std::sqrt(sum / (3.0 * a.width() * a.height())) / 255.0;
}

class Thumbnail : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!havePeers())
      GTEST_FAIL()
          << "icoutils, ImageMagick or gdk-pixbuf-thumbnailer missing (bash scripts/setup.sh)";
  }

  // Our thumbnail of `input` at each size against entry chosen() of `icon` (the input itself, or
  // the icon file wrestool makes of a module's group), read by ImageMagick and scaled by its area
  // average to the size the rule gives.
  void checkAgainstDirectory(const std::string& input, const std::string& icon) {
    const std::vector<Entry> entries = listed(icon);
    ASSERT_FALSE(entries.empty()) << icon;
    for (int size : {16, 48, 128, 256}) {
      SCOPED_TRACE(input + " at " + std::to_string(size));
      const std::size_t k = chosen(entries, size);
      const Entry& e = entries[k];
      const int side = std::max(e.width, e.height);
      int w = e.width, h = e.height;
      if (side > size) {
        w = std::max(1, (e.width * size + side / 2) / side);
        h = std::max(1, (e.height * size + side / 2) / side);
      } else if (2 * side <= size) {
        w *= 2;
        h *= 2;
      }
      const std::string ours = dir_ / "ours.png", ref = dir_ / "ref.png";
      ASSERT_EQ(thumbnail({"-s", std::to_string(size), input, ours}).status, 0);
      const Outcome peer =
          shell("convert " + quote(icon + "[" + std::to_string(k) + "]") + " -scale " +
                std::to_string(w) + "x" + std::to_string(h) + "! " + quote(ref));
      ASSERT_EQ(peer.status, 0) << peer.err;
      const auto a = decodePngFile(ours), b = decodePngFile(ref);
      ASSERT_TRUE(a && b);
      ASSERT_EQ(a->rgba.width(), w);
      ASSERT_EQ(a->rgba.height(), h);
      ASSERT_EQ(b->rgba.width(), w);
      // Images shown at their own size or doubled match exactly; shrunk ones within the
      // difference of two area averages' rounding.
      const double bound = side > size ? 0.01 : 0.0;
      EXPECT_LE(rmseOver(a->rgba, b->rgba, 0), bound) << "entry " << k << " over black";
      EXPECT_LE(rmseOver(a->rgba, b->rgba, 255), bound) << "entry " << k << " over white";
    }
  }

  test::TempFolder dir_;
};

TEST_F(Thumbnail, IconAndCursorFilesShowTheirBestImage) {
  for (const std::string& path :
       {kGdkPixbufTests +
            "/test-images/reftests/bug785447.ico",  // 18 images, 16 to 256 pixels, PNG too
        kNsis + "/Contrib/Graphics/Icons/modern-install.ico",  // equal sizes at 4, 8 and 32 bits
        kThumbData + "/horse.ico", kThumbData + "/horse.cur"}) {
    ASSERT_TRUE(fs::exists(path)) << path << " (bash scripts/setup.sh installs it)";
    checkAgainstDirectory(path, path);
  }
}

// A program or library shows its first icon group, the one the shell shows: wrestool's first
// group of type 14, made into an icon file by wrestool.
TEST_F(Thumbnail, ProgramsShowTheirFirstGroup) {
  const std::vector<std::string> modules = {
      kIconData + "/real/hh.exe",      // PE32+, Wine
      kNsis + "/Stubs/zlib-x86-ansi",  // PE32, NSIS's installer stub
      kThumbData + "/groups32.dll",    // PE32, the named group first though its images come last
      kThumbData + "/groups64.dll",    // PE32+, the same
  };
  for (const std::string& path : modules) {
    ASSERT_TRUE(fs::exists(path)) << path;
    std::smatch m;
    const std::string list = shell("wrestool -l --type=14 " + quote(path)).out;
    static const std::regex first(R"(--name='?([^' ]+)'? )");
    ASSERT_TRUE(std::regex_search(list, m, first)) << list;
    const std::string group = dir_ / "group.ico";
    ASSERT_EQ(shell("wrestool -x --type=14 --name=" + quote(m[1]) + " -o " + quote(group) + " " +
                    quote(path))
                  .status,
              0);
    checkAgainstDirectory(path, group);
  }
  // The two-group modules show their blue group, not the red images that come first.
  for (const char* name : {"/groups32.dll", "/groups64.dll"}) {
    const std::string out = dir_ / "g.png";
    ASSERT_EQ(thumbnail({"-s", "32", kThumbData + name, out}).status, 0);
    const auto png = decodePngFile(out);
    ASSERT_TRUE(png);
    const std::uint8_t* centre = png->rgba.scanLine(16) + 4 * 16;
    EXPECT_EQ(int(centre[0]), 220) << name;  // blue
    EXPECT_EQ(int(centre[2]), 30) << name;
  }
}

// An animated cursor shows the frame of its first step. gdk-pixbuf's thumbnailer reads the first
// frame of two of them (it refuses hourglass.ani, whose texts come before its header).
TEST_F(Thumbnail, AnimatedCursorsShowTheirFirstFrame) {
  struct Case {
    std::string path;
    int size;
  };
  for (const Case& c :
       {Case{kThumbData + "/horse3.ani", 32}, Case{kGdkPixbufTests + "/test-animation.ani", 48}}) {
    SCOPED_TRACE(c.path);
    const std::string ours = dir_ / "ours.png", ref = dir_ / "ref.png";
    ASSERT_EQ(thumbnail({"-s", std::to_string(c.size), c.path, ours}).status, 0);
    ASSERT_EQ(shell("gdk-pixbuf-thumbnailer -s " + std::to_string(c.size) + " " + quote(c.path) +
                    " " + quote(ref))
                  .status,
              0);
    const auto a = decodePngFile(ours), b = decodePngFile(ref);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->rgba.width(), b->rgba.width());
    ASSERT_EQ(a->rgba.height(), b->rgba.height());
    EXPECT_EQ(rmseOver(a->rgba, b->rgba, 0), 0.0);
    EXPECT_EQ(rmseOver(a->rgba, b->rgba, 255), 0.0);
  }
  // 32 x 32 frames: shrunk, shown as they are, doubled and never enlarged more.
  for (auto [size, side] : {std::pair{16, 16}, {48, 32}, {128, 64}, {256, 64}}) {
    const std::string out = dir_ / "h.png";
    ASSERT_EQ(thumbnail({"-s", std::to_string(size), kThumbData + "/hourglass.ani", out}).status,
              0);
    const auto png = decodePngFile(out);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->rgba.width(), side) << size;
    EXPECT_EQ(png->rgba.height(), side) << size;
  }
}

TEST_F(Thumbnail, FilesWithoutAnIconEndWithStatus1) {
  const std::string out = dir_ / "out.png";
  struct Case {
    const char* name;
    Bytes bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"notes.txt", Bytes(200, 'x'), "is not an icon, cursor, animated cursor or Windows program"},
      {"empty.ico", Bytes{0, 0, 1, 0, 0, 0}, "holds no icon"},
      {"plain.exe", Bytes(test::readBytes(kIconData + "/icons32.dll").size(), 0), "is not an icon"},
      {"nothing.ani", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'C', 'O', 'N'},
       "is not a readable animated cursor"},
  };
  for (const Case& c : cases) {
    const std::string in = dir_ / c.name;
    test::writeBytes(in, c.bytes);
    const Outcome o = thumbnail({"-s", "48", in, out});
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_NE(o.err.find("'" + in + "' " + c.message), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(out)) << c.name;
  }
  EXPECT_EQ(thumbnail({dir_ / "missing.ico", out}).status, 1);
  EXPECT_EQ(thumbnail({dir_.path(), out}).status, 1);

  // A read-only OUT is kept; any other is replaced.
  const std::string icon = kThumbData + "/horse.ico";
  test::writeBytes(out, {'o', 'l', 'd'});
  ::chmod(out.c_str(), 0444);
  const Outcome ro = thumbnail({icon, out});
  EXPECT_EQ(ro.status, 1);
  EXPECT_NE(ro.err.find("read-only"), std::string::npos) << ro.err;
  EXPECT_EQ(test::readBytes(out), (Bytes{'o', 'l', 'd'}));
  ::chmod(out.c_str(), 0644);
  EXPECT_EQ(thumbnail({icon, out}).status, 0);
  EXPECT_TRUE(decodePngFile(out));
  EXPECT_EQ(thumbnail({icon, out}).status, 0) << "replaces an earlier thumbnail";

  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-s", "0", icon, out},
                                             {"-s", "x", icon, out},
                                             {"-s", "4097", icon, out},
                                             {icon},
                                             {"--force", icon, out}}) {
    EXPECT_EQ(thumbnail(args).status, 2) << args[0];
  }
  EXPECT_EQ(thumbnail({"--size=64", icon, out}).status, 0);
}

// The limits the command sets for itself: a run that takes too long ends with status 1 and its
// message; an allocation beyond the memory limit fails instead of growing the process.
TEST(ThumbnailLimits, TimeAndMemory) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    cli::LimitTime(1, "too slow");
    volatile unsigned long spins = 0;
    for (;;) spins = spins + 1;
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);

#if !defined(__SANITIZE_ADDRESS__)
  const pid_t child = ::fork();
  if (child == 0) {
    if (!cli::LimitMemory(std::uint64_t(512) << 20)) ::_exit(3);
    try {
      std::vector<char> big(std::size_t(1) << 30, 1);
      ::_exit(big[12345] == 1 ? 4 : 5);
    } catch (const std::bad_alloc&) {
      ::_exit(0);
    }
  }
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: not set, 4: the allocation succeeded";
#endif
}

}  // namespace
}  // namespace quorlen
