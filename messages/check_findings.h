#pragma once
// The icon list window's line about the faults of the file it shows (iconfile/icon_check.h).
#include <string>
#include <vector>

#include "iconfile/icon_check.h"

namespace quorlen::messages {

// "Check: no problems found." or "Check: N error(s), M warning(s) - CODE: explanation" naming
// the first finding (an error before any warning), with " (and K more)" when there are more.
std::string checkFindingsLine(const std::vector<IconFinding>& findings);
// Every finding as "CODE: explanation" (warnings marked), one per line: the line's tool tip.
std::string checkFindingsList(const std::vector<IconFinding>& findings);

}  // namespace quorlen::messages
