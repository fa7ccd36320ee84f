#include "app/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace quorlen {
namespace {

constexpr std::string_view kInstancePrefix = "ic_temp-";
constexpr std::string_view kLockSuffix = ".lock";
// Names tried per start: ic_temp-<pid>, ic_temp-<pid>-2, ... (several windows in one process).
constexpr int kMaxInstanceNames = 64;

std::string withSlash(std::string p) {
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

std::string withoutSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::vector<std::string> entryNames(const std::string& folder) {
  std::vector<std::string> names;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (dirent* e = ::readdir(dir)) {
    std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  ::closedir(dir);
  return names;
}

// Removes a folder and everything in it without following symlinks. The depth is bounded: our
// folders hold plain files only, so anything deeper is left alone.
void removeTree(const std::string& path, int depth = 0) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(path.c_str());
    return;
  }
  if (depth < 8) {
    for (const auto& n : entryNames(path)) removeTree(path + "/" + n, depth + 1);
  }
  ::rmdir(path.c_str());
}

// Opens (creating when missing) and locks `lockPath` without blocking. The lock only counts when
// the file we hold is still the one at `lockPath`: a cleaner may unlink a lock file between our
// open and our flock.
int acquireLock(const std::string& lockPath) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return -1;
    }
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      return fd;
    }
    ::close(fd);
  }
  return -1;
}

std::string makeFallbackFolder(const std::string& tempDir) {
  std::string tmpl =
      withoutSlash(tempDir.empty() ? std::string("/tmp") : tempDir) + "/quorlen-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data())) return withSlash(buf.data());
  // The temp folder itself is unusable; /tmp is the last resort.
  std::string last = "/tmp/quorlen-XXXXXX";
  std::vector<char> buf2(last.begin(), last.end());
  buf2.push_back('\0');
  if (::mkdtemp(buf2.data())) return withSlash(buf2.data());
  return {};
}

}  // namespace

WorkFolderOptions WorkFolderOptions::fromEnvironment() {
  WorkFolderOptions o;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR")) o.runtimeDir = r;
  const char* t = std::getenv("TMPDIR");
  o.tempDir = (t && *t == '/') ? t : "/tmp";
  o.uid = ::getuid();
  return o;
}

bool isPrivateDirectory(const std::string& path, uid_t uid) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

bool ensurePrivateDirectory(const std::string& path, uid_t uid) {
  const std::string p = withoutSlash(path);
  if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid) return false;
  if ((st.st_mode & 077) != 0) {
    // Ours but too open (an older umask, a copy): tighten it through a descriptor of the very
    // directory we checked.
    int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat fst {};
    bool same = ::fstat(fd, &fst) == 0 && fst.st_dev == st.st_dev && fst.st_ino == st.st_ino;
    bool ok = same && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    if (!ok) return false;
  }
  return isPrivateDirectory(p, uid);
}

void ClearFolder(const std::string& folder) {
  const std::string dirPath = withoutSlash(folder);
  int fd = ::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  for (const auto& name : entryNames(dirPath)) {
    // unlinkat without AT_REMOVEDIR removes files and symlinks and refuses sub-folders.
    ::unlinkat(fd, name.c_str(), 0);
  }
  ::close(fd);
}

int removeDeadInstances(const std::string& base) {
  const std::string b = withSlash(base);
  int removed = 0;
  const auto names = entryNames(withoutSlash(b));
  for (const auto& name : names) {
    if (!startsWith(name, kInstancePrefix)) continue;
    if (endsWith(name, kLockSuffix)) {
      // A lock file whose folder is gone (its owner died after removing it): drop it if free.
      const std::string folderName = name.substr(0, name.size() - kLockSuffix.size());
      struct stat st {};
      if (::lstat((b + folderName).c_str(), &st) == 0) continue;  // handled with its folder
      int fd = acquireLock(b + name);
      if (fd >= 0) {
        ::unlink((b + name).c_str());
        ::close(fd);
      }
      continue;
    }
    const std::string folder = b + name;
    const std::string lockPath = folder + std::string(kLockSuffix);
    struct stat lst {};
    if (::lstat(lockPath.c_str(), &lst) != 0) {
      // No lock file at all: instances create the lock before the folder, so this folder's
      // owner is gone.
      removeTree(folder);
      ++removed;
      continue;
    }
    int fd = acquireLock(lockPath);
    if (fd < 0) continue;  // held: a live instance
    removeTree(folder);
    ::unlink(lockPath.c_str());
    ::close(fd);
    ++removed;
  }
  return removed;
}

WorkFolder WorkFolder::open(const WorkFolderOptions& options) {
  WorkFolder wf;
  std::vector<std::string> bases;
  if (!options.runtimeDir.empty() && options.runtimeDir.front() == '/' &&
      isPrivateDirectory(withoutSlash(options.runtimeDir), options.uid)) {
    bases.push_back(withSlash(options.runtimeDir) + "quorlen");
  }
  const std::string temp =
      withoutSlash(options.tempDir.empty() ? std::string("/tmp") : options.tempDir);
  bases.push_back(temp + "/quorlen-" + std::to_string(options.uid));

  const std::string pid = std::to_string(::getpid());
  for (const auto& base : bases) {
    if (!ensurePrivateDirectory(base, options.uid)) continue;
    const std::string b = withSlash(base);
    removeDeadInstances(b);
    for (int n = 1; n <= kMaxInstanceNames; ++n) {
      const std::string name =
          std::string(kInstancePrefix) + pid +
          (n == 1 ? std::string() : std::string("-").append(std::to_string(n)));
      const std::string lockPath = b + name + std::string(kLockSuffix);
      int fd = acquireLock(lockPath);
      if (fd < 0) continue;
      const std::string folder = b + name;
      // A folder of the same name left by a dead instance whose pid we now carry is reused; it
      // must be a real folder of ours.
      if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        ::close(fd);
        continue;
      }
      if (!ensurePrivateDirectory(folder, options.uid)) {
        removeTree(folder);
        if (::mkdir(folder.c_str(), 0700) != 0 || !isPrivateDirectory(folder, options.uid)) {
          ::close(fd);
          continue;
        }
      }
      wf.base_ = b;
      wf.path_ = withSlash(folder);
      wf.lockPath_ = lockPath;
      wf.lockFd_ = fd;
      return wf;
    }
  }
  // Every private base was refused: a fresh folder nobody else can have prepared.
  wf.path_ = makeFallbackFolder(options.tempDir);
  wf.base_ = wf.path_;
  wf.fallback_ = true;
  return wf;
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : base_(std::move(other.base_)),
      path_(std::move(other.path_)),
      lockPath_(std::move(other.lockPath_)),
      lockFd_(std::exchange(other.lockFd_, -1)),
      fallback_(other.fallback_) {
  other.path_.clear();
}

WorkFolder& WorkFolder::operator=(WorkFolder&& other) noexcept {
  if (this != &other) {
    release();
    base_ = std::move(other.base_);
    path_ = std::move(other.path_);
    lockPath_ = std::move(other.lockPath_);
    lockFd_ = std::exchange(other.lockFd_, -1);
    fallback_ = other.fallback_;
    other.path_.clear();
  }
  return *this;
}

WorkFolder::~WorkFolder() { release(); }

void WorkFolder::release() {
  if (!path_.empty()) removeTree(withoutSlash(path_));
  // The lock file goes only after the folder, while we still hold the lock.
  if (lockFd_ >= 0) {
    ::unlink(lockPath_.c_str());
    ::close(lockFd_);
  }
  lockFd_ = -1;
  path_.clear();
}

}  // namespace quorlen
