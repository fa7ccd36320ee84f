// Crafted files of every input kind through quorlen-cli: each command ends quickly, in bounded
// memory, with status 0 or 1 (and a message naming the file), never a crash; the input and any
// output file that was there before a failure stay as they were, and no temporary file is left.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/bitmap.h"
#include "platform/png_codec.h"
#include "tests/decoders/fixtures.h"
#include "tests/support/ani_module_bytes.h"
#include "tests/support/icon_bytes.h"

namespace fs = std::filesystem;
using quorlen::test::Bytes;
namespace fx = quorlen::test;

namespace {

using quorlen::test::readBytes;

std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// ---- Process runner -------------------------------------------------------------------------

struct Outcome {
  bool timedOut = false;
  int signal = 0;   // set when the child was ended by a signal
  int status = -1;  // exit status otherwise
  std::string out, err;
};

constexpr auto kTimeLimit = std::chrono::seconds(20);
constexpr rlim_t kMemoryLimit = rlim_t(2) << 30;  // address space of the child

// Runs quorlen-cli with `args`, TMPDIR set to `tmp`, under the time and memory limits.
Outcome runCli(const std::vector<std::string>& args, const std::string& tmp,
               const std::string& logs) {
  const std::string outPath = logs + "/stdout", errPath = logs + "/stderr";
  std::vector<std::string> all{QUORLEN_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
#ifdef __SANITIZE_ADDRESS__
    // The address sanitizer reserves terabytes of address space up front: bound the resident
    // memory through its own limit instead. Its findings abort, so they cannot pass for status 1.
    for (const char* var : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      std::string options = "abort_on_error=1";
      if (var[0] == 'A') options += ":hard_rss_limit_mb=" + std::to_string(kMemoryLimit >> 20);
      if (const char* given = std::getenv(var); given && *given)
        options = std::string(given) + ":" + options;
      ::setenv(var, options.c_str(), 1);
    }
#else
    rlimit lim{kMemoryLimit, kMemoryLimit};
    ::setrlimit(RLIMIT_AS, &lim);
#endif
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (!std::freopen(outPath.c_str(), "wb", stdout) ||
        !std::freopen(errPath.c_str(), "wb", stderr))
      ::_exit(127);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Outcome o;
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return o;
  }
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  int ws = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &ws, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      o.timedOut = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &ws, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFSIGNALED(ws))
    o.signal = WTERMSIG(ws);
  else if (WIFEXITED(ws))
    o.status = WEXITSTATUS(ws);
  o.out = readText(outPath);
  o.err = readText(errPath);
  return o;
}

// ---- Byte helpers ---------------------------------------------------------------------------

using quorlen::test::bmpHeader;
using quorlen::test::exeWith;
using quorlen::test::iconHeader;
using quorlen::test::iconWithBlock;
using quorlen::test::pngIhdr;
using quorlen::test::put16;
using quorlen::test::put32;

// A small module with one section ".rsrc" (file offset 512, address 0x1000) holding a resource
// tree type 3 -> image 1 -> language 0x409 -> a 16 x 16 32-bit icon image. The positions are
// named so rows can break one link of the chain.
struct Module {
  static constexpr std::size_t kPe = 64, kSection = kPe + 24 + 0xE0, kRsrc = 512;
  static constexpr std::uint32_t kVa = 0x1000;
  static constexpr std::size_t kRoot = kRsrc, kTypes = kRsrc + 24, kLangs = kRsrc + 48,
                               kData = kRsrc + 72, kImage = kRsrc + 96;
  static constexpr std::uint32_t kImageBytes = 40 + 16 * 16 * 4 + 16 * 4;
  Bytes b;

  Module() {
    b = exeWith(kPe, 1, kImage + kImageBytes);
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    std::copy(name, name + 8, b.begin() + kSection);
    put32(b, kSection + 8, 96 + kImageBytes);   // virtual size
    put32(b, kSection + 12, kVa);               // virtual address
    put32(b, kSection + 16, 96 + kImageBytes);  // raw size
    put32(b, kSection + 20, kRsrc);             // raw pointer
    directory(kRoot, 3, 0x80000000u | (kTypes - kRsrc));
    directory(kTypes, 1, 0x80000000u | (kLangs - kRsrc));
    directory(kLangs, 0x409, kData - kRsrc);
    put32(b, kData, kVa + (kImage - kRsrc));
    put32(b, kData + 4, kImageBytes);
    put32(b, kImage, 40);
    put32(b, kImage + 4, 16);
    put32(b, kImage + 8, 32);
    put16(b, kImage + 12, 1);
    put16(b, kImage + 14, 32);
  }
  // A directory at `at` with one id entry.
  void directory(std::size_t at, std::uint32_t id, std::uint32_t offset) {
    put16(b, at + 14, 1);
    put32(b, at + 16, id);
    put32(b, at + 20, offset);
  }
};

template <typename Edit>
Bytes module(Edit edit) {
  Module m;
  edit(m);
  return m.b;
}

// ---- The table ------------------------------------------------------------------------------

enum class Kind { Icon, Module, Picture };

Kind kindOf(const std::string& name) {
  const std::string ext = fs::path(name).extension().string();
  if (ext == ".ico" || ext == ".cur") return Kind::Icon;
  if (ext == ".exe" || ext == ".dll") return Kind::Module;
  return Kind::Picture;
}

struct Case {
  std::string tag, name;
  Bytes bytes;
  // Expected status of list and extract (icons and modules), and of topng / tobmp (icons) or
  // convert (pictures); -1 where the command is not run.
  int split = -1, picture = -1;
  int images = -1;  // images that list shows; -1 where not checked
  // False where extract would rightly write gigabytes (every entry claiming one large block).
  bool extract = true;
};

std::vector<Case> cases() {
  std::vector<Case> c;
  auto row = [&](const char* tag, const char* name, Bytes b, int split, int picture,
                 int images = -1) {
    c.push_back({tag, name, std::move(b), split, picture, images});
  };
  // Icon and cursor files: list and extract, topng and tobmp.
  row("ico valid", "a.ico", readBytes(QUORLEN_TEST_DATA "/multi.ico"), 0, 0, 5);
  row("ico empty file", "a.ico", Bytes{}, 0, 1);
  row("ico truncated header", "a.ico", Bytes{0, 0, 1}, 0, 1);
  row("ico count 65535 without entries", "a.ico", iconHeader(1, 0xFFFF), 0, 1, 0);
  row("ico block offset beyond the file", "a.ico", iconWithBlock(1, 16, 32, 32, 100, 0xFFFFFF00), 0,
      1);
  row("ico block size 0xFFFFFFFF", "a.ico", iconWithBlock(1, 16, 32, 32, 0xFFFFFFFF), 0, 1);
  row("ico huge dimensions", "a.ico", iconWithBlock(1, 0x7FFFFFFF, 0x7FFFFFFE, 32, 104), 0, 1, 1);
  row("ico negative dimensions", "a.ico", iconWithBlock(1, 0x80000000u, 0x80000000u, 32, 104), 0,
      1);
  row("ico bit count 0xFFFF", "a.ico", iconWithBlock(1, 16, 32, 0xFFFF, 104), 0, 1);
  row(
      "ico colour count 2^31", "a.ico",
      [] {
        Bytes b = iconWithBlock(1, 16, 32, 8, 0xFFFFFFFF);
        put32(b, 22 + 32, 0x80000000);
        return b;
      }(),
      0, 1, 1);
  row(
      "ico png block without pixel data", "a.ico",
      [] {
        Bytes b = iconHeader(1, 1);
        const Bytes png = pngIhdr(16, 16, 8, 6);
        put32(b, 6 + 8, std::uint32_t(png.size()));
        put32(b, 6 + 12, 22);
        b.insert(b.end(), png.begin(), png.end());
        return b;
      }(),
      0, 1, 1);
  row(
      "ico png block 100000x100000", "a.ico",
      [] {
        Bytes b = iconHeader(1, 1);
        const Bytes png = pngIhdr(100000, 100000, 8, 6);
        put32(b, 6 + 8, std::uint32_t(png.size()));
        put32(b, 6 + 12, 22);
        b.insert(b.end(), png.begin(), png.end());
        return b;
      }(),
      0, 1);
  row(
      "ico 1000 entries on one block", "a.ico",
      [] {
        Bytes b = iconHeader(1, 1000);
        for (std::uint32_t i = 0; i < 1000; ++i) {
          put32(b, 6 + 16 * i + 8, 0xFFFFFFFF);
          put32(b, 6 + 16 * i + 12, 6 + 16 * 1000);
        }
        const Bytes one = iconWithBlock(1, 16, 32, 32, 104);
        b.insert(b.end(), one.begin() + 22, one.end());
        return b;
      }(),
      0, 1, 1000);
  {
    // 1000 entries claiming one 16 MiB block: listing must not copy the block once per entry.
    Bytes b = iconHeader(1, 1000);
    for (std::uint32_t i = 0; i < 1000; ++i) {
      put32(b, 6 + 16 * i + 8, 0xFFFFFFFF);
      put32(b, 6 + 16 * i + 12, 6 + 16 * 1000);
    }
    const Bytes one = iconWithBlock(1, 16, 32, 32, 104);
    b.insert(b.end(), one.begin() + 22, one.end());
    b.resize(b.size() + (16u << 20), 0);
    c.push_back({"ico 1000 entries on one 16 MiB block", "a.ico", std::move(b), 0, 1, 1000, false});
  }
  row("cur truncated header", "a.cur", Bytes{0, 0, 2, 0}, 0, 1);
  row("cur huge dimensions", "a.cur", iconWithBlock(2, 60000, 120000, 32, 104), 0, 1);
  // Executable modules: list and extract.
  row("exe valid module", "a.exe", Module().b, 0, -1, 1);
  row("exe not a module", "a.exe", Bytes(300, 'x'), 0, -1);
  row("exe signature pointer outside", "a.exe", exeWith(0x10000000, 0, 64), 0, -1);
  row("exe 65535 sections cut short", "a.dll", exeWith(64, 0xFFFF, 200), 0, -1);
  row("exe 65535 sections declared", "a.dll",
      module([](Module& m) { put16(m.b, Module::kPe + 6, 0xFFFF); }), 0, -1, 1);
  row("exe optional header size 0xFFFF", "a.dll",
      module([](Module& m) { put16(m.b, Module::kPe + 20, 0xFFFF); }), 0, -1);
  row("exe resource root points at itself", "a.dll",
      module([](Module& m) { m.directory(Module::kRoot, 3, 0x80000000u); }), 0, -1, 0);
  row("exe language entry points at its own directory", "a.dll", module([](Module& m) {
        m.directory(Module::kLangs, 0x409, 0x80000000u | (Module::kLangs - Module::kRsrc));
      }),
      0, -1);
  row("exe image entry points at data", "a.dll",
      module([](Module& m) { m.directory(Module::kTypes, 1, Module::kData - Module::kRsrc); }), 0,
      -1);
  row("exe 65535 entries per directory", "a.dll", module([](Module& m) {
        put16(m.b, Module::kTypes + 12, 0xFFFF);
        put16(m.b, Module::kTypes + 14, 0xFFFF);
      }),
      0, -1, 1);
  row("exe directory offsets beyond the file", "a.dll",
      module([](Module& m) { m.directory(Module::kRoot, 3, 0xFFFFFFFFu); }), 0, -1);
  row("exe data address outside every section", "a.dll",
      module([](Module& m) { put32(m.b, Module::kData, 0x00900000); }), 0, -1, 0);
  row("exe data address below the section", "a.dll",
      module([](Module& m) { put32(m.b, Module::kData, 0x10); }), 0, -1);
  row("exe data size 0xFFFFFFFF", "a.dll",
      module([](Module& m) { put32(m.b, Module::kData + 4, 0xFFFFFFFF); }), 0, -1, 0);
  row("exe section sizes 0xFFFFFFFF", "a.dll", module([](Module& m) {
        put32(m.b, Module::kSection + 8, 0xFFFFFFFF);
        put32(m.b, Module::kSection + 16, 0xFFFFFFFF);
      }),
      0, -1);
  row("exe resource section beyond the file", "a.dll",
      module([](Module& m) { put32(m.b, Module::kSection + 20, 0xFFFFFF00); }), 0, -1);
  const Bytes dll = readBytes(QUORLEN_TEST_DATA "/icons32.dll");
  row("dll cut to a quarter", "a.dll", Bytes(dll.begin(), dll.begin() + long(dll.size() / 4)), 0,
      -1);
  row("dll cut in half", "a.dll", Bytes(dll.begin(), dll.begin() + long(dll.size() / 2)), 0, -1);
  // Pictures: convert.
  row("bmp 30000x30000 in 70 bytes", "a.bmp", bmpHeader(30000, 30000, 24), -1, 1);
  // 64 megapixels whose rows are all there: read row by row, within the memory limit.
  row("bmp 8000x8000 one bit", "a.bmp", bmpHeader(8000, 8000, 1, 0, 8000 * 1000 + 62), -1, 0);
  Bytes shortBmp = bmpHeader(4, 4, 24);
  shortBmp.resize(20);
  row("bmp truncated header", "a.bmp", shortBmp, -1, 1);
  row("bmp colour count 2^31", "a.bmp", bmpHeader(4, 4, 8, 0x80000000), -1, 1);
  row("bmp height INT_MIN", "a.bmp", bmpHeader(4, std::int32_t(0x80000000u), 24), -1, 1);
  row("bmp width INT_MIN", "a.bmp", bmpHeader(std::int32_t(0x80000000u), 4, 24), -1, 1);
  row(
      "bmp pixel offset beyond the file", "a.bmp",
      [] {
        Bytes b = bmpHeader(4, 4, 24, 0, 54 + 48);
        put32(b, 10, 0xFFFFFFF0);
        return b;
      }(),
      -1, 1);
  // RLE8: runs and moves that leave a 4 x 4 picture are clipped; an absolute run that passes
  // the end of the data is refused.
  auto rle8 = [](Bytes data) {
    Bytes b = bmpHeader(4, 4, 8, 0, 54 + 1024);
    put32(b, 10, 54 + 1024);
    put32(b, 30, 1);
    b.insert(b.end(), data.begin(), data.end());
    put32(b, 2, std::uint32_t(b.size()));
    return b;
  };
  row("bmp RLE8 runs and moves beyond the picture", "a.bmp",
      rle8({255, 7, 0, 2, 200, 200, 0, 3, 1, 2, 3, 0, 0, 0, 255, 9, 0, 1}), -1, 0);
  row("bmp RLE8 absolute run past the data", "a.bmp", rle8({0, 200, 1, 2}), -1, 1);
  row("png IHDR 100000x100000", "a.png", pngIhdr(100000, 100000, 8, 6), -1, 1);
  row("png header only", "a.png", pngIhdr(4, 4, 8, 6), -1, 1);
  row("png truncated signature", "a.png", Bytes{0x89, 'P', 'N', 'G'}, -1, 1);
  Bytes jpegHuge = fx::makeJpeg(fx::JpegKind::Progressive, 16, 16);
  for (std::size_t i = 2; i + 8 < jpegHuge.size(); ++i)
    if (jpegHuge[i] == 0xFF && jpegHuge[i + 1] == 0xC2) {
      jpegHuge[i + 5] = jpegHuge[i + 7] = 0xEA;  // 60000 = 0xEA60
      jpegHuge[i + 6] = jpegHuge[i + 8] = 0x60;
      break;
    }
  row("jpeg 60000x60000 progressive", "a.jpg", jpegHuge, -1, 1);
  row("jpeg start marker only", "a.jpeg", Bytes{0xFF, 0xD8, 0xFF}, -1, 1);
  const Bytes jpeg = fx::makeJpeg(fx::JpegKind::Rgb, 32, 32);
  row("jpeg valid", "a.jpg", jpeg, -1, 0);
  row("jpeg cut in the middle", "a.jpg", Bytes(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)),
      -1, 1);
  fx::GifFrameSpec f;
  f.width = 2;
  f.height = 2;
  f.pixels = {0, 1, 200, 255};
  row("gif indices beyond the colour table", "a.gif", fx::craftGif(2, 2, {0xFF0000, 0x00FF00}, {f}),
      -1, 0);
  row("gif without colour map", "a.gif", fx::craftGif(2, 2, {}, {f}), -1, 0);
  fx::GifFrameSpec outside = f;
  outside.left = outside.top = 65000;
  row("gif frame outside the screen", "a.gif", fx::craftGif(2, 2, {0xFF0000, 0x00FF00}, {outside}),
      -1, 0);
  row("gif without frames", "a.gif", fx::craftGif(4, 4, {0xFF0000}, {}), -1, 1);
  row("gif screen 65535x65535", "a.gif", fx::craftGif(65535, 65535, {0xFF0000}, {}), -1, 1);
  fx::GifFrameSpec dot;
  dot.pixels = {0};
  row("gif 20000 frames", "a.gif",
      fx::craftGif(1, 1, {0xFF0000}, std::vector<fx::GifFrameSpec>(20000, dot)), -1, 1);
  row("gif truncated", "a.gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 1}, -1, 1);
  row("wmf huge bounding box", "a.wmf", fx::makeWmf(32767, 32767, 1, 0, 0, 100, 100), -1, 1);
  Bytes zero = fx::makePlainWmf(100, 100, 0, 0, 50, 50);
  put32(zero, 18, 0);  // the first record's size
  row("wmf zero-size record", "a.wmf", zero, -1, 1);
  row("wmf truncated", "a.wmf", Bytes{0xD7, 0xCD, 0xC6, 0x9A, 0, 0}, -1, 1);
  row("icon file given to convert", "a.ico.png", readBytes(QUORLEN_TEST_DATA "/multi.ico"), -1, 1);
  auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaa\">";
  for (char e = 'b'; e <= 'k'; ++e) {
    laughs += std::string("<!ENTITY ") + e + " \"";
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + char(e - 1) + ";";
    laughs += "\">";
  }
  laughs +=
      "]><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"><text>&k;</text></svg>";
  row("svg entity expansion", "a.svg", text(laughs), -1, 1);
  std::string nested = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\">";
  for (int i = 0; i < 50000; ++i) nested += "<g>";
  row("svg deep nesting", "a.svg", text(nested), -1, 1);
  row("svg huge viewBox and size", "a.svg",
      text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1e30\" height=\"1e30\" "
           "viewBox=\"0 0 1e38 1e38\"><circle r=\"1e37\"/></svg>"),
      -1, 0);
  row("svg not a drawing", "a.svg", text("<html></html>"), -1, 1);
  row("webp truncated", "a.webp", Bytes{'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'E', 'B', 'P', 'V'},
      -1, 1);
  row("webp huge canvas", "a.webp",
      Bytes{'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E',  'B',  'P', 'V',  'P',  '8',
            'X', 10,  0,   0,   0,  2, 0, 0, 0,   0xFF, 0x3F, 0,   0xFF, 0x3F, 0},
      -1, 1);
  return c;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.tag; }

class CliBadFile : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() / ("quorlen-cli-bad-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(std::hash<std::string>{}(info->name())));
    fs::remove_all(root_);
    for (const char* d : {"user", "tmp", "logs"}) fs::create_directories(root_ / d);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string at(const std::string& rel) const { return (root_ / rel).string(); }

  // Runs one command and checks what every run must hold; returns the outcome.
  Outcome check(const std::vector<std::string>& args, int expected, const std::string& input,
                const Bytes& bytes, const std::string& output) {
    const Bytes sentinel = {'k', 'e', 'e', 'p'};
    if (!output.empty()) fx::writeBytes(output, sentinel);
    const Outcome o = runCli(args, at("tmp"), at("logs"));
    std::string what = args[0] + " of '" + input + "'\n" + o.err;
    EXPECT_FALSE(o.timedOut) << what;
    EXPECT_EQ(o.signal, 0) << what;
    EXPECT_EQ(o.status, expected) << what;
    // A failure names the file, and so does a note on a file read without images.
    if (o.status == 1 || !o.err.empty()) {
      EXPECT_NE(o.err.find(input), std::string::npos) << what;
    }
    EXPECT_EQ(readBytes(input), bytes) << what;
    if (o.status != 0 && !output.empty()) {
      EXPECT_EQ(readBytes(output), sentinel) << what;
    }
    EXPECT_TRUE(fs::is_empty(at("tmp"))) << what << "temporary files left behind";
    return o;
  }

  fs::path root_;
};

TEST_P(CliBadFile, EndsCleanly) {
  const Case& c = GetParam();
  const std::string input = at("user/" + c.name);
  fx::writeBytes(input, c.bytes);
  switch (kindOf(c.name)) {
    case Kind::Icon:
    case Kind::Module: {
      const Outcome list = check({"list", input}, c.split, input, c.bytes, "");
      // Every line names an image: six fields separated by tabs.
      std::istringstream lines(list.out);
      std::size_t images = 0;
      for (std::string line; std::getline(lines, line); ++images)
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 5) << line;
      if (c.images >= 0) {
        EXPECT_EQ(images, std::size_t(c.images)) << list.out;
      }
      if (c.extract) {
        const std::string out = at("user/out");
        fs::create_directories(out);
        const Outcome ex =
            check({"extract", "--quiet", input, out}, c.split, input, c.bytes, out + "/a-0.ico");
        // extract writes what list shows.
        if (ex.status == 0 && list.status == 0) {
          EXPECT_EQ(std::count(ex.out.begin(), ex.out.end(), '\n'), std::ptrdiff_t(images));
        }
      }
      if (kindOf(c.name) == Kind::Icon) {
        check({"topng", "--force", input, at("user/a.png")}, c.picture, input, c.bytes,
              at("user/a.png"));
        check({"tobmp", "--force", input, at("user/a.bmp")}, c.picture, input, c.bytes,
              at("user/a.bmp"));
      }
      break;
    }
    case Kind::Picture:
      check({"convert", "--force", "--quiet", input, at("user/out.ico")}, c.picture, input, c.bytes,
            at("user/out.ico"));
      break;
  }
}

std::string tagName(const ::testing::TestParamInfo<Case>& info) {
  std::string s;
  for (char ch : info.param.tag) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Crafted, CliBadFile, ::testing::ValuesIn(cases()), tagName);

// ---- Thumbnails -----------------------------------------------------------------------------

// Crafted icons, modules and animated cursors given to `thumbnail`, as a file manager would give
// whatever lands in a folder: each ends with the status in `picture` (0 with a thumbnail, 1 with
// a message naming the file), an earlier OUT kept on failure.
std::vector<Case> thumbnailCases() {
  std::vector<Case> c;
  auto row = [&](const char* tag, const char* name, Bytes b, int status) {
    c.push_back({tag, name, std::move(b), -1, status});
  };
  // Icons and cursors: every row of the main table that topng refuses, and some more. Where an
  // entry claims more bytes than the file holds, the thumbnail takes the block up to the end of
  // the file, as the splitter does: the 16 MiB block holds a whole image.
  for (const Case& k : cases())
    if (kindOf(k.name) == Kind::Icon && k.picture == 1)
      c.push_back(
          {k.tag, k.name, k.bytes, -1, k.tag == "ico 1000 entries on one 16 MiB block" ? 0 : 1});
  row("ico valid", "a.ico", readBytes(QUORLEN_TEST_DATA "/multi.ico"), 0);
  {
    // 65535 entries, each on a block of its own whose rows are missing: a few are tried.
    Bytes b = iconHeader(1, 0xFFFF);
    const Bytes one = iconWithBlock(1, 256, 512, 32, 104);
    for (std::uint32_t i = 0; i < 0xFFFF; ++i) {
      put32(b, 6 + 16 * i + 8, 104);
      put32(b, 6 + 16 * i + 12, std::uint32_t(6 + 16 * 0xFFFF + 104 * i));
    }
    for (std::uint32_t i = 0; i < 0xFFFF; ++i) b.insert(b.end(), one.begin() + 22, one.end());
    row("ico 65535 unreadable images", "a.ico", b, 1);
  }
  {
    // A PNG of 3000 x 3000 transparent pixels in a few kilobytes: decoded within the limits.
    const Bytes png =
        quorlen::encodePngRgba(quorlen::Bitmap(3000, 3000, quorlen::PixelFormat::Pf32));
    Bytes b = iconHeader(1, 1);
    put32(b, 6 + 8, std::uint32_t(png.size()));
    put32(b, 6 + 12, 22);
    b.insert(b.end(), png.begin(), png.end());
    row("ico png of 3000x3000 pixels", "a.ico", b, 0);
  }
  // Modules.
  row("exe valid module without groups", "a.exe", Module().b, 0);
  row("exe not a module", "a.exe", Bytes(300, 'x'), 1);
  row("exe resource root points at itself", "a.dll",
      module([](Module& m) { m.directory(Module::kRoot, 3, 0x80000000u); }), 1);
  // The image is all there; only its size lies.
  row("exe data size 0xFFFFFFFF", "a.dll",
      module([](Module& m) { put32(m.b, Module::kData + 4, 0xFFFFFFFF); }), 0);
  row("exe 65535 entries per directory", "a.dll", module([](Module& m) {
        put16(m.b, Module::kTypes + 12, 0xFFFF);
        put16(m.b, Module::kTypes + 14, 0xFFFF);
      }),
      0);
  const Bytes multi = readBytes(QUORLEN_TEST_DATA "/multi.ico");
  const Bytes image(multi.begin() + multi[6 + 16 * 2 + 12] + 256 * multi[6 + 16 * 2 + 13],
                    multi.begin() + multi[6 + 16 * 2 + 12] + 256 * multi[6 + 16 * 2 + 13] +
                        2216);  // 32 x 32, 8 bits
  row("dll group naming a missing image", "a.dll",
      fx::moduleWith({{3, 1, image}, {14, 1, fx::groupData({{16, 16, 8, 2}})}}), 1);
  {
    // A group of 65535 entries; 2000 groups whose images cannot be read or are missing.
    Bytes many = fx::groupData(std::vector<fx::GroupItem>(0xFFFF, {16, 16, 8, 1}));
    row("dll group of 65535 entries", "a.dll", fx::moduleWith({{3, 1, image}, {14, 1, many}}), 0);
    std::vector<fx::TestResource> groups = {{3, 1, Bytes(100, 0)}};
    for (std::uint32_t g = 0; g < 2000; ++g)
      groups.push_back(
          {14, g + 1,
           fx::groupData(std::vector<fx::GroupItem>(50, {16, 16, 8, std::uint16_t(g % 2 + 1)}))});
    row("dll 2000 groups of unreadable or missing images", "a.dll", fx::moduleWith(groups), 1);
  }
  // Animated cursors.
  const Bytes& frame = multi;
  row("ani valid", "a.ani", fx::aniFile({frame, frame}), 0);
  row("ani without header", "a.ani",
      fx::riffAcon({fx::listChunk("fram", {fx::chunk("icon", frame)})}), 1);
  row("ani without frames", "a.ani", fx::riffAcon({fx::anihChunk(1, 1, 1)}), 1);
  row("ani frame that is no icon file", "a.ani", fx::aniFile({Bytes(100, 9)}), 1);
  row("ani step naming a missing frame", "a.ani",
      fx::riffAcon({fx::anihChunk(1, 1, 1, 3), fx::chunk("seq ", fx::u32s({5})),
                    fx::listChunk("fram", {fx::chunk("icon", frame)})}),
      1);
  {
    Bytes b = fx::aniFile({frame});
    put32(b, 4, 0xFFFFFFFF);
    put32(b, 12 + 44 + 4, 0xFFFFFFF0);
    row("ani RIFF and frame list sizes 0xFFFFFFFF", "a.ani", b, 0);
  }
  row("ani 65536 empty frames", "a.ani",
      fx::riffAcon({fx::anihChunk(1, 1, 1),
                    fx::listChunk("fram", std::vector<Bytes>(65536, fx::chunk("icon", {})))}),
      1);
  row(
      "ani cut inside its first frame", "a.ani",
      [&] {
        Bytes b = fx::aniFile({frame});
        b.resize(200);
        return b;
      }(),
      1);
  return c;
}

class CliBadThumbnail : public CliBadFile {};

TEST_P(CliBadThumbnail, EndsCleanly) {
  const Case& c = GetParam();
  const std::string input = at("user/" + c.name);
  fx::writeBytes(input, c.bytes);
  check({"thumbnail", "-s", "48", input, at("user/out.png")}, c.picture, input, c.bytes,
        at("user/out.png"));
}

INSTANTIATE_TEST_SUITE_P(Crafted, CliBadThumbnail, ::testing::ValuesIn(thumbnailCases()), tagName);

}  // namespace
