// quorlen-cli check: the faults of icon and cursor files, one line each.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_util.h"
#include "cli/command.h"
#include "iconfile/icon_check.h"
#include "platform/file_io.h"

namespace quorlen::cli {
namespace {

constexpr const char* kName = "check";

// Operands are files. The only option is --for, and any other option is a usage error.
int runCheck(const std::vector<std::string>& args) {
  // --for may be repeated; each later one replaces the target.
  IconCheckTarget target = IconCheckTarget::Any;
  std::vector<std::string> files;
  ArgScanner a(args);
  std::string value;
  while (a.next()) {
    if (!a.isOption()) {
      files.push_back(a.word());
      continue;
    }
    if (a.word() != "--for") return usageError(kName, "unknown option '" + a.word() + "'");
    // Clearing a missing value makes it fail every comparison below, giving a usage error instead
    // of reusing an earlier --for's value.
    if (!a.value(value)) value.clear();
    if (value == "windows")
      target = IconCheckTarget::Windows;
    else if (value == "favicon")
      target = IconCheckTarget::Favicon;
    else if (value == "legacy")
      target = IconCheckTarget::Legacy;
    else
      return usageError(kName, "--for takes windows, favicon or legacy");
  }
  if (files.empty()) return usageError(kName, "expects at least one FILE");

  // Every file is checked even after a failure. Status becomes 1 only for an unreadable file or
  // when HasIconErrors reports the file's findings.
  int status = kExitOk;
  for (const std::string& path : files) {
    // The file's kind and size are checked before mapping, so a directory, a FIFO or an oversized
    // file is refused with a reason. If mapping still fails, the message carries no reason.
    const std::string reason = unreadableInputReason(path, kMaxInputFileBytes);
    std::optional<MappedFile> file;
    if (reason.empty()) file = MappedFile::open(path);
    if (!file) {
      // clearProgressLine does nothing unless a Progress object is active.
      clearProgressLine();
      std::cerr << "quorlen-cli: cannot read '" << path << "'"
                << (reason.empty() ? std::string() : ": " + reason) << "\n";
      status = kExitFailure;
      continue;
    }
    // Findings go to stdout and read failures to stderr, so a script reading stdout sees only the
    // findings, one "FILE: CODE: explanation" line each.
    const std::vector<IconFinding> findings = CheckIconFile(file->bytes(), target);
    for (const IconFinding& f : findings)
      std::cout << path << ": " << f.code << ": "
                << (f.severity == FindingSeverity::Warning ? "warning: " : "") << f.explanation
                << "\n";
    if (HasIconErrors(findings)) status = kExitFailure;
  }
  return status;
}

// This hands the command's name, one-line summary, help text and runner to the Registrar while
// static objects are initialised.
const Registrar reg(
    {kName, "find what makes icon and cursor files fail in Windows and other consumers",
     "Usage: quorlen-cli check [--for TARGET] FILE...\n"
     "\n"
     "Reads each icon or cursor FILE and prints one line per problem found:\n"
     "  FILE: CODE: explanation\n"
     "CODE names the kind of problem and stays the same from version to version; the\n"
     "explanation of a warning starts with 'warning: '. Errors make consumers refuse the\n"
     "file or show something else than its image; warnings mark files that work but are\n"
     "larger than they need to be or that some consumers mishandle.\n"
     "\n"
     "Codes:\n"
     "  bad-header       not an icon or cursor file (reserved field, type)\n"
     "  bad-count        no image, or more images than the file holds entries for\n"
     "  past-end         an image block runs past the end of the file\n"
     "  overlap          an image block lies in the directory or shares bytes with another\n"
     "  bad-image        an image block is neither a PNG image nor a usable bitmap\n"
     "  size-mismatch    the directory's width or height disagrees with the image\n"
     "  depth-mismatch   the directory's bit count disagrees with the image\n"
     "  planes-mismatch  the directory's colour planes are neither 0 nor 1\n"
     "  dib-height       the bitmap's height is not twice the image's height\n"
     "  compression      the bitmap is compressed in a way icons do not allow\n"
     "  image-short      the block is too short for the bitmap's colour rows\n"
     "  mask-short       the AND mask is missing or cut short\n"
     "  png-format       a PNG image is not 8-bit RGBA\n"
     "  png-corrupt      a PNG image cannot be decoded\n"
     "  too-large        an image is larger than 256x256\n"
     "  alpha-zero       a 32-bit image whose alpha is 0 everywhere (warning)\n"
     "  not-square       an image is not square (warning)\n"
     "  duplicate        two images have the same size and depth (warning)\n"
     "  bitmap-256       a 256x256 image is stored as a bitmap, not PNG (warning)\n"
     "  hotspot-outside  a cursor's hot spot lies outside its image\n"
     "  missing-size     a size that --for windows or --for favicon requires is missing\n"
     "  png-entry        a PNG image in a file checked --for legacy\n"
     "\n"
     "Options:\n"
     "  --for TARGET             also check what TARGET needs: windows (16, 32, 48 and 256\n"
     "                           required), favicon (16, 32 and 48 required) or legacy\n"
     "                           (resource compilers and older consumers: no PNG image)\n"
     "                           (default: any consumer)\n"
     "\n"
     "Exit status: 0 when no FILE has an error (warnings may be printed), 1 when one has\n"
     "or cannot be read, 2 for a usage error.\n",
     runCheck});

}  // namespace
}  // namespace quorlen::cli
