// libFuzzer target: the multi-image writer reading a listed file. The input is written to a file
// in a private temporary folder and listed twice; the collection written from it must hold every
// block the splitter finds in the input, twice, byte for byte, at offsets inside the new file.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "iconfile/collection_writer.h"
#include "iconfile/splitter.h"
#include "platform/byte_reader.h"
#include "platform/file_io.h"

namespace {

std::string dir;

void removeWorkDir() {
  std::remove((dir + "/in.ico").c_str());
  std::remove((dir + "/out.ico").c_str());
  rmdir(dir.c_str());
}

// One private folder per process, on tmpfs where there is one, removed at exit.
const std::string& workDir() {
  if (dir.empty()) {
    std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                          "/quorlen-fuzz-collection-XXXXXX";
    if (!mkdtemp(pattern.data())) __builtin_trap();
    dir = pattern;
    std::atexit(removeWorkDir);
  }
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  const std::string in = workDir() + "/in.ico", out = workDir() + "/out.ico";
  std::span<const std::uint8_t> input(data, size);
  if (!writeFileAtomic(in, input, false)) __builtin_trap();
  std::remove(out.c_str());

  CollectionResult r = WriteIconCollection({in, in}, out);
  auto refs = ScanIconDirectory(input);
  if (!r.ok) {
    // Only a collection with more images than the readers take back may be refused (the input
    // is at most 64 KiB, so the 32-bit offsets can't overflow).
    if (!r.targetFailed || !r.tooManyImages || r.failedPath != out ||
        2 * refs.size() <= kMaxIconDirectoryEntries)
      __builtin_trap();
    return 0;
  }
  auto written = readWholeFile(out);
  if (!written) __builtin_trap();
  auto back = ScanIconDirectory(*written);
  if (back.size() != 2 * refs.size()) __builtin_trap();
  ByteReader src(input), dst(*written);
  for (std::size_t k = 0; k < back.size(); ++k) {
    const IconImageRef& a = refs[k % refs.size()];
    auto from = src.slice(a.offset, a.size);
    auto to = dst.slice(back[k].offset, back[k].size);
    if (!from || !to || back[k].size != back[k].claimedSize ||
        !std::equal(from->begin(), from->end(), to->begin(), to->end()))
      __builtin_trap();
  }
  return 0;
}
