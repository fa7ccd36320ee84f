/*
 * Puts limits on a running command: LimitMemory lowers the address-space limit and LimitTime arms
 * a SIGALRM that prints a prepared message and exits with status 1; CancelTimeLimit disarms it.
 * The handler touches only the buffer LimitTime fills beforehand, using write and _exit, which may
 * be called inside a signal handler.
 */
#include "cli/run_limits.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace quorlen::cli {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with __SANITIZE_ADDRESS__, Clang through __has_feature.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The message of the time limit, made before the alarm is set: the handler may only write it.
char timeMessage[1024];
// A message longer than the buffer is cut to 1024 bytes, losing its trailing newline.
std::size_t timeMessageLength = 0;

extern "C" void onAlarm(int) {
  ssize_t ignored = ::write(STDERR_FILENO, timeMessage, timeMessageLength);
  (void)ignored;
  ::_exit(1);
}

}  // namespace

bool LimitMemory(std::uint64_t bytes) {
  if (kAddressSanitizer) return false;
  rlimit lim{};
  if (::getrlimit(RLIMIT_AS, &lim) != 0) return false;
  const rlim_t want = rlim_t(bytes);
  // A current limit already at or below the request is left as it is and counts as success.
  if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur <= want) return true;
  lim.rlim_cur = want;
  // The request is lowered to the hard limit when that is smaller, since the soft limit cannot
  // exceed it.
  if (lim.rlim_max != RLIM_INFINITY && lim.rlim_max < want) lim.rlim_cur = lim.rlim_max;
  return ::setrlimit(RLIMIT_AS, &lim) == 0;
}

void LimitTime(unsigned seconds, const std::string& message) {
  const std::string line = message + "\n";
  timeMessageLength = std::min(line.size(), sizeof timeMessage);
  std::memcpy(timeMessage, line.data(), timeMessageLength);
  struct sigaction sa {};
  sa.sa_handler = onAlarm;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGALRM, &sa, nullptr);
  ::alarm(seconds);
}

void CancelTimeLimit() { ::alarm(0); }

}  // namespace quorlen::cli
