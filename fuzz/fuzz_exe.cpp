// libFuzzer target: the executable branch of the splitter (PE headers, section table, resource
// tree, image check and the second lookup).
#include <cstddef>
#include <cstdint>
#include <span>

#include "iconfile/pe_resources.h"
#include "platform/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  std::span<const std::uint8_t> file(data, size);
  ByteReader r(file);
  for (const ExecutableIcon& icon : FindExecutableIcons(file))
    if (!r.has(icon.offset, icon.size)) __builtin_trap();

  // The second lookup on every image, not only on those the check rejects.
  IconResourceScanner scan;
  scan.ScanIconResources(file);
  if (scan.found() > kMaxExecutableIcons) __builtin_trap();
  scan.IconRejected.assign(scan.found(), true);
  scan.RelocateIconResources();
  scan.CheckAll(file);
  for (std::size_t j = 0; j < scan.found(); ++j)
    if (!scan.IconRejected[j] && !r.has(scan.IconOffsets[j], scan.IconSizes[j])) __builtin_trap();
  return 0;
}
