// quorlen-cli xcursor IN OUT | xcursor --theme DIR INSTALL.INF
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/cursor_input.h"
#include "iconfile/cursor_theme.h"
#include "platform/file_io.h"

namespace quorlen::cli {
namespace {

// Used both as the registered name and in usage errors, so the two always match.
constexpr const char* kName = "xcursor";

// Reads the cursor, animated cursor or X cursor file `in` and writes it as an X cursor file.
// False after a message naming the file.
bool convertOne(const std::string& in, const std::string& out) {
  std::vector<std::uint8_t> bytes;
  CursorAnimation cursor;
  // Both calls print their own message naming `in`, so this function adds none on these failures.
  if (!readInputFile(in, bytes) || !cursorFromBytes(in, bytes, cursor)) return false;
  XcursorFile x;
  // Set by XcursorFromCursor to the index of the frame it could not decode; read only when it
  // returns false.
  std::size_t badFrame = 0;
  if (!XcursorFromCursor(cursor, x, badFrame)) {
    std::cerr << "quorlen-cli: cannot read '" << in << "': an image of frame " << badFrame
              << " cannot be decoded\n";
    return false;
  }
  const std::vector<std::uint8_t> written = WriteXcursor(x);
  // An empty result from WriteXcursor is reported as a failure to write OUT.
  if (written.empty() || !writeFileAtomic(out, written)) {
    std::cerr << "quorlen-cli: " << cannotWrite(out) << "\n";
    return false;
  }
  return true;
}

// The file of the set's folder named `name`, letter case aside (sets made on Windows often
// differ in case from their install.inf).
std::optional<std::filesystem::path> findInFolder(const std::filesystem::path& folder,
                                                  const std::string& name) {
  std::error_code ec;
  // The exact name is tried first; only when it is not a regular file is the folder scanned
  // ignoring ASCII case, and the first match in directory order wins.
  if (std::filesystem::is_regular_file(folder / name, ec)) return folder / name;
  const std::string wanted = toLowerAscii(name);
  // When the folder cannot be listed, ec is set and the loop runs no iteration, giving nullopt.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (toLowerAscii(entry.path().filename().string()) == wanted) return entry.path();
  return std::nullopt;
}

// Reads the set's install.inf, converts every cursor it names into DIR/cursors and writes
// DIR/index.theme. A missing or unconvertible cursor is reported and skipped, so the rest of the
// theme is still written; the status is then kExitFailure.
int makeTheme(const std::filesystem::path& dir, const std::string& inf) {
  // The install.inf is refused above 1 MiB (1 << 20 bytes).
  if (std::string reason = unreadableInputReason(inf, 1 << 20); !reason.empty()) {
    std::cerr << "quorlen-cli: cannot read '" << inf << "': " << reason << "\n";
    return kExitFailure;
  }
  auto text = readWholeFile(inf);
  if (!text) {
    std::cerr << "quorlen-cli: cannot read '" << inf << "'\n";
    return kExitFailure;
  }
  const CursorSet set = ParseCursorInstallInf(
      std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  if (set.cursors.empty()) {
    std::cerr << "quorlen-cli: cannot read '" << inf << "': it names no cursor of a scheme\n";
    return kExitFailure;
  }
  const std::filesystem::path cursors = dir / "cursors";
  std::error_code ec;
  std::filesystem::create_directories(cursors, ec);
  if (ec) {
    std::cerr << "quorlen-cli: cannot create folder '" << cursors.string() << "': " << ec.message()
              << "\n";
    return kExitFailure;
  }
  // An INSTALL.INF given without a folder has an empty parent, so the current folder is searched
  // instead.
  const std::filesystem::path from = std::filesystem::path(inf).parent_path();
  bool failed = false;
  for (const CursorSetEntry& c : set.cursors) {
    const CursorRoleNames& role = CursorRoles()[c.role];
    const auto source = findInFolder(from.empty() ? "." : from, c.file);
    if (!source) {
      std::cerr << "quorlen-cli: cannot read '" << (from / c.file).string()
                << "': the file named for '" << role.role << "' is missing\n";
      failed = true;
      continue;
    }
    // The file takes the role's first name; the role's other names become links to it below.
    if (!convertOne(source->string(), (cursors / role.names[0]).string())) {
      failed = true;
      continue;
    }
    // Each cursor file written is listed on stdout, one path per line.
    std::cout << (cursors / role.names[0]).string() << '\n';
    for (std::size_t k = 1; k < role.names.size(); ++k) {
      const std::filesystem::path link = cursors / role.names[k];
      // An existing file or link of that name is removed first, since create_symlink fails when
      // the link path exists. The link target is the bare first name, so it resolves inside the
      // cursors folder wherever DIR is moved.
      std::filesystem::remove(link, ec);
      std::filesystem::create_symlink(role.names[0], link, ec);
      if (ec) {
        std::cerr << "quorlen-cli: cannot write '" << link.string() << "': " << ec.message()
                  << "\n";
        failed = true;
      }
    }
  }
  // Without a name in the install.inf, the theme is named after DIR's last path component.
  const std::string name = set.name.empty() ? dir.filename().string() : set.name;
  const std::string index = CursorThemeIndex(name);
  const std::string indexPath = (dir / "index.theme").string();
  // index.theme is written even when some cursors failed, so the theme holds whatever was
  // converted.
  if (!writeFileAtomic(indexPath,
                       std::span<const std::uint8_t>(
                           reinterpret_cast<const std::uint8_t*>(index.data()), index.size()))) {
    std::cerr << "quorlen-cli: " << cannotWrite(indexPath) << "\n";
    failed = true;
  }
  return failed ? kExitFailure : kExitOk;
}

int runXcursor(const std::vector<std::string>& args) {
  std::optional<std::string> theme;
  bool force = false;
  std::vector<std::string> files;
  ArgScanner a(args);
  std::string value;
  while (a.next()) {
    if (!a.isOption()) {
      files.push_back(a.word());
    } else if (a.word() == "--theme") {
      if (!a.value(value) || value.empty()) return usageError(kName, "--theme takes a folder");
      theme = value;
    } else if (a.word() == "--force" && !a.hasInlineValue()) {
      force = true;
    } else {
      return usageError(kName, "unknown option '" + a.word() + "'");
    }
  }
  // In theme mode --force is not consulted: the theme's files are replaced without it.
  if (theme) {
    if (files.size() != 1) return usageError(kName, "--theme DIR expects one INSTALL.INF");
    return makeTheme(*theme, files[0]);
  }
  if (files.size() != 2) return usageError(kName, "expects IN and OUT");
  // OUT is checked before IN is read, so an existing OUT without --force stops the command with no
  // work done.
  if (!mayWrite(files[1], force)) return kExitFailure;
  return convertOne(files[0], files[1]) ? kExitOk : kExitFailure;
}

const Registrar reg(
    {kName, "write cursors as X cursor files, or a Windows cursor set as a cursor theme",
     "Usage: quorlen-cli xcursor [--force] IN OUT\n"
     "       quorlen-cli xcursor --theme DIR INSTALL.INF\n"
     "\n"
     "Writes the cursor IN (a .cur or .ani file, or an X cursor file) as the X cursor file\n"
     "OUT, with every size of IN, each image's hot spot and, for an animated cursor, every\n"
     "step in order with its display time.\n"
     "With --theme, reads the install.inf of a Windows cursor set and writes the cursor\n"
     "theme DIR: an X cursor file in DIR/cursors for each cursor of the set, named as X\n"
     "programs ask for it, with the other usual names as links, and DIR/index.theme. The\n"
     "cursor files are looked for beside INSTALL.INF. Install the theme by copying DIR to\n"
     "~/.icons/.\n"
     "\n"
     "Options:\n"
     "  --theme DIR              write a cursor theme into DIR (default: one file)\n"
     "  --force                  replace OUT when it exists (default: leave it and report\n"
     "                           it; a theme's files are always replaced)\n"
     "\n"
     "Exit status: 0 when everything was written, 1 when a file could not be read or\n"
     "written (or OUT exists without --force), 2 for a usage error.\n",
     runXcursor});

}  // namespace
}  // namespace quorlen::cli
