// quorlen-cli convert PICTURE OUT.ico: the editor wizard's road from a picture to an icon file,
// with the wizard's default choices unless options change them.
#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "editor/convert_road.h"
#include "iconfile/ico_writer.h"
#include "platform/file_io.h"

namespace quorlen::cli {
namespace {

constexpr const char* kName = "convert";

std::optional<int> ParseInt(std::string_view s) {
  int v = 0;
  if (s.empty()) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// RRGGBB (an optional leading '#') as a colour value 0x00BBGGRR.
std::optional<Color> ParseRgb(std::string_view s) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() != 6) return std::nullopt;
  unsigned v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + 6, v, 16);
  if (ec != std::errc() || p != s.data() + 6) return std::nullopt;
  return rgb(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF));
}

// N or WxH, each side 1..256.
bool ParseSize(std::string_view s, int& w, int& h) {
  const auto x = s.find_first_of("xX");
  std::optional<int> a = ParseInt(x == std::string_view::npos ? s : s.substr(0, x));
  std::optional<int> b = x == std::string_view::npos ? a : ParseInt(s.substr(x + 1));
  if (!a || !b || *a < 1 || *a > 256 || *b < 1 || *b > 256) return false;
  w = *a;
  h = *b;
  return true;
}

int runConvert(const std::vector<std::string>& args) {
  ConvertOptions o;
  bool force = false;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasValue = false;
    if (arg.rfind("--", 0) == 0) {
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        hasValue = true;
      }
    }
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    if (arg == "--no-stretch") {
      o.stretch = false;
    } else if (arg == "--no-smooth") {
      o.smooth = false;
    } else if (arg == "--no-auto-alpha") {
      o.autoAlpha = false;
    } else if (arg == "--force") {
      force = true;
    } else if (arg == "--size") {
      if (!takeValue() || !ParseSize(value, o.width, o.height))
        return usageError(kName, "--size takes N or WxH with sides from 1 to 256");
    } else if (arg == "--canvas" || arg == "--transparent") {
      std::optional<Color> c;
      if (!takeValue() || !(c = ParseRgb(value)))
        return usageError(kName, arg + " takes a colour as RRGGBB");
      if (arg == "--canvas") {
        o.canvas = *c;
      } else {
        o.transparent = true;
        o.key = *c;
      }
    } else if (arg == "--similarity") {
      std::optional<int> t;
      if (!takeValue() || !(t = ParseInt(value)) || *t < 1 || *t > 255)
        return usageError(kName, "--similarity takes a number from 1 to 255");
      o.similarity = *t;
    } else if (arg == "--depth") {
      std::optional<int> d;
      if (!takeValue() || !(d = ParseInt(value)) || DepthItemForBits(*d) < 0)
        return usageError(kName, "--depth takes 1, 4, 8, 16, 24 or 32");
      o.depthBits = *d;
    } else if (arg == "--opacity-threshold") {
      std::optional<int> t;
      if (!takeValue() || !(t = ParseInt(value)) || *t < -1 || *t > 255)
        return usageError(kName, "--opacity-threshold takes a number from -1 to 255");
      o.opacityThreshold = *t;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usageError(kName, "unknown option '" + arg + "'");
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) return usageError(kName, "expects PICTURE and OUT.ico");
  const std::string& in = files[0];
  const std::string& out = files[1];

  if (fileExists(out) && !force) {
    std::cerr << "quorlen-cli: '" << out << "' exists; use --force to replace it\n";
    return kExitFailure;
  }
  PictureResult picture = LoadPictureFile(in);
  if (!picture.bitmap) {
    std::cerr << "quorlen-cli: cannot read '" << in << "': " << picture.detail << "\n";
    return kExitFailure;
  }
  ConvertResult r = ConvertPicture(*picture.bitmap, o);
  if (r.xorBmp.empty()) {
    std::cerr << "quorlen-cli: cannot read '" << in << "': the picture is empty\n";
    return kExitFailure;
  }
  if (!WriteIconFile(r.xorBmp, r.andBmp, out)) {
    std::cerr << "quorlen-cli: cannot write '" << out << "'\n";
    return kExitFailure;
  }
  return kExitOk;
}

const Registrar reg(
    {kName, "turn a picture into a single-image icon file",
     "Usage: quorlen-cli convert [OPTIONS] PICTURE OUT.ico\n"
     "\n"
     "Takes PICTURE through the icon editor's pages with the choices the wizard starts with\n"
     "and writes the icon it would write. PICTURE is a BMP, PNG, JPEG, GIF (its first\n"
     "frame) or WMF file; a picture with an alpha channel keeps it as the icon's\n"
     "transparency.\n"
     "\n"
     "Options:\n"
     "  --size N | WxH           icon size, sides 1..256 (default: the picture's own size,\n"
     "                           each side limited to 256)\n"
     "  --no-stretch             place the picture unscaled at the top-left corner\n"
     "  --no-smooth              resample without averaging\n"
     "  --canvas RRGGBB          background behind partial transparency (default FFFFFF)\n"
     "  --transparent RRGGBB     make this colour transparent (pictures without alpha)\n"
     "  --similarity T           per-channel distance below which a colour counts as the\n"
     "                           transparent one, 1..255 (default 1: exact matches)\n"
     "  --depth 1|4|8|16|24|32   bits per pixel (default 32)\n"
     "  --opacity-threshold N    below 32 bits: pixels with alpha under N become\n"
     "                           transparent, others are blended over the canvas colour;\n"
     "                           -1 drops alpha unblended (default 255)\n"
     "  --no-auto-alpha          do not take the picture's alpha channel as transparency\n"
     "  --force                  replace OUT.ico when it exists\n"
     "\n"
     "Exit status: 0 when the icon was written, 1 when PICTURE could not be read or OUT\n"
     "could not be written (or exists without --force), 2 for a usage error.\n",
     runConvert});

}  // namespace
}  // namespace quorlen::cli
