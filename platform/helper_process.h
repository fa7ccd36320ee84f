#pragma once
// Running a renderer helper program in a separate process under limits: an address-space and a
// CPU-time limit, no core files, no files written, and a wall-clock timeout after which it is
// killed. The input bytes go to its standard input, its standard output is collected up to a
// size cap. Decoders whose libraries must not run inside the program (libwmf, librsvg) use it,
// so a crash, a runaway loop or a huge allocation ends only the helper.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorlen {

struct HelperLimits {
  int timeoutMs = 10000;                      // wall clock for the whole run
  int cpuSeconds = 10;                        // RLIMIT_CPU
  std::uint64_t memoryBytes = 1024ull << 20;  // RLIMIT_AS
};

struct HelperRun {
  bool started = false;   // the process was created
  bool timedOut = false;  // killed at the wall-clock limit
  bool overflow = false;  // the output went past its cap (killed)
  bool exited = false;    // ended by exit() rather than a signal
  int exitCode = -1;
  std::vector<std::uint8_t> output;
  bool succeeded() const { return exited && exitCode == 0 && !timedOut && !overflow; }
};

// Runs `path` with `args` (not counting the program name).
HelperRun runHelper(const std::string& path, const std::vector<std::string>& args,
                    std::span<const std::uint8_t> input, const HelperLimits& limits,
                    std::uint64_t maxOutput);

// A helper program: `override` when set (and executable), else `name` beside the running
// executable, else `buildPath` (its location in the build tree). "" when none exists.
std::string findHelperProgram(const std::string& override, const char* name, const char* buildPath);

}  // namespace quorlen
