/*
 * Reads, maps and atomically replaces files through POSIX calls. openRegularFile is the shared
 * gate: readWholeFile and MappedFile::open accept only a regular file within the byte cap, and
 * MappedFile falls back to readWholeFile when mmap fails, so its bytes() span points either into a
 * private mapping or into its own vector. writeFileAtomic writes a randomly named hidden temporary
 * file in the target's folder and renames it over the target, and copyFileAtomic reads the source
 * whole and writes it the same way. The remaining helpers are string-level path operations and
 * thin stat and unlink wrappers.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <utility>

namespace quorlen {

namespace {

// A descriptor of `path` opened for reading when it is a regular file of at most `maxBytes`
// bytes (its size in `size`), or -1.
int openRegularFile(const std::string& path, std::uint64_t maxBytes, std::size_t& size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block
  if (fd < 0) return -1;
  struct stat st {};
  // The checks run on the opened descriptor, so they describe the file that is then read;
  // directories, devices and FIFOs are refused here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > maxBytes) {
    ::close(fd);
    return -1;
  }
  size = std::size_t(st.st_size);
  return fd;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path,
                                                       std::uint64_t maxBytes) {
  std::size_t size = 0;
  const int fd = openRegularFile(path, maxBytes, size);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> out(size);
  std::size_t got = 0;
  // A short read loops for the rest; EINTR retries, while end of file or any other error stops
  // with what was read so far.
  while (got < out.size()) {
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  ::close(fd);
  out.resize(got);  // a file that shrank while being read gives what it held
  return out;
}

std::optional<MappedFile> MappedFile::open(const std::string& path, std::uint64_t maxBytes) {
  std::size_t size = 0;
  const int fd = openRegularFile(path, maxBytes, size);
  if (fd < 0) return std::nullopt;
  MappedFile f;
  // An empty file is never mapped, since mmap of length 0 fails; it returns with a null data_ and
  // size 0.
  if (size > 0) {
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      f.data_ = static_cast<const std::uint8_t*>(p);
      f.size_ = size;
      f.mapped_ = true;
    }
  }
  ::close(fd);
  if (f.mapped_ || size == 0) return f;
  // Fallback when mmap failed: the path is opened again and read, so a file that grew past
  // maxBytes in between yields nothing.
  auto bytes = readWholeFile(path, maxBytes);
  if (!bytes) return std::nullopt;
  f.read_ = std::move(*bytes);
  f.data_ = f.read_.data();
  f.size_ = f.read_.size();
  return f;
}

// Members start at their defaults, so the delegated move assignment finds nothing to unmap.
MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this == &other) return *this;
  // A mapping this object already holds is released before other's state is taken over.
  if (mapped_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
  mapped_ = std::exchange(other.mapped_, false);
  size_ = std::exchange(other.size_, 0);
  read_ = std::move(other.read_);
  other.read_.clear();
  // When not mapped, data_ is re-derived from this object's read_ rather than copied from other.
  data_ = mapped_ ? std::exchange(other.data_, nullptr) : read_.data();
  other.data_ = nullptr;
  return *this;
}

MappedFile::~MappedFile() {
  if (mapped_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

bool isReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // No write bit for anyone (0222) counts as read-only even where access() would succeed.
  if ((st.st_mode & 0222) == 0) return true;
  // Otherwise it is read-only only when access() refuses writing for a permission reason; any
  // other errno gives false.
  return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

bool writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes, bool durable) {
  namespace fs = std::filesystem;
  if (isReadOnlyFile(path)) {
    errno = EACCES;
    return false;
  }
  fs::path target(path);
  fs::path dir = target.parent_path();
  // A bare file name has an empty parent path, so the temporary file goes in the current folder.
  if (dir.empty()) dir = ".";
  static std::mt19937_64 rng{std::random_device{}()};
  std::string tmp;
  int fd = -1;
  // Up to 16 random names are tried: with O_EXCL an existing name fails with EEXIST and the next
  // is tried, while any other open error ends at once. Example: /a/b.txt gives /a/.b.txt.<16 hex
  // digits>.tmp.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", (unsigned long long)rng());
    tmp = (dir / ("." + target.filename().string() + suffix)).string();
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // Keep the permissions of a file that is replaced.
  struct stat st {};
  // Without an existing regular file, the temporary file keeps 0644 less the umask.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write returning 0 counts as failure, so the loop cannot spin.
    if (n <= 0) {
      ok = false;
      break;
    }
    done += std::size_t(n);
  }
  if (ok && durable && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  // The rename happens only after a successful close; on any failure the temporary file is removed
  // and path is left as it was.
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool copyFileAtomic(const std::string& from, const std::string& to, bool durable) {
  // The source is read with no size cap.
  auto bytes = readWholeFile(from, ~0ull);
  if (!bytes) return false;
  return writeFileAtomic(to, *bytes, durable);
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool removeFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  // A file that is already missing counts as removed.
  return errno == ENOENT;
}

std::string extensionOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder name, so "/a.b/c" gives "". A leading dot, as
  // in "/x/.bashrc", counts as the extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
}

std::string toLowerAscii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return s;
}

std::string changeExtension(const std::string& path, const std::string& ext) {
  std::string e = extensionOf(path);
  // Cuts exactly the extension that extensionOf found; "a/b" with ".png" gives "a/b.png".
  return path.substr(0, path.size() - e.size()) + ext;
}

}  // namespace quorlen
