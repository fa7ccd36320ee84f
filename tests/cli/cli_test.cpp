// Runs the built quorlen-cli and checks its output, exit statuses and files.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "iconfile/splitter.h"
#include "platform/bmp_codec.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using test::Bytes;
using test::readBytes;
using test::writeBytes;

const std::string kData = QUORLEN_TEST_DATA;

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs a shell command line; stderr goes through `errFile`.
Outcome shell(const std::string& line, const std::string& errFile) {
  Outcome r;
  FILE* p = ::popen((line + " 2>" + quote(errFile)).c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(errFile);
  std::stringstream ss;
  ss << e.rdbuf();
  r.err = ss.str();
  return r;
}

class Cli : public ::testing::Test {
 protected:
  // quorlen-cli with the arguments, its temporary folders kept in tmp_ so that the test can see
  // that they are cleaned up.
  Outcome cli(const std::vector<std::string>& args) {
    std::string line = "TMPDIR=" + quote(tmp_.path()) + " " + quote(QUORLEN_CLI);
    for (const auto& a : args) line += " " + quote(a);
    return shell(line, dir_ / "stderr.txt");
  }
  test::TempFolder dir_, tmp_;
};

const std::string kMultiList =
    "0\t16\t16\t1\t176\tbmp\n"
    "1\t16\t16\t4\t296\tbmp\n"
    "2\t32\t32\t8\t2216\tbmp\n"
    "3\t48\t48\t32\t9640\tbmp\n"
    "4\t256\t256\t32\t1977\tpng\n";

TEST_F(Cli, ListIconFilesCursorFilesAndModules) {
  Bytes cursor = readBytes(kData + "/multi.ico");
  cursor[2] = 2;
  writeBytes(dir_ / "multi.CUR", cursor);
  // The modules hold every image of the icon file, the 176-byte monochrome one too. A cursor
  // file adds each entry's hot spot (here the icon's planes and bit counts, read as one).
  const std::string cursorList =
      "0\t16\t16\t1\t176\tbmp\t1,1\n"
      "1\t16\t16\t4\t296\tbmp\t1,4\n"
      "2\t32\t32\t8\t2216\tbmp\t1,8\n"
      "3\t48\t48\t32\t9640\tbmp\t1,32\n"
      "4\t256\t256\t32\t1977\tpng\t1,32\n";
  struct Case {
    std::string file, expected;
  } cases[] = {{kData + "/multi.ico", kMultiList},
               {dir_ / "multi.CUR", cursorList},
               {kData + "/icons32.dll", kMultiList},
               {kData + "/icons64.dll", kMultiList}};
  for (const auto& c : cases) {
    Outcome r = cli({"list", c.file});
    EXPECT_EQ(r.status, 0) << c.file << r.err;
    EXPECT_EQ(r.out, c.expected) << c.file;
  }
  EXPECT_EQ(tmp_.count(), 0u);
}

// Real modules against icoutils' wrestool: the same icon images, in the same order, with the same
// sizes. Wine's shell32.dll (1840 images, 18 of them 176-byte monochrome ones) is too large to
// keep: it is read where libwine installs it or from $QUORLEN_WINE_DLLS, and left out when absent.
TEST_F(Cli, ListsEveryIconImageOfRealModulesAsWrestoolDoes) {
  if (std::system("command -v wrestool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no wrestool";
  std::vector<std::string> modules = {kData + "/real/hh.exe"};
  const char* wine = std::getenv("QUORLEN_WINE_DLLS");
  const std::string shell32 =
      std::string(wine && *wine ? wine : "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows") +
      "/shell32.dll";
  struct stat st {};
  if (::stat(shell32.c_str(), &st) == 0)
    modules.push_back(shell32);
  else
    std::cout << "[   NOTE   ] " << shell32 << " is absent: only the small module is compared\n";
  for (const std::string& module : modules) {
    Outcome peer = shell("wrestool -l --type=3 " + quote(module), dir_ / "peer.txt");
    ASSERT_EQ(peer.status, 0) << module;
    std::vector<std::string> peerSizes, ourSizes;
    std::istringstream peerLines(peer.out);
    for (std::string line; std::getline(peerLines, line);) {
      const auto at = line.find("size=");
      ASSERT_NE(at, std::string::npos) << line;
      peerSizes.push_back(line.substr(at + 5, line.find(']', at) - at - 5));
    }
    Outcome ours = cli({"list", module});
    ASSERT_EQ(ours.status, 0) << module << ours.err;
    std::istringstream ourLines(ours.out);
    for (std::string line; std::getline(ourLines, line);) {
      std::istringstream fields(line);
      std::string index, w, h, bits, bytes;
      fields >> index >> w >> h >> bits >> bytes;
      ourSizes.push_back(bytes);
    }
    EXPECT_GE(peerSizes.size(), 10u) << module;
    EXPECT_EQ(ourSizes, peerSizes) << module;
  }
}

TEST_F(Cli, ExitStatusesAndMessages) {
  writeBytes(dir_ / "empty.ico", Bytes{0, 0, 1, 0, 0, 0});
  writeBytes(dir_ / "text.exe", Bytes(100, 'a'));
  std::string missing = dir_ / "missing.ico";
  std::string fifo = dir_ / "fifo.ico";  // opening it for reading would wait for a writer
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string errContains;  // "" : stderr empty
  } cases[] = {
      {{"list", dir_ / "empty.ico"}, 0, ""},
      {{"list", dir_ / "text.exe"}, 0, "There is no icon in this file!"},
      {{"list", missing}, 1, missing},
      {{"list", dir_.path()}, 1, dir_.path()},
      {{"list", fifo}, 1, fifo},
      {{"join", dir_ / "j.ico", kData + "/multi.ico", fifo}, 1, fifo},
      {{"extract", missing, dir_ / "out"}, 1, missing},
      {{"join", dir_ / "j.ico", missing}, 1, missing},
      {{"join", dir_ / "j.ico", dir_ / "text.exe"}, 1, dir_ / "text.exe"},
      {{"join", dir_ / "no/such/j.ico", kData + "/multi.ico"}, 1, dir_ / "no/such/j.ico"},
      {{"list"}, 2, "Usage: quorlen-cli list"},
      {{"list", "a", "b"}, 2, "Usage: quorlen-cli list"},
      {{"extract", "a"}, 2, "Usage: quorlen-cli extract"},
      {{"join", "out.ico"}, 2, "Usage: quorlen-cli join"},
      {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
      {{}, 2, "Usage: quorlen-cli COMMAND"},
  };
  for (const auto& c : cases) {
    Outcome r = cli(c.args);
    std::string what =
        c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
    if (c.errContains.empty())
      EXPECT_EQ(r.err, "") << what;
    else
      EXPECT_NE(r.err.find(c.errContains), std::string::npos) << what << "\n" << r.err;
  }
  EXPECT_EQ(tmp_.count(), 0u);
}

// A read-only output file is never replaced, --force or not (a rename would replace it: it needs
// write access to the folder only): exit status 1, a message naming the file, the file kept.
TEST_F(Cli, ReadOnlyOutputsAreNeverReplaced) {
  ASSERT_TRUE(writeBmpFile(Bitmap(4, 4, PixelFormat::Pf24), dir_ / "pic.bmp"));
  ASSERT_EQ(::mkdir((dir_ / "out").c_str(), 0755), 0);
  const std::string multi = kData + "/multi.ico";
  struct Case {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{"convert", "--force", dir_ / "pic.bmp", dir_ / "c.ico"}, dir_ / "c.ico"},
      {{"join", dir_ / "j.ico", multi}, dir_ / "j.ico"},
      {{"extract", multi, dir_ / "out"}, dir_ / "out/multi-0.ico"},
      {{"topng", "--force", multi, dir_ / "p.png"}, dir_ / "p.png"},
      {{"tobmp", "--force", multi, dir_ / "b.bmp"}, dir_ / "b.bmp"},
  };
  for (const auto& c : cases) {
    writeBytes(c.output, Bytes{1, 2, 3});
    ASSERT_EQ(::chmod(c.output.c_str(), 0444), 0);
    Outcome r = cli(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_NE(r.err.find("cannot write '" + c.output + "': the file is read-only"),
              std::string::npos)
        << c.args[0] << "\n"
        << r.err;
    EXPECT_EQ(readBytes(c.output), (Bytes{1, 2, 3})) << c.args[0];
  }
}

TEST_F(Cli, Help) {
  Outcome all = cli({"--help"});
  EXPECT_EQ(all.status, 0);
  for (const char* name : {"list", "extract", "join"})
    EXPECT_NE(all.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
  for (const char* name : {"list", "extract", "join"}) {
    Outcome one = cli({name, "--help"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out.rfind(std::string("Usage: quorlen-cli ") + name, 0), 0u) << one.out;
  }
}

TEST_F(Cli, ExtractWritesTheSplittersFilesAndJoinPutsThemBack) {
  Outcome r = cli({"extract", kData + "/multi.ico", dir_ / "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expectedOut;
  std::vector<std::string> outputs;
  for (int i = 0; i < 5; ++i) {
    outputs.push_back(dir_ / ("out/multi-" + std::to_string(i) + ".ico"));
    expectedOut += outputs.back() + "\n";
  }
  EXPECT_EQ(r.out, expectedOut);
  EXPECT_EQ(tmp_.count(), 0u);

  // The same bytes as the splitter's single-image files.
  test::TempFolder work;
  std::vector<std::string> files, descs;
  ASSERT_EQ(ExtractIcons(kData + "/multi.ico", files, descs, work.path()).count, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(readBytes(outputs[i]), readBytes(files[i])) << i;

  // Joined in a new order, and failing without touching the result.
  std::vector<std::string> args = {"join", dir_ / "joined.ico", outputs[4], outputs[0], outputs[2]};
  ASSERT_EQ(cli(args).status, 0);
  Bytes joined = readBytes(dir_ / "joined.ico");
  Outcome listed = cli({"list", dir_ / "joined.ico"});
  EXPECT_EQ(listed.out,
            "0\t256\t256\t32\t1977\tpng\n1\t16\t16\t1\t176\tbmp\n2\t32\t32\t8\t2216\tbmp\n");
  EXPECT_EQ(cli({"join", dir_ / "joined.ico", outputs[1], dir_ / "missing.ico"}).status, 1);
  EXPECT_EQ(readBytes(dir_ / "joined.ico"), joined);

  if (std::system("command -v icotool >/dev/null 2>&1") == 0) {
    Outcome ico = shell("icotool -l " + quote(dir_ / "joined.ico"), dir_ / "icotool.txt");
    EXPECT_EQ(ico.status, 0);
    EXPECT_EQ(ico.out,
              "--icon --index=1 --width=256 --height=256 --bit-depth=32 --palette-size=0\n"
              "--icon --index=2 --width=16 --height=16 --bit-depth=1 --palette-size=2\n"
              "--icon --index=3 --width=32 --height=32 --bit-depth=8 --palette-size=256\n");
  }
}

}  // namespace
}  // namespace quorlen
