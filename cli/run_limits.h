#pragma once
// Bounds for commands that other programs run on whatever file lands in a folder (a file
// manager's thumbnailer): memory, time and the size of the input.
#include <cstdint>
#include <string>

namespace quorlen::cli {

// Lowers the process's address-space limit (RLIMIT_AS) to `bytes`, never raising it; an
// allocation beyond it then fails (std::bad_alloc) instead of growing the process. Not applied
// in builds with AddressSanitizer, which reserves far more address space than it uses (false
// there).
bool LimitMemory(std::uint64_t bytes);

// After `seconds` of real time, prints `message` (one line) on stderr and ends the process with
// status 1, unless CancelTimeLimit came first. Only one such limit is active at a time.
void LimitTime(unsigned seconds, const std::string& message);
void CancelTimeLimit();

}  // namespace quorlen::cli
