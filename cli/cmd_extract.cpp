// quorlen-cli extract FILE... DIR
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>

#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/split_input.h"
#include "iconfile/cursor_file.h"
#include "iconfile/splitter.h"
#include "platform/file_io.h"

namespace quorlen::cli {
namespace {

// Writes `bytes` as `target`, replacing a file of that name unless it is read-only, never leaving a
// partly written file under the name: the bytes go to a new file beside it, the old file is
// unlinked and the new one renamed into the free name. Renaming onto an existing file would make
// the file system write the new file out at once (its guard for replace-by-rename), which costs far
// more than the write; the single flush at the end of the run puts everything on disk.
bool WriteReplacing(const std::string& target, std::span<const std::uint8_t> bytes) {
  // A read-only file is never replaced (the unlink and rename below need only the folder).
  if (isReadOnlyFile(target)) return false;
  const std::string tmp = target + ".part" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  // Keep the permissions of a file that is replaced.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += std::size_t(n);
  }
  if (::close(fd) != 0) ok = false;
  if (ok && ::unlink(target.c_str()) != 0 && errno != ENOENT) ok = false;
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// The frames of an animated cursor (or an X cursor file) as DIR/BASE-FRAME.cur, each frame one
// cursor file with all its images (an icon frame as BASE-FRAME.ico).
bool ExtractFrames(const SplitBlocks& split, const std::filesystem::path& outDir,
                   const std::string& base, Progress& progress) {
  for (std::size_t i = 0; i < split.blocks.size();) {
    const std::size_t frame = split.blocks[i].frame;
    const bool cursor = split.blocks[i].hotspot.has_value();
    IconFileBuilder file(cursor ? IconFileType::Cursor : IconFileType::Icon);
    for (; i < split.blocks.size() && split.blocks[i].frame == frame; ++i)
      file.add(split.blocks[i].entry, split.block(split.blocks[i]));
    const std::string target =
        (outDir / (base + "-" + std::to_string(frame) + (cursor ? ".cur" : ".ico"))).string();
    if (!WriteReplacing(target, file.bytes())) {
      progress.message(cannotWrite(target));
      return false;
    }
    progress.clear();
    std::cout << target << '\n';
  }
  return true;
}

// Splits one file into DIR; false after a message naming the file. The images are written
// from the file's bytes straight into DIR (no work folder, no flush per file);
// runExtract flushes DIR's file system once at the end.
bool ExtractOne(const std::string& input, const std::filesystem::path& outDir, Progress& progress) {
  SplitBlocks split = findSplitBlocks(input);  // names the file itself on failure
  if (split.status != 0) return false;
  std::string base = std::filesystem::path(input).filename().string();
  base = base.substr(0, base.size() - extensionOf(base).size());
  if (split.animated) return ExtractFrames(split, outDir, base, progress);
  for (std::size_t i = 0; i < split.blocks.size(); ++i) {
    const BlockRef& block = split.blocks[i];
    // The images of a cursor file become cursor files with their hot spots.
    const std::span<const std::uint8_t> image = split.block(block);
    const bool cursor = split.cursor && block.hotspot;
    std::string target =
        (outDir / (base + "-" + std::to_string(i) + (cursor ? ".cur" : ".ico"))).string();
    if (!WriteReplacing(target, cursor ? SingleCursorFileBytes(
                                             CursorEntryForBlock(image, *block.hotspot), image)
                                       : SingleIconFileBytes(image))) {
      progress.message(cannotWrite(target));
      return false;
    }
    progress.clear();
    std::cout << target << '\n';
  }
  return true;
}

// Puts everything written into DIR on disk: one flush of its file system instead of one per file.
bool FlushFolder(const std::filesystem::path& outDir) {
  const int fd = ::open(outDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::syncfs(fd) == 0;
  ::close(fd);
  return ok;
}

int runExtract(const std::vector<std::string>& args) {
  bool quiet = false;
  std::vector<std::string> files;
  ArgScanner a(args);
  while (a.next()) {
    if (!a.isOption())
      files.push_back(a.word());
    else if (a.word() == "--quiet" && !a.hasInlineValue())
      quiet = true;
    else
      return usageError("extract", "unknown option '" + a.word() + "'");
  }
  if (files.size() < 2) return usageError("extract", "expects at least one FILE and DIR");
  std::filesystem::path outDir(files.back());
  files.pop_back();
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec || !std::filesystem::is_directory(outDir)) {
    std::cerr << "quorlen-cli: cannot create folder '" << outDir.string() << "'"
              << (ec ? ": " + ec.message() : std::string()) << "\n";
    return kExitFailure;
  }
  Progress progress("extract", quiet);
  bool failed = false;
  for (std::size_t k = 0; k < files.size(); ++k) {
    progress.step(k, files.size(), std::filesystem::path(files[k]).filename().string());
    if (!ExtractOne(files[k], outDir, progress)) failed = true;
  }
  std::cout.flush();
  if (!FlushFolder(outDir)) {
    progress.message("cannot write to '" + outDir.string() + "'");
    failed = true;
  }
  return failed ? kExitFailure : kExitOk;
}

const Registrar reg(
    {"extract", "write each image of files as single-image icon files",
     "Usage: quorlen-cli extract [OPTIONS] FILE... DIR\n"
     "\n"
     "Splits each FILE (an icon, cursor or executable file) as the program does and\n"
     "writes image INDEX as DIR/BASE-INDEX.ico, BASE being FILE's name without\n"
     "its extension and INDEX counting from 0; the images of a cursor file become\n"
     "single-image cursor files DIR/BASE-INDEX.cur with their hot spots, and each\n"
     "frame of an animated cursor (.ani) or an X cursor file one cursor file\n"
     "DIR/BASE-FRAME.cur with every size of the frame. Prints each path written. DIR is created "
     "when missing; files of the same names are\n"
     "replaced. A FILE that cannot be read is reported and the others are still\n"
     "split.\n"
     "\n"
     "Options:\n"
     "  --quiet                  no progress line (default: a progress line on a\n"
     "                           terminal when the work takes more than half a\n"
     "                           second)\n"
     "\n"
     "Exit status: 0 when every FILE was read (also when it holds no images),\n"
     "1 when one could not be read or a file could not be written,\n"
     "2 for a usage error.\n",
     runExtract});

}  // namespace
}  // namespace quorlen::cli
