// quorlen-cli: icon-file commands on the same code as the quorlen program, without Qt.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_util.h"
#include "cli/command.h"
#include "platform/ui_services.h"

namespace {

void printUsage(std::ostream& out) {
  out << "Usage: quorlen-cli COMMAND [ARGUMENTS...]\n"
         "       quorlen-cli --help\n"
         "       quorlen-cli COMMAND --help\n"
         "\nCommands:\n";
  std::size_t width = 0;
  for (const auto& c : quorlen::cli::commands())
    width = std::max(width, std::string(c.name).size());
  for (const auto& c : quorlen::cli::commands())
    out << "  " << c.name << std::string(width - std::string(c.name).size() + 2, ' ') << c.summary
        << "\n";
  out << "\nOptions:\n"
         "  -h, --help               this text; after COMMAND, the command's options and\n"
         "                           their defaults\n"
         "\nExit status: 0 on success, 1 when a file could not be read or written, 2 for a\n"
         "usage error.\n";
}

// Messages of the shared code start on a line of their own, below any progress line, and name
// the file being worked on when there is one.
class CliUiServices : public quorlen::ConsoleUiServices {
 public:
  // While a MessageSubject is active the message is prefixed with that file's name; otherwise the
  // base class prints it.
  void showMessage(const std::string& text) override {
    quorlen::cli::clearProgressLine();
    if (const std::string* file = quorlen::cli::MessageSubject::current())
      std::cerr << "quorlen-cli: '" << *file << "': " << text << '\n';
    else
      ConsoleUiServices::showMessage(text);
  }
};

bool isHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

}  // namespace

int main(int argc, char** argv) {
  using namespace quorlen::cli;
  // Static so the object handed to setUi lives until the process ends.
  static CliUiServices console;
  quorlen::setUi(&console);

  if (argc < 2) {
    printUsage(std::cerr);
    return kExitUsage;
  }
  std::string name = argv[1];
  // "help NAME" prints that command's help; "help" with an unknown name, "--help" or "-h" print
  // the overall usage, all with status 0.
  if (isHelp(name) || name == "help") {
    if (name == "help" && argc > 2) {
      if (const Command* c = findCommand(argv[2])) {
        std::cout << c->help;
        return kExitOk;
      }
    }
    printUsage(std::cout);
    return kExitOk;
  }
  const Command* command = findCommand(name);
  if (!command) {
    std::cerr << "quorlen-cli: unknown command '" << name << "'\n\n";
    printUsage(std::cerr);
    return kExitUsage;
  }
  // The command receives only the words after its name.
  std::vector<std::string> args(argv + 2, argv + argc);
  // Help is recognised only as the first word after the command, so "--help" later in the
  // arguments reaches the command's own parser.
  if (!args.empty() && isHelp(args[0])) {
    std::cout << command->help;
    return kExitOk;
  }
  return command->run(args);
}
