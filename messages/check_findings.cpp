/*
 * Turns icon check findings into a one-line summary and a line-per-finding listing; both use
 * findingText, so each finding reads the same in either place.
 */
#include "messages/check_findings.h"

#include <algorithm>

namespace quorlen::messages {
namespace {

std::string counted(std::size_t n, const char* word) {
  // Adds a plural s to every count but 1, so 0 gives "0 errors".
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string findingText(const IconFinding& f) {
  return f.code + ": " + (f.severity == FindingSeverity::Warning ? "warning: " : "") +
         f.explanation;
}

}  // namespace

std::string checkFindingsLine(const std::vector<IconFinding>& findings) {
  if (findings.empty()) return "Check: no problems found.";
  const auto isError = [](const IconFinding& f) { return f.severity == FindingSeverity::Error; };
  const std::size_t errors = std::size_t(std::count_if(findings.begin(), findings.end(), isError));
  auto first = std::find_if(findings.begin(), findings.end(), isError);
  // When no finding is an error, the first warning is named instead.
  if (first == findings.end()) first = findings.begin();
  std::string line = "Check: " + counted(errors, "error") + ", " +
                     counted(findings.size() - errors, "warning") + " - " + findingText(*first);
  // K counts every other finding, errors and warnings alike: 3 findings give " (and 2 more)".
  if (findings.size() > 1) line += " (and " + std::to_string(findings.size() - 1) + " more)";
  return line;
}

std::string checkFindingsList(const std::vector<IconFinding>& findings) {
  std::string out;
  for (const IconFinding& f : findings) out += (out.empty() ? "" : "\n") + findingText(f);
  return out;
}

}  // namespace quorlen::messages
