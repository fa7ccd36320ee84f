// The working folder: a private base, one locked folder per running instance, and the removal of
// what dead instances left behind.
#include "app/work_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using quorlen::WorkFolder;
using quorlen::WorkFolderOptions;

namespace {

class WorkFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quorlen-wf-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directory(root_ + "/run");
    fs::create_directory(root_ + "/tmp");
    ::chmod((root_ + "/run").c_str(), 0700);
  }
  void TearDown() override { fs::remove_all(root_); }

  WorkFolderOptions options() const {
    WorkFolderOptions o;
    o.runtimeDir = root_ + "/run";
    o.tempDir = root_ + "/tmp";
    o.uid = ::getuid();
    return o;
  }
  static void touch(const std::string& path, const std::string& text = "x") {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Options under which a folder we create counts as another user's: when we may chown, the
  // folder is given away; otherwise the check runs for a uid that is not ours.
  WorkFolderOptions foreignView() const {
    WorkFolderOptions o = options();
    if (::geteuid() != 0) o.uid = ::getuid() + 1;
    return o;
  }
  static void giveAway(const std::string& path) {
    if (::geteuid() == 0) {
      EXPECT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
  }

  std::string root_;
};

TEST_F(WorkFolderTest, UsesPrivateRuntimeBaseAndEndsWithSlash) {
  WorkFolder wf = WorkFolder::open(options());
  EXPECT_FALSE(wf.isFallback());
  EXPECT_EQ(wf.base(), root_ + "/run/quorlen/");
  EXPECT_EQ(wf.path(), wf.base() + "ic_temp-" + std::to_string(::getpid()) + "/");
  EXPECT_TRUE(quorlen::isPrivateDirectory(root_ + "/run/quorlen", ::getuid()));
  EXPECT_TRUE(quorlen::isPrivateDirectory(wf.path(), ::getuid()));
}

TEST_F(WorkFolderTest, WithoutRuntimeDirUsesUserFolderUnderTemp) {
  auto o = options();
  o.runtimeDir.clear();
  WorkFolder wf = WorkFolder::open(o);
  EXPECT_EQ(wf.base(), root_ + "/tmp/quorlen-" + std::to_string(::getuid()) + "/");
  struct stat st {};
  ASSERT_EQ(::lstat((root_ + "/tmp/quorlen-" + std::to_string(::getuid())).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(WorkFolderTest, ForeignOrSymlinkedBaseIsRefused) {
  // Another user pre-created the fixed-name folder under the shared temp path (and there is no
  // runtime folder): the program must not write into the planted folder.
  auto o = foreignView();
  o.runtimeDir.clear();
  const std::string planted = root_ + "/tmp/quorlen-" + std::to_string(o.uid);
  fs::create_directory(planted);
  ::chmod(planted.c_str(), 0700);
  giveAway(planted);
  {
    WorkFolder wf = WorkFolder::open(o);
    EXPECT_TRUE(wf.isFallback());
    // The fallback is a fresh mkdtemp folder beside the planted one ("quorlen-" and six random
    // characters, which may well start with the uid's digits): it must not lie inside it.
    EXPECT_NE(wf.path().rfind(planted + "/", 0), 0u) << wf.path();
    EXPECT_EQ(wf.path().back(), '/');
    EXPECT_TRUE(fs::is_directory(wf.path()));
    EXPECT_TRUE(fs::is_empty(planted));
  }

  // A symlink in place of the base folder, pointing at a folder of the victim.
  fs::remove_all(planted);
  auto own = options();
  own.runtimeDir.clear();
  const std::string victim = root_ + "/victim";
  fs::create_directory(victim);
  ::chmod(victim.c_str(), 0700);
  fs::create_directory_symlink(victim, root_ + "/tmp/quorlen-" + std::to_string(own.uid));
  std::string fallbackPath;
  {
    WorkFolder wf = WorkFolder::open(own);
    EXPECT_TRUE(wf.isFallback());
    fallbackPath = wf.path();
    EXPECT_TRUE(fs::is_empty(victim));
  }
  EXPECT_FALSE(fs::exists(fallbackPath));
}

TEST_F(WorkFolderTest, RuntimeDirThatOthersCanEnterIsNotUsed) {
  auto o = options();
  ::chmod(o.runtimeDir.c_str(), 0755);
  WorkFolder wf = WorkFolder::open(o);
  EXPECT_FALSE(wf.isFallback());
  EXPECT_EQ(wf.base(), root_ + "/tmp/quorlen-" + std::to_string(o.uid) + "/");
  EXPECT_FALSE(fs::exists(o.runtimeDir + "/quorlen"));
}

TEST_F(WorkFolderTest, OwnBaseWithLaxModeIsTightened) {
  const std::string base = root_ + "/run/quorlen";
  fs::create_directory(base);
  ::chmod(base.c_str(), 0777);
  WorkFolder wf = WorkFolder::open(options());
  EXPECT_EQ(wf.base(), base + "/");
  EXPECT_TRUE(quorlen::isPrivateDirectory(base, ::getuid()));
}

TEST_F(WorkFolderTest, SecondInstanceKeepsFirstOnesFiles) {
  WorkFolder first = WorkFolder::open(options());
  touch(first.path() + "zqtemp.ico", "first");
  WorkFolder second = WorkFolder::open(options());
  EXPECT_NE(second.path(), first.path());
  EXPECT_EQ(second.base(), first.base());
  EXPECT_EQ(read(first.path() + "zqtemp.ico"), "first");
  quorlen::ClearFolder(second.path());
  EXPECT_EQ(read(first.path() + "zqtemp.ico"), "first");
}

TEST_F(WorkFolderTest, LeftoversOfDeadInstancesAreRemovedLiveOnesKept) {
  const std::string base = root_ + "/run/quorlen/";
  ASSERT_TRUE(quorlen::ensurePrivateDirectory(base, ::getuid()));
  // A killed run: folder and lock file, nobody holds the lock.
  fs::create_directory(base + "ic_temp-999991");
  touch(base + "ic_temp-999991/zqtemp.ico");
  touch(base + "ic_temp-999991/ic1_0.ico");
  touch(base + "ic_temp-999991.lock");
  // A folder without any lock file, and a lone lock file.
  fs::create_directory(base + "ic_temp-999992");
  touch(base + "ic_temp-999992/zqtemp.bmp");
  touch(base + "ic_temp-999993.lock");
  // A live instance of another process: its lock is held.
  fs::create_directory(base + "ic_temp-999994");
  touch(base + "ic_temp-999994/zqtemp.ico", "live");
  int held = ::open((base + "ic_temp-999994.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  // Something that is not ours by name stays.
  touch(base + "notes.txt");

  WorkFolder wf = WorkFolder::open(options());
  EXPECT_FALSE(fs::exists(base + "ic_temp-999991"));
  EXPECT_FALSE(fs::exists(base + "ic_temp-999991.lock"));
  EXPECT_FALSE(fs::exists(base + "ic_temp-999992"));
  EXPECT_FALSE(fs::exists(base + "ic_temp-999993.lock"));
  EXPECT_EQ(read(base + "ic_temp-999994/zqtemp.ico"), "live");
  EXPECT_TRUE(fs::exists(base + "notes.txt"));
  ::close(held);
}

TEST_F(WorkFolderTest, KilledProcessLeftoversAreRemovedAtNextStart) {
  // A real process opens a working folder, writes into it and dies without cleaning up.
  const auto o = options();
  int pipeFd[2];
  ASSERT_EQ(::pipe(pipeFd), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFd[0]);
    WorkFolder* wf = new WorkFolder(WorkFolder::open(o));
    std::ofstream(wf->path() + "zqtemp.ico") << "stale";
    std::string p = wf->path();
    (void)!::write(pipeFd[1], p.data(), p.size());
    ::_exit(0);  // no destructors: the folder stays behind
  }
  ::close(pipeFd[1]);
  char buf[512] = {};
  ssize_t n = ::read(pipeFd[0], buf, sizeof buf - 1);
  ::close(pipeFd[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_GT(n, 0);
  const std::string stale(buf, std::size_t(n));
  ASSERT_TRUE(fs::exists(stale + "zqtemp.ico"));

  WorkFolder wf = WorkFolder::open(o);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::is_empty(wf.path()));
}

TEST_F(WorkFolderTest, ClosingRemovesOwnFolderAndLock) {
  std::string path, base;
  {
    WorkFolder wf = WorkFolder::open(options());
    path = wf.path();
    base = wf.base();
    touch(path + "zqtemp.bmp");
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(base));
}

TEST_F(WorkFolderTest, ClearFolderRemovesFilesAndLinksButFollowsNone) {
  WorkFolder wf = WorkFolder::open(options());
  const std::string outside = root_ + "/outside.txt";
  touch(outside, "keep");
  touch(wf.path() + "a.ico");
  touch(wf.path() + ".hidden");
  fs::create_symlink(outside, wf.path() + "zqtemp.ico");
  fs::create_directory(wf.path() + "sub");
  quorlen::ClearFolder(wf.path());
  EXPECT_FALSE(fs::exists(wf.path() + "a.ico"));
  EXPECT_FALSE(fs::exists(wf.path() + ".hidden"));
  EXPECT_FALSE(fs::is_symlink(wf.path() + "zqtemp.ico"));
  EXPECT_TRUE(fs::is_directory(wf.path() + "sub"));
  EXPECT_EQ(read(outside), "keep");
}

}  // namespace
