/*
 * Runs a helper executable in a child process and captures its output. runHelper forks; the child
 * (execHelper) wires a socket to stdin and a pipe to stdout, sets resource limits and execs. The
 * parent writes the input and reads the output in one non-blocking poll loop under a single
 * deadline. It then waits for the exit, killing the child after a timeout or an output overflow.
 * findHelperProgram chooses which executable to run.
 */
#include "platform/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

namespace quorlen {

namespace {

bool isExecutableFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec) &&
         ::access(path.c_str(), X_OK) == 0;
}

// Marking the descriptor -1 makes repeated calls harmless and lets the loops test fd >= 0.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Child side between fork and exec: only async-signal-safe calls.
[[noreturn]] void execHelper(const char* path, char* const* argv, int in, int out,
                             const HelperLimits& limits) {
  ::dup2(in, 0);
  ::dup2(out, 1);
  // The helper's stderr is discarded.
  int devnull = ::open("/dev/null", O_WRONLY);
  if (devnull >= 0) ::dup2(devnull, 2);
  ::close_range(3, ~0u, 0);
  struct rlimit lim {};
  // Soft and hard limits are set equal, so the helper cannot raise them.
  lim.rlim_cur = lim.rlim_max = rlim_t(limits.memoryBytes);
  ::setrlimit(RLIMIT_AS, &lim);
  lim.rlim_cur = lim.rlim_max = rlim_t(limits.cpuSeconds);
  ::setrlimit(RLIMIT_CPU, &lim);
  // A zero limit means no core dumps and no bytes written to files. If execv fails, the child
  // exits with 127.
  lim.rlim_cur = lim.rlim_max = 0;
  ::setrlimit(RLIMIT_CORE, &lim);
  ::setrlimit(RLIMIT_FSIZE, &lim);
  ::execv(path, argv);
  ::_exit(127);
}

}  // namespace

std::string findHelperProgram(const std::string& override, const char* name,
                              const char* buildPath) {
  // An override that is set but not executable gives "" with no fallback.
  if (!override.empty()) return isExecutableFile(override) ? override : "";
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::string beside = (self.parent_path() / name).string();
    if (isExecutableFile(beside)) return beside;
  }
  if (buildPath && isExecutableFile(buildPath)) return buildPath;
  return "";
}

HelperRun runHelper(const std::string& path, const std::vector<std::string>& args,
                    std::span<const std::uint8_t> input, const HelperLimits& limits,
                    std::uint64_t maxOutput) {
  HelperRun run;
  // The argument vector is built before the fork: the child may only make async-signal-safe
  // calls.
  std::vector<std::string> words;
  words.push_back(path);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers point into words, which stays alive in this frame across the fork.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // The input goes in through a socket, so that writing to a helper that has already died
  // gives EPIPE (MSG_NOSIGNAL) instead of killing this process with SIGPIPE.
  int toChild[2] = {-1, -1}, fromChild[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toChild) != 0) return run;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    closeFd(toChild[0]);
    closeFd(toChild[1]);
    return run;
  }

  pid_t pid = ::fork();
  if (pid == 0) execHelper(path.c_str(), argv.data(), toChild[1], fromChild[1], limits);
  // The parent must close the child's ends, or reading fromChild would never see end of file.
  closeFd(toChild[1]);
  closeFd(fromChild[1]);
  if (pid < 0) {
    closeFd(toChild[0]);
    closeFd(fromChild[0]);
    return run;
  }
  // This is set even if exec later fails; that case shows as exit code 127.
  run.started = true;
  ::fcntl(toChild[0], F_SETFL, O_NONBLOCK);
  ::fcntl(fromChild[0], F_SETFL, O_NONBLOCK);

  using Clock = std::chrono::steady_clock;
  // One deadline covers feeding, reading and reaping.
  const auto deadline = Clock::now() + std::chrono::milliseconds(limits.timeoutMs);
  auto msLeft = [&deadline] {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<long long>(0, left.count()));
  };
  std::size_t written = 0;
  std::vector<std::uint8_t> chunk(65536);
  // With no input, the helper gets end of file on stdin at once.
  if (input.empty()) {
    ::shutdown(toChild[0], SHUT_WR);
    closeFd(toChild[0]);
  }
  while (fromChild[0] >= 0) {
    int left = msLeft();
    if (left == 0) {
      run.timedOut = true;
      break;
    }
    pollfd fds[2];
    nfds_t n = 0;
    fds[n++] = {fromChild[0], POLLIN, 0};
    if (toChild[0] >= 0) fds[n++] = {toChild[0], POLLOUT, 0};
    int ready = ::poll(fds, n, left);
    if (ready < 0 && errno != EINTR) break;
    // A timeout or an interrupted poll loops back to the deadline check.
    if (ready <= 0) continue;
    if (n == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t k = ::send(toChild[0], input.data() + written, input.size() - written, MSG_NOSIGNAL);
      if (k > 0) written += std::size_t(k);
      // The write side is closed after the last byte or on a hard error such as EPIPE from a dead
      // helper.
      if ((k < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        ::shutdown(toChild[0], SHUT_WR);
        closeFd(toChild[0]);
      }
    }
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
      ssize_t k = ::read(fromChild[0], chunk.data(), chunk.size());
      if (k > 0) {
        // Checked before appending, so output never exceeds maxOutput.
        if (run.output.size() + std::size_t(k) > maxOutput) {
          run.overflow = true;
          break;
        }
        run.output.insert(run.output.end(), chunk.begin(), chunk.begin() + k);
      } else if (k == 0 || (errno != EAGAIN && errno != EINTR)) {
        closeFd(fromChild[0]);
      }
    }
  }
  closeFd(toChild[0]);
  closeFd(fromChild[0]);

  int status = 0;
  bool ended = false;
  // Output is finished; the exit is polled every 2 ms within the time left.
  while (!run.timedOut && !run.overflow) {
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) {
      ended = true;
      break;
    }
    if (w < 0 && errno != EINTR) break;
    if (msLeft() == 0) {
      run.timedOut = true;
      break;
    }
    ::usleep(2000);
  }
  // On timeout, overflow or a waitpid error, the child is killed and reaped, so no zombie remains.
  if (!ended) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // A child ended by a signal leaves exited false and exitCode -1.
  if (ended && WIFEXITED(status)) {
    run.exited = true;
    run.exitCode = WEXITSTATUS(status);
  }
  return run;
}

}  // namespace quorlen
