// libFuzzer target: the icon-file checker over any bytes, as icon files and as cursor files, for
// every target. Every finding has a known code and an explanation; a file whose header cannot be
// read gives exactly one finding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "iconfile/icon_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  const std::span<const std::uint8_t> file(data, size);
  for (IconCheckTarget target : {IconCheckTarget::Any, IconCheckTarget::Windows,
                                 IconCheckTarget::Favicon, IconCheckTarget::Legacy}) {
    const std::vector<IconFinding> findings = CheckIconFile(file, target);
    for (const IconFinding& f : findings) {
      bool known = false;
      for (const char* code : kIconCheckCodes) known = known || f.code == code;
      if (!known || f.explanation.empty()) __builtin_trap();
    }
    if (size < 6 && findings.size() != 1) __builtin_trap();
  }
  return 0;
}
