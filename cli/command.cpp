/*
 * Keeps the commands of quorlen-cli in one list sorted by name, filled by Registrar objects during
 * static initialisation, which main() and usageError() then search by name. The list lives in a
 * function-local static, so it exists before the first Registrar adds to it, in whatever order the
 * translation units are initialised.
 */
#include "cli/command.h"

#include <algorithm>
#include <iostream>

namespace quorlen::cli {
namespace {
// Built on first use, so registrations from any translation unit's static objects are safe.
std::vector<Command>& registry() {
  static std::vector<Command> r;
  return r;
}
}  // namespace

Registrar::Registrar(const Command& command) {
  auto& r = registry();
  // lower_bound places the command before any of equal name, so of two commands with one name the
  // later registered comes first and findCommand returns it.
  auto at = std::lower_bound(r.begin(), r.end(), command, [](const Command& a, const Command& b) {
    return std::string(a.name) < b.name;
  });
  r.insert(at, command);
}

const std::vector<Command>& commands() { return registry(); }

// A linear scan by exact name; nullptr when no command has it.
const Command* findCommand(const std::string& name) {
  for (const Command& c : registry())
    if (name == c.name) return &c;
  return nullptr;
}

int usageError(const std::string& commandName, const std::string& message) {
  std::cerr << "quorlen-cli " << commandName << ": " << message << "\n";
  if (const Command* c = findCommand(commandName)) std::cerr << "\n" << c->help;
  return kExitUsage;
}

}  // namespace quorlen::cli
