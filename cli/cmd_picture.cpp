// quorlen-cli topng ICON OUT.png and tobmp ICON OUT.bmp: the pictures "Save as PNG" and
// "Save as BMP" write for the working icon.
#include <iostream>

#include "cli/cli_util.h"
#include "cli/command.h"
#include "iconfile/icon_export.h"
#include "iconfile/icon_info.h"
#include "platform/file_io.h"
#include "platform/icon_loader.h"

namespace quorlen::cli {
namespace {

// Kind chooses the command name, which options are accepted and which writer makes the picture.
enum class Kind { Png, Bmp };

// Both commands share this body. --background is accepted only for tobmp, so topng rejects it as
// an unknown option.
int run(Kind kind, const std::vector<std::string>& args) {
  const char* name = kind == Kind::Png ? "topng" : "tobmp";
  bool force = false;
  // Black is used when tobmp gets no --background. If --background is given more than once, the
  // last one wins.
  Color background = rgb(0, 0, 0);
  std::vector<std::string> files;
  ArgScanner a(args);
  std::string value;
  while (a.next()) {
    if (!a.isOption()) {
      files.push_back(a.word());
    } else if (a.word() == "--force" && !a.hasInlineValue()) {
      force = true;
    } else if (kind == Kind::Bmp && a.word() == "--background") {
      std::optional<Color> c;
      // A missing value and a value that parseRgb rejects both count as usage errors.
      if (!a.value(value) || !(c = parseRgb(value)))
        return usageError(name, "--background takes a colour as RRGGBB");
      background = *c;
    } else {
      return usageError(name, "unknown option '" + a.word() + "'");
    }
  }
  // Options may come before, between or after the two positional words. Exactly two positional
  // words are needed: ICON first, then OUT.
  if (files.size() != 2)
    return usageError(name,
                      kind == Kind::Png ? "expects ICON and OUT.png" : "expects ICON and OUT.bmp");
  const std::string& in = files[0];
  const std::string& out = files[1];

  // The file is read once, and both the header parse and the icon load work on these same bytes.
  const auto bytes = readWholeFile(in);
  if (!bytes) {
    std::cerr << "quorlen-cli: cannot read '" << in << "'\n";
    return kExitFailure;
  }
  // info is needed for its bitCount. An icon that loads but has no images is rejected as well.
  const std::optional<IconInfo> info = readIconInfoBytes(*bytes);
  const std::optional<Icon> icon = loadIconBytes(*bytes);
  if (!info || !icon || icon->empty()) {
    std::cerr << "quorlen-cli: cannot read '" << in << "': not a readable icon file\n";
    return kExitFailure;
  }
  // OUT is checked only after ICON has been read, so an unreadable ICON fails before OUT is looked
  // at. Without --force an existing OUT stops the run.
  if (!mayWrite(out, force)) return kExitFailure;
  // PNG output takes the bit count, so a 32-bit icon keeps its alpha. BMP output takes the
  // background colour instead.
  const bool ok =
      kind == Kind::Png ? IconToPng(*icon, info->bitCount, out) : IconToBmp(*icon, background, out);
  if (!ok) {
    std::cerr << "quorlen-cli: " << cannotWrite(out) << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

// These two entry points differ only in the Kind they pass to run.
int runToPng(const std::vector<std::string>& args) { return run(Kind::Png, args); }
int runToBmp(const std::vector<std::string>& args) { return run(Kind::Bmp, args); }

// Each Registrar object adds one command with its name, one-line summary, help text and entry
// point.
const Registrar png(
    {"topng", "write an icon as a PNG picture with its transparency",
     "Usage: quorlen-cli topng [OPTIONS] ICON OUT.png\n"
     "\n"
     "Writes the icon that ICON (an icon or cursor file) shows as a PNG picture with an alpha\n"
     "channel, as the program's \"Save as PNG\" does: masked pixels become fully transparent\n"
     "black; a 32-bit icon keeps its own alpha, any other is opaque elsewhere. Of a file with\n"
     "several images the one the program displays is taken.\n"
     "\n"
     "Options:\n"
     "  --force                  replace OUT.png when it exists (default: leave it)\n"
     "\n"
     "Exit status: 0 when the picture was written, 1 when ICON could not be read or OUT\n"
     "could not be written (or exists without --force), 2 for a usage error.\n",
     runToPng});

const Registrar bmp(
    {"tobmp", "write an icon as a BMP picture over a background colour",
     "Usage: quorlen-cli tobmp [OPTIONS] ICON OUT.bmp\n"
     "\n"
     "Writes the icon that ICON (an icon or cursor file) shows as a 24-bit BMP picture, drawn\n"
     "over a background colour, as the program's \"Save as BMP\" does. Of a file with several\n"
     "images the one the program displays is taken.\n"
     "\n"
     "Options:\n"
     "  --background RRGGBB      the colour behind the icon (default 000000, black)\n"
     "  --force                  replace OUT.bmp when it exists (default: leave it)\n"
     "\n"
     "Exit status: 0 when the picture was written, 1 when ICON could not be read or OUT\n"
     "could not be written (or exists without --force), 2 for a usage error.\n",
     runToBmp});

}  // namespace
}  // namespace quorlen::cli
