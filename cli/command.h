#pragma once
// The command registry of quorlen-cli.
//
// Adding a command: create cli/cmd_NAME.cpp (CMake picks it up) and, at namespace scope in an
// anonymous namespace, define one registration object:
//
//   int runNAME(const std::vector<std::string>& args);   // args follow the command's name
//   const quorlen::cli::Registrar reg({"NAME", "one-line summary",
//                                      "Usage: quorlen-cli NAME ...\n\nlonger help text\n",
//                                      runNAME});
//
// main() handles `quorlen-cli --help` (every command with its summary) and
// `quorlen-cli NAME --help` (the command's help text) before `run` is called. `run` returns the
// exit status: kExitOk, kExitFailure after printing a message that names the file, or
// kExitUsage (usageError() prints the message and the help). Messages go to stderr, results to
// stdout. Messages of the shared code reach stderr through the console UI services.
#include <string>
#include <vector>

namespace quorlen::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Command {
  const char* name;
  const char* summary;  // one line, shown by `quorlen-cli --help`
  const char* help;     // usage line and details, shown by `quorlen-cli NAME --help`
  int (*run)(const std::vector<std::string>& args);
};

// Registers a command during static initialisation.
class Registrar {
 public:
  explicit Registrar(const Command& command);
};

// Every registered command, sorted by name.
const std::vector<Command>& commands();
const Command* findCommand(const std::string& name);

// Prints "quorlen-cli NAME: message" and the command's help to stderr; returns kExitUsage.
int usageError(const std::string& commandName, const std::string& message);

}  // namespace quorlen::cli
