#pragma once
// The working folder: a folder private to the user and to this running instance of the program.
//
// Layout: <base>/ic_temp-<pid>[-n]/ holds the working files; <base>/ic_temp-<pid>[-n].lock is
// flock()ed for as long as the instance lives. <base> is $XDG_RUNTIME_DIR/quorlen when that
// folder is usable, else <temp>/quorlen-<uid>; either must be a real directory (not a symlink)
// owned by the user with no access for others, or it is refused and a fresh mkdtemp folder
// under <temp> is used instead. Opening a working folder removes the folders of instances whose
// lock is no longer held (a run that was killed), so a second running copy never touches the
// first one's files. No Qt.
#include <sys/types.h>

#include <optional>
#include <string>

namespace quorlen {

// The working files, by their names inside the working folder: the working icon, the picture
// handed to the editor, and the editor's undo prefix while it modifies the working icon.
inline constexpr char kWorkingIcon[] = "zqtemp.ico";
inline constexpr char kWorkingBitmap[] = "zqtemp.bmp";
inline constexpr char kUndoPrefix[] = "icxor.bmp";

struct WorkFolderOptions {
  std::string runtimeDir;  // $XDG_RUNTIME_DIR, or "" when unset
  std::string tempDir;     // $TMPDIR or "/tmp"
  uid_t uid = 0;           // the user the base folder must belong to

  // The options of this process, taken from the environment.
  static WorkFolderOptions fromEnvironment();
};

// True when `path` is a real directory (lstat: not a symlink) owned by `uid` whose mode gives
// group and others no access at all.
bool isPrivateDirectory(const std::string& path, uid_t uid);

// Creates `path` with mode 0700 when missing, then checks it with isPrivateDirectory. A folder
// of ours with a laxer mode is tightened to 0700; anything else is refused (false).
bool ensurePrivateDirectory(const std::string& path, uid_t uid);

// Deletes every plain file and symlink directly inside `folder` (symlinks are removed, never
// followed); sub-folders and failures are ignored. The folder itself stays.
void ClearFolder(const std::string& folder);

class WorkFolder {
 public:
  // Chooses the base folder, removes the leftovers of dead instances in it, and creates and
  // locks a working folder of our own. Never fails: when nothing else works the folder is a
  // fresh mkdtemp folder (without a lock, as nobody else can know its name).
  static WorkFolder open(const WorkFolderOptions& options = WorkFolderOptions::fromEnvironment());

  WorkFolder(WorkFolder&& other) noexcept;
  WorkFolder& operator=(WorkFolder&& other) noexcept;
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  // Removes the folder with its files and releases the lock.
  ~WorkFolder();

  // The working folder, ending with '/'.
  const std::string& path() const { return path_; }
  // The base folder holding the instance folders, ending with '/'.
  const std::string& base() const { return base_; }
  // True when the private base was refused and a fresh mkdtemp folder is in use.
  bool isFallback() const { return fallback_; }

 private:
  WorkFolder() = default;
  void release();

  std::string base_, path_, lockPath_;
  int lockFd_ = -1;
  bool fallback_ = false;
};

// Removes every instance folder in `base` whose lock file exists but is not held, and every
// instance folder that has no lock file at all. Returns how many folders were removed.
int removeDeadInstances(const std::string& base);

}  // namespace quorlen
