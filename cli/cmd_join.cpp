// quorlen-cli join OUT.ico IN.ico...
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>

#include "cli/cli_util.h"
#include "cli/command.h"
#include "iconfile/collection_writer.h"
#include "iconfile/splitter.h"
#include "platform/byte_reader.h"

namespace quorlen::cli {
namespace {

// An icon or cursor file's header: reserved 0, type 1 or 2. A file that cannot be opened passes
// here and is reported as unreadable by the writer.
bool looksLikeIconFile(const std::string& path) {
  // Opened in binary so the header bytes are read exactly as stored.
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  std::uint8_t header[6] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  // The reader sees only the bytes actually read, so a file too short to hold both fields leaves a
  // read empty and the check fails.
  ByteReader r(std::span<const std::uint8_t>(header, std::size_t(in.gcount())));
  auto reserved = r.u16(0), type = r.u16(2);
  return reserved && type && *reserved == 0 && (*type == 1 || *type == 2);
}

int runJoin(const std::vector<std::string>& args) {
  // args[0] is OUT and everything after it is an input, so fewer than two arguments leaves nothing
  // to join.
  if (args.size() < 2) return usageError("join", "expects OUT and at least one IN file");
  std::vector<std::string> inputs(args.begin() + 1, args.end());
  // Every input is checked before anything is written, so one bad input stops the run while OUT is
  // still untouched.
  for (const std::string& in : inputs) {
    std::error_code ec;
    // A missing input passes this test, because exists is false; the writer later reports it as
    // unreadable.
    if (std::filesystem::exists(in, ec) && !std::filesystem::is_regular_file(in, ec)) {
      // Opening a FIFO or a device would block or read without end.
      std::cerr << "quorlen-cli: cannot read '" << in << "': not a regular file\n";
      return kExitFailure;
    }
    if (!looksLikeIconFile(in)) {
      std::cerr << "quorlen-cli: '" << in << "' is not an icon file\n";
      return kExitFailure;
    }
  }
  // The inputs are written into OUT in the order they were given.
  CollectionResult result = WriteIconCollection(inputs, args[0]);
  if (!result.ok) {
    // targetFailed decides whether the message blames OUT or the input named in failedPath. The
    // image-count reason can be added to either message.
    if (result.targetFailed)
      std::cerr << "quorlen-cli: " << cannotWrite(result.failedPath);
    else
      std::cerr << "quorlen-cli: cannot read '" << result.failedPath << "'";
    if (result.tooManyImages)
      std::cerr << ": more than " << kMaxIconDirectoryEntries << " images in one icon file";
    std::cerr << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

const Registrar reg({"join", "join the images of icon files into one icon file",
                     "Usage: quorlen-cli join OUT.ico IN.ico...\n"
                     "\n"
                     "Writes every image of every IN file (single- or multi-image icon or cursor\n"
                     "files), in order, into the one icon file OUT. OUT is replaced only when\n"
                     "every image was written; on failure a previous OUT stays as it was.\n"
                     "\n"
                     "Exit status: 0 on success, 1 when an IN file could not be read or is not an\n"
                     "icon or cursor file, or OUT could not be written; 2 for a usage error.\n",
                     runJoin});

}  // namespace
}  // namespace quorlen::cli
