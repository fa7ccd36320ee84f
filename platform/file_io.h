#pragma once
// Plain file helpers: whole-file reads with a size cap, and writes that never leave a
// half-written file (temporary file in the same folder, then a rename).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorlen {

// Default cap for reading an outside file into memory (256 MiB).
constexpr std::uint64_t kMaxInputFileBytes = 256ull * 1024 * 1024;

// Whole file, or nothing when it cannot be opened, is not a regular file or is over `maxBytes`.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path,
                                                       std::uint64_t maxBytes = kMaxInputFileBytes);
// True for an existing file that must not be replaced: its mode has no write bit (a file marked
// read-only; decided by the mode, since a privileged process passes every permission check), or
// this process may not write it. A rename needs write access to the folder only, so every writer
// that replaces files by renaming asks this first.
bool isReadOnlyFile(const std::string& path);
// The bytes of a whole regular file, mapped read-only instead of read where the system allows
// it, so that looking at a few parts of a large file (the headers and directory of a module)
// costs only the pages looked at. Same limits as readWholeFile. A file cut short by another
// process while it is mapped is a fault the reader cannot catch: meant for short read-only runs
// (quorlen-cli), not for the windows.
class MappedFile {
 public:
  static std::optional<MappedFile> open(const std::string& path,
                                        std::uint64_t maxBytes = kMaxInputFileBytes);
  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;             // data_ is a mapping of size_ bytes
  std::vector<std::uint8_t> read_;  // the bytes, when they were read instead
};

// Writes `bytes` to a temporary file beside `path`, flushes it and renames it over `path`.
// Returns false (and removes the temporary file) when any step fails; `path` is then untouched.
// A read-only `path` (isReadOnlyFile) is never replaced: false, with errno EACCES.
// With `durable` the data are flushed to the disk before the rename (for the user's files);
// files of the private working folder skip that, since they do not outlive the program.
bool writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                     bool durable = true);
// Copies a file through writeFileAtomic.
bool copyFileAtomic(const std::string& from, const std::string& to, bool durable = true);
bool fileExists(const std::string& path);
bool removeFile(const std::string& path);  // false when it was not removed (missing is fine: true)

// Extension from the last dot of the file name (with the dot), or "" when there is none.
std::string extensionOf(const std::string& path);
std::string toLowerAscii(std::string s);
// `path` with its extension replaced by `ext` (added when it has none).
std::string changeExtension(const std::string& path, const std::string& ext);

}  // namespace quorlen
