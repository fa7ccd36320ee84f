// quorlen-cli extract FILE DIR
#include <filesystem>
#include <iostream>

#include "cli/command.h"
#include "cli/split_input.h"
#include "platform/file_io.h"

namespace quorlen::cli {
namespace {

int runExtract(const std::vector<std::string>& args) {
  if (args.size() != 2) return usageError("extract", "expects FILE and DIR");
  const std::string& input = args[0];
  std::filesystem::path outDir(args[1]);
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec || !std::filesystem::is_directory(outDir)) {
    std::cerr << "quorlen-cli: cannot create folder '" << args[1] << "'"
              << (ec ? ": " + ec.message() : std::string()) << "\n";
    return kExitFailure;
  }
  TempDir dir;
  SplitInput split = splitInput(input, dir);
  if (split.status != 0) return split.status;
  std::string base = std::filesystem::path(input).filename().string();
  base = base.substr(0, base.size() - extensionOf(base).size());
  for (std::size_t i = 0; i < split.files.size(); ++i) {
    std::string target = (outDir / (base + "-" + std::to_string(i) + ".ico")).string();
    if (!copyFileAtomic(split.files[i], target)) {
      std::cerr << "quorlen-cli: cannot write '" << target << "'\n";
      return kExitFailure;
    }
    std::cout << target << '\n';
  }
  return kExitOk;
}

const Registrar reg({"extract", "write each image of a file as a single-image icon file",
                     "Usage: quorlen-cli extract FILE DIR\n"
                     "\n"
                     "Splits FILE (an icon, cursor or executable file) as the program does and\n"
                     "writes image INDEX as DIR/BASE-INDEX.ico, BASE being FILE's name without\n"
                     "its extension and INDEX counting from 0. Prints each path written. DIR is\n"
                     "created when missing; files of the same names are replaced.\n"
                     "\n"
                     "Exit status: 0 when FILE was read (also when it holds no images),\n"
                     "1 when it could not be read or a file could not be written,\n"
                     "2 for a usage error.\n",
                     runExtract});

}  // namespace
}  // namespace quorlen::cli
