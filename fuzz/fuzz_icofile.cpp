// libFuzzer target: the icon-file branch of the splitter (directory scan, entry making, the
// single-image file bytes) and the reading of a listed file by the collection writer.
#include <cstddef>
#include <cstdint>
#include <span>

#include "iconfile/splitter.h"
#include "platform/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  std::span<const std::uint8_t> file(data, size);
  ByteReader r(file);
  for (const IconImageRef& ref : ScanIconDirectory(file)) {
    // Every block handed on lies inside the file.
    auto block = r.slice(ref.offset, ref.size);
    if (!block || ref.size > ref.claimedSize || !r.has(ref.entryOffset, 16)) __builtin_trap();
    std::vector<std::uint8_t> single = SingleIconFileBytes(*block);
    if (single.size() != 22 + block->size()) __builtin_trap();
    // A single-image file made here reads back as exactly that block.
    auto back = ScanIconDirectory(single);
    if (back.size() != 1 || back[0].offset != 22 || back[0].size != block->size()) __builtin_trap();
  }
  return 0;
}
