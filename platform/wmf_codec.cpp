#include "platform/wmf_codec.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/file_io.h"
#include "platform/wmf_frame.h"

namespace quorlen {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr char kHelperName[] = "quorlen-wmf-render";

std::string& helperOverride() {
  static std::string path;
  return path;
}

bool isExecutableFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec) &&
         ::access(path.c_str(), X_OK) == 0;
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Child side between fork and exec: only async-signal-safe calls.
[[noreturn]] void execHelper(const char* path, int in, int out, const WmfLimits& limits) {
  ::dup2(in, 0);
  ::dup2(out, 1);
  int devnull = ::open("/dev/null", O_WRONLY);
  if (devnull >= 0) ::dup2(devnull, 2);
  ::close_range(3, ~0u, 0);
  struct rlimit lim {};
  lim.rlim_cur = lim.rlim_max = rlim_t(limits.memoryBytes);
  ::setrlimit(RLIMIT_AS, &lim);
  lim.rlim_cur = lim.rlim_max = rlim_t(limits.cpuSeconds);
  ::setrlimit(RLIMIT_CPU, &lim);
  lim.rlim_cur = lim.rlim_max = 0;
  ::setrlimit(RLIMIT_CORE, &lim);
  ::setrlimit(RLIMIT_FSIZE, &lim);
  char* const argv[] = {const_cast<char*>(path), nullptr};
  ::execv(path, argv);
  ::_exit(127);
}

}  // namespace

WmfInspection inspectWmf(std::span<const std::uint8_t> bytes, std::int64_t maxPixels) {
  WmfInspection r;
  ByteReader rd(bytes);
  std::uint64_t pos = 0;
  auto key = rd.u32(0);
  if (key && *key == kPlaceableKey) {
    if (!rd.has(0, 22)) {
      r.error = WmfError::Truncated;
      return r;
    }
    r.info.placeable = true;
    pos = 22;
  }
  auto type = rd.u16(pos), headerWords = rd.u16(pos + 2);
  const bool headerStart = type && headerWords && (*type == 1 || *type == 2) && *headerWords == 9;
  if (!rd.has(pos, 18)) {
    r.error = r.info.placeable || headerStart ? WmfError::Truncated : WmfError::NotWmf;
    return r;
  }
  if (!headerStart) {
    r.error = r.info.placeable ? WmfError::Corrupt : WmfError::NotWmf;
    return r;
  }
  pos += 18;
  // Every record: size in 16-bit words (including its own 6-byte header), function number.
  while (rd.has(pos, 6)) {
    std::uint32_t words = *rd.u32(pos);
    std::uint16_t function = *rd.u16(pos + 4);
    if (words < 3) {
      r.error = WmfError::Corrupt;
      return r;
    }
    if (!rd.has(pos, std::uint64_t(words) * 2)) {
      r.error = WmfError::Truncated;
      return r;
    }
    ++r.info.records;
    pos += std::uint64_t(words) * 2;
    if (function == 0) break;
  }
  if (r.info.records == 0) {
    r.error = WmfError::Truncated;
    return r;
  }
  // The picture's size: the placeable frame at 96 per inch, or the window the records set.
  const std::optional<WmfFrame> frame = findWmfFrame(bytes);
  if (!frame) {
    r.error = WmfError::Corrupt;
    return r;
  }
  if (r.info.placeable && (frame->width <= 0 || frame->height <= 0)) {
    r.error = WmfError::Corrupt;
    return r;
  }
  if (frame->width > kMaxBitmapSide || frame->height > kMaxBitmapSide ||
      std::int64_t(frame->width) * frame->height > maxPixels) {
    r.error = WmfError::TooLarge;
    return r;
  }
  r.info.width = frame->width;
  r.info.height = frame->height;

  return r;
}

std::optional<Bitmap> parseWmfHelperOutput(std::span<const std::uint8_t> bytes,
                                           std::int64_t maxPixels) {
  ByteReader rd(bytes);
  if (!rd.has(0, 12) || std::memcmp(bytes.data(), "QWMF", 4) != 0) return std::nullopt;
  std::uint64_t w = *rd.u32(4), h = *rd.u32(8);
  if (w == 0 || h == 0 || w > std::uint64_t(kMaxBitmapSide) || h > std::uint64_t(kMaxBitmapSide) ||
      std::int64_t(w * h) > maxPixels || bytes.size() - 12 != w * h * 4)
    return std::nullopt;
  Bitmap bm(int(w), int(h), PixelFormat::Pf32);
  for (std::uint64_t y = 0; y < h; ++y) {
    std::uint8_t* dst = bm.scanLine(int(y));
    std::memcpy(dst, bytes.data() + 12 + y * w * 4, w * 4);
    for (std::uint64_t x = 0; x < w; ++x) dst[x * 4 + 3] = 0;
  }
  return bm;
}

std::string wmfHelperPath() {
  if (!helperOverride().empty()) return isExecutableFile(helperOverride()) ? helperOverride() : "";
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::string beside = (self.parent_path() / kHelperName).string();
    if (isExecutableFile(beside)) return beside;
  }
#ifdef QUORLEN_WMF_HELPER_BUILD_PATH
  if (isExecutableFile(QUORLEN_WMF_HELPER_BUILD_PATH)) return QUORLEN_WMF_HELPER_BUILD_PATH;
#endif
  return "";
}

void setWmfHelperPath(std::string path) { helperOverride() = std::move(path); }

WmfResult decodeWmf(std::span<const std::uint8_t> bytes, const WmfLimits& limits) {
  WmfResult result;
  WmfInspection inspection = inspectWmf(bytes, limits.maxPixels);
  if (inspection.error != WmfError::None) {
    result.error = inspection.error;
    return result;
  }
  const std::string helper = wmfHelperPath();
  if (helper.empty()) {
    result.error = WmfError::NoHelper;
    return result;
  }

  // The metafile goes in through a socket, so that writing to a helper that has already died
  // gives EPIPE (MSG_NOSIGNAL) instead of killing this process with SIGPIPE.
  int toChild[2] = {-1, -1}, fromChild[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toChild) != 0) {
    result.error = WmfError::HelperFailed;
    return result;
  }
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    closeFd(toChild[0]);
    closeFd(toChild[1]);
    result.error = WmfError::HelperFailed;
    return result;
  }
  const std::uint64_t maxOutput = 12 + std::uint64_t(limits.maxPixels) * 4;
  std::vector<std::uint8_t> output;

  pid_t pid = ::fork();
  if (pid == 0) execHelper(helper.c_str(), toChild[1], fromChild[1], limits);
  closeFd(toChild[1]);
  closeFd(fromChild[1]);
  if (pid < 0) {
    closeFd(toChild[0]);
    closeFd(fromChild[0]);
    result.error = WmfError::HelperFailed;
    return result;
  }
  ::fcntl(toChild[0], F_SETFL, O_NONBLOCK);
  ::fcntl(fromChild[0], F_SETFL, O_NONBLOCK);

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limits.timeoutMs);
  auto msLeft = [&deadline] {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<long long>(0, left.count()));
  };
  std::size_t written = 0;
  bool timedOut = false, overflow = false;
  std::vector<std::uint8_t> chunk(65536);
  while (fromChild[0] >= 0) {
    int left = msLeft();
    if (left == 0) {
      timedOut = true;
      break;
    }
    pollfd fds[2];
    nfds_t n = 0;
    fds[n++] = {fromChild[0], POLLIN, 0};
    if (toChild[0] >= 0) fds[n++] = {toChild[0], POLLOUT, 0};
    int ready = ::poll(fds, n, left);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (n == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t k = ::send(toChild[0], bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
      if (k > 0) written += std::size_t(k);
      if ((k < 0 && errno != EAGAIN && errno != EINTR) || written == bytes.size()) {
        ::shutdown(toChild[0], SHUT_WR);
        closeFd(toChild[0]);
      }
    }
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
      ssize_t k = ::read(fromChild[0], chunk.data(), chunk.size());
      if (k > 0) {
        if (output.size() + std::size_t(k) > maxOutput) {
          overflow = true;
          break;
        }
        output.insert(output.end(), chunk.begin(), chunk.begin() + k);
      } else if (k == 0 || (errno != EAGAIN && errno != EINTR)) {
        closeFd(fromChild[0]);
      }
    }
  }
  closeFd(toChild[0]);
  closeFd(fromChild[0]);

  int status = 0;
  bool exited = false;
  while (!timedOut && !overflow) {
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) {
      exited = true;
      break;
    }
    if (w < 0 && errno != EINTR) break;
    if (msLeft() == 0) {
      timedOut = true;
      break;
    }
    ::usleep(2000);
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (timedOut) {
    result.error = WmfError::Timeout;
    return result;
  }
  if (!exited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result.error = (exited && WIFEXITED(status) && WEXITSTATUS(status) == 2)
                       ? WmfError::Corrupt
                       : WmfError::HelperFailed;
    return result;
  }
  auto bm = parseWmfHelperOutput(output, limits.maxPixels);
  if (!bm) {
    result.error = WmfError::HelperFailed;
    return result;
  }
  result.bitmap = std::move(*bm);
  return result;
}

WmfResult decodeWmfFile(const std::string& path, const WmfLimits& limits) {
  auto bytes = readWholeFile(path);
  if (!bytes) {
    WmfResult r;
    r.error = WmfError::CannotOpen;
    return r;
  }
  return decodeWmf(*bytes, limits);
}

const char* wmfErrorText(WmfError e) {
  switch (e) {
    case WmfError::None: return "no error";
    case WmfError::CannotOpen: return "cannot open the file";
    case WmfError::NotWmf: return "not a metafile";
    case WmfError::Corrupt: return "corrupt metafile";
    case WmfError::TooLarge: return "picture too large";
    case WmfError::NoHelper: return "the metafile renderer quorlen-wmf-render is missing";
    case WmfError::HelperFailed: return "the metafile renderer failed";
    case WmfError::Timeout: return "the metafile renderer took too long";
    case WmfError::Truncated: return "the metafile is cut short";
  }
  return "unknown error";
}

}  // namespace quorlen
