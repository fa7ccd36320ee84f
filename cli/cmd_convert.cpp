// quorlen-cli convert: the editor wizard's road from a picture to an icon file, with the wizard's
// default choices unless options change them; several sizes make one multi-image icon file, and
// several pictures with -o DIR make one icon file each.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/cursor_input.h"
#include "editor/convert_road.h"
#include "editor/drawn_sizes.h"
#include "editor/fit_picture.h"
#include "editor/multi_size_icon.h"
#include "iconfile/ani_writer.h"
#include "iconfile/ico_writer.h"
#include "iconfile/icon_file_builder.h"
#include "messages/messages.h"
#include "platform/file_io.h"
#include "platform/icon.h"
#include "platform/fitted_load.h"
#include "platform/gif_codec.h"
#include "platform/picture_convert.h"

namespace quorlen::cli {
namespace {

constexpr const char* kName = "convert";

// N or WxH, each side 1..256.
bool ParseSize(std::string_view s, int& w, int& h) {
  // The first 'x' or 'X' splits the sides. "48" gives 48 x 48 and "32x16" gives 32 x 16, while
  // "x16" and "16x" fail because one side parses from an empty string.
  const auto x = s.find_first_of("xX");
  std::optional<int> a = parseInt(x == std::string_view::npos ? s : s.substr(0, x));
  std::optional<int> b = x == std::string_view::npos ? a : parseInt(s.substr(x + 1));
  // w and h are left unchanged when either side is missing or outside 1..256.
  if (!a || !b || *a < 1 || *a > 256 || *b < 1 || *b > 256) return false;
  w = *a;
  h = *b;
  return true;
}

struct SizeChoice {
  // SizeLabel returns an empty label for the -1 case, and the road receives -1 as its width and
  // height.
  int width = -1, height = -1;  // -1: the fitted picture's own size
  std::string picture;          // --size N=FILE: this size's own picture
};

struct Plan {
  ConvertOptions options;         // everything but the size and depth
  std::vector<SizeChoice> sizes;  // one image per entry, in this order
  // runConvert accepts only one entry, or as many entries as there are sizes, so index k below is
  // always valid.
  std::vector<int> depths;        // one for all sizes, or one per size
  // Set by --png-from, where "none" gives 0.
  int pngFrom = 0;  // images with a side of this many pixels or more in PNG form; 0 none
  int frame = 0;    // GIF frame
  std::optional<Point> cursor;  // --cursor: a cursor file with this hot spot (picture pixels)
  bool allFrames = false;       // --all-frames: every GIF frame into an animated cursor
};

// What the multi-size maker's error means, in the words quorlen-cli has always used.
std::string ErrorText(MultiSizeError error) {
  // Callers accept None and TooLarge before calling this; any other error without a text of its
  // own gets the general wording.
  switch (error) {
    case MultiSizeError::EmptyPicture: return "the picture is empty";
    case MultiSizeError::PngNotMade: return "the PNG image could not be made";
    default: return "the icon could not be made";
  }
}

std::string SizeLabel(const SizeChoice& s) {
  if (s.width < 0) return "";
  return " " + std::to_string(s.width) + "x" + std::to_string(s.height);
}

// Converts one picture into `out`; false after a message naming the file.
bool ConvertOne(const std::string& in, const std::string& out, const Plan& plan, Progress& progress,
                std::size_t& step, std::size_t steps) {
  // The progress line shows only the file's name, not its folder.
  const std::string name = std::filesystem::path(in).filename().string();
  progress.step(step, steps, name);
  // An X cursor file is taken as the picture of its largest image, its hot spot kept.
  std::optional<Point> cursorSpot = plan.cursor;
  LoadedPicture picture = loadPictureOrXcursor(in, plan.frame, cursorSpot);
  if (!picture.ok() || picture.bitmap.empty()) {
    // A picture that loaded but came out empty is reported as "the picture is empty". Other load
    // errors use the loader's detail when it has one.
    if (picture.error == PictureLoadError::Undecodable ||
        picture.error == PictureLoadError::CannotOpen) {
      // The same message as the program's Load command.
      progress.message(messages::unreadablePicture(in, picture.reason));
    } else {
      std::string detail = picture.detail;
      if (detail.empty())
        detail = picture.ok() ? "the picture is empty" : pictureLoadErrorText(picture.error);
      progress.message("cannot read '" + in + "': " + detail);
    }
    // A failed picture still advances the shared counter by its number of sizes, so later pictures
    // report correct positions. With 3 pictures and 2 sizes (6 steps), a first failure moves step
    // to 2.
    step += plan.sizes.size();
    return false;
  }
  // Each size's own picture: a given one, the drawing rendered at the size, or the picture.
  std::vector<ConvertOptions> options;
  std::vector<std::string> given;
  for (std::size_t k = 0; k < plan.sizes.size(); ++k) {
    // Each size starts from a copy of the shared options and then takes its own width, height and
    // depth. A single --depth applies to every size; otherwise depth k belongs to size k.
    ConvertOptions& o = options.emplace_back(plan.options);
    o.width = plan.sizes[k].width;
    o.height = plan.sizes[k].height;
    o.depthBits = plan.depths.size() == 1 ? plan.depths[0] : plan.depths[k];
    given.push_back(plan.sizes[k].picture);
  }
  // The result holds one picture per size in the order of plan.sizes; the loop below indexes it
  // with k.
  const std::vector<LoadedPicture> pictures = PicturesForSizes(in, picture.bitmap, options, given);
  MultiSizeRequest request;
  request.options = plan.options;
  request.pngFrom = plan.pngFrom;
  // The output is a cursor when --cursor was given or when OUT ends in ".cur" in any letter case.
  // Without --cursor, the hot spot is whatever the X cursor load left in cursorSpot.
  if (plan.cursor || toLowerAscii(extensionOf(out)) == ".cur") request.cursor = cursorSpot;
  for (std::size_t k = 0; k < plan.sizes.size(); ++k) {
    const LoadedPicture& sized = pictures[k];
    // A failed picture for any one size fails the whole file, and the message names that size's
    // FILE.
    if (!sized.ok() || sized.bitmap.empty()) {
      progress.message(messages::unreadablePicture(plan.sizes[k].picture, sized.reason));
      step += plan.sizes.size();
      return false;
    }
    // The request keeps a pointer to sized.bitmap, which stays valid because pictures lives until
    // this function returns.
    request.images.push_back(
        {options[k].width, options[k].height, options[k].depthBits, &sized.bitmap});
  }
  const std::size_t first = step;
  // The callback receives a size index k and moves the shared step counter to first + k, so the
  // progress line names the size being made.
  const MultiSizeIcon made = MakeMultiSizeIcon(picture.bitmap, request, [&](std::size_t k) {
    step = first + k;
    progress.step(step, steps, name + SizeLabel(plan.sizes[k]));
  });
  // The counter is set past all sizes whether or not the callback ran for each of them.
  step = first + plan.sizes.size();
  // TooLarge is not a failure here; the file is still written when bytes were made.
  if (made.error != MultiSizeError::None && made.error != MultiSizeError::TooLarge) {
    progress.message("cannot convert '" + in + "': " + ErrorText(made.error));
    return false;
  }
  if (made.bytes.empty() || !writeFileAtomic(out, made.bytes)) {
    progress.message(cannotWrite(out));
    return false;
  }
  return true;
}

// The display time of a GIF frame (hundredths of a second) in jiffies (1/60 s), rounded to the
// nearest and at least 1; a frame without a time is shown for 1/10 s, as viewers show it.
std::uint32_t GifDelayToJiffies(int hundredths) {
  // A missing or non-positive time gives 6 jiffies. Otherwise the result rounds to the nearest
  // jiffy: 5 hundredths gives (300 + 50) / 100 = 3, and 7 gives 470 / 100 = 4. The 64-bit product
  // cannot overflow for any int.
  if (hundredths <= 0) return 6;
  return std::max<std::uint32_t>(1, std::uint32_t((std::int64_t(hundredths) * 60 + 50) / 100));
}

// Every frame of the GIF `in`, as a viewer shows it, made into a cursor frame of every size of
// the plan and written with the frames' display times as the animated cursor `out`. False after
// a message naming the file.
bool ConvertAllFrames(const std::string& in, const std::string& out, const Plan& plan,
                      Progress& progress) {
  const GifResult gif = decodeGifFile(in);
  if (!gif.ok()) {
    progress.message("cannot read '" + in + "': " + gifErrorText(gif.error));
    return false;
  }
  const std::string name = std::filesystem::path(in).filename().string();
  // This count belongs to this function alone, because --all-frames allows only one job, so the
  // shared counter of runConvert is not used.
  const std::size_t steps = gif.image.frames.size() * plan.sizes.size();
  MultiSizeRequest request;
  request.options = plan.options;
  request.pngFrom = plan.pngFrom;
  // Without --cursor the hot spot is 0,0, so every frame is still made as a cursor.
  request.cursor = plan.cursor.value_or(Point{});
  for (std::size_t k = 0; k < plan.sizes.size(); ++k)
    request.images.push_back({plan.sizes[k].width, plan.sizes[k].height,
                              plan.depths.size() == 1 ? plan.depths[0] : plan.depths[k]});
  AniContent ani;
  for (std::size_t f = 0; f < gif.image.frames.size(); ++f) {
    // Each frame is made on its own into complete cursor-file bytes, which become one frame of the
    // animated cursor.
    const MultiSizeIcon made = MakeMultiSizeIcon(gif.image.frames[f], request, [&](std::size_t k) {
      progress.step(f * plan.sizes.size() + k, steps,
                    name + " frame " + std::to_string(f) + SizeLabel(plan.sizes[k]));
    });
    if (made.error != MultiSizeError::None && made.error != MultiSizeError::TooLarge) {
      progress.message("cannot convert frame " + std::to_string(f) + " of '" + in +
                       "': " + ErrorText(made.error));
      return false;
    }
    if (made.bytes.empty()) {
      progress.message(cannotWrite(out));
      return false;
    }
    ani.frames.push_back(made.bytes);
    // A frame past the end of the delays list gets 0 and so shows for 6 jiffies. Step f shows
    // frame f, so the frames play once in GIF order.
    const int delay = f < gif.image.delays.size() ? gif.image.delays[f] : 0;
    ani.steps.push_back({std::uint32_t(f), GifDelayToJiffies(delay)});
  }
  const AniWriteResult written = WriteAniBytes(ani);
  if (written.bytes.empty() || !writeFileAtomic(out, written.bytes)) {
    progress.message(cannotWrite(out));
    return false;
  }
  return true;
}

// The output name of a picture in batch mode: DIR/NAME.ico (NAME.cur for cursors), NAME the
// picture's name without its extension.
std::string BatchTarget(const std::string& dir, const std::string& picture, bool cursor) {
  // Only the last extension is stripped: "photo.png" gives DIR/photo.ico, and "a.tar.png" gives
  // DIR/a.tar.ico.
  std::string base = std::filesystem::path(picture).filename().string();
  base = base.substr(0, base.size() - extensionOf(base).size());
  return (std::filesystem::path(dir) / (base + (cursor ? ".cur" : ".ico"))).string();
}

// Options are parsed first, then checked against each other. The jobs (input and output pairs) are
// built next and run in order under one Progress, and a failed job does not stop the later ones.
int runConvert(const std::vector<std::string>& args) {
  Plan plan;
  bool force = false, quiet = false;
  std::optional<std::string> outDir;
  std::vector<std::string> files;
  ArgScanner a(args);
  std::string value;
  while (a.next()) {
    if (!a.isOption()) {
      files.push_back(a.word());
      continue;
    }
    const std::string& arg = a.word();
    // These options take no value, so "--force=yes" is a usage error rather than being ignored.
    const bool flag = arg == "--no-stretch" || arg == "--stretch" || arg == "--no-smooth" ||
                      arg == "--no-auto-alpha" || arg == "--force" || arg == "--quiet" ||
                      arg == "--dither" || arg == "--sharpen" || arg == "--all-frames";
    if (flag && a.hasInlineValue()) return usageError(kName, arg + " takes no value");
    if (arg == "--no-stretch") {
      plan.options.stretch = false;
    } else if (arg == "--stretch") {
      // --stretch drops proportions to fill the whole size, while --no-stretch turns off scaling
      // altogether; the two set different fields.
      plan.options.keepProportions = false;
    } else if (arg == "--no-smooth") {
      plan.options.smooth = false;
    } else if (arg == "--no-auto-alpha") {
      plan.options.autoAlpha = false;
    } else if (arg == "--dither") {
      plan.options.dither = true;
    } else if (arg == "--sharpen") {
      plan.options.sharpen = true;
    } else if (arg == "--palette") {
      if (!a.value(value) || (value != "adaptive" && value != "fixed"))
        return usageError(kName, "--palette takes adaptive or fixed");
      plan.options.adaptivePalette = value == "adaptive";
    } else if (arg == "--force") {
      force = true;
    } else if (arg == "--all-frames") {
      plan.allFrames = true;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--size") {
      SizeChoice s;
      // A missing value becomes empty, so ParseSize fails and gives the usage error. For N=FILE
      // the split is at the first '=': "32=a.png" gives size 32 and picture "a.png".
      if (!a.value(value)) value.clear();
      if (const auto eq = value.find('='); eq != std::string::npos) {
        s.picture = value.substr(eq + 1);
        value.resize(eq);
        if (s.picture.empty()) return usageError(kName, "--size N=FILE takes a picture file");
      }
      if (!ParseSize(value, s.width, s.height))
        return usageError(kName, "--size takes N or WxH with sides from 1 to 256");
      plan.sizes.push_back(s);
    } else if (arg == "--preset") {
      std::vector<int> sides;
      if (!a.value(value)) value.clear();
      if (value == "windows")
        sides = {256, 48, 32, 24, 16};
      else if (value == "favicon")
        sides = {48, 32, 16};
      else
        return usageError(kName, "--preset takes windows or favicon");
      // The preset's sizes are appended after any earlier --size, and a repeated --preset adds
      // them again.
      for (int n : sides) plan.sizes.push_back({n, n, {}});
    } else if (arg == "--canvas" || arg == "--transparent") {
      std::optional<Color> c;
      if (!a.value(value) || !(c = parseRgb(value)))
        return usageError(kName, arg + " takes a colour as RRGGBB");
      if (arg == "--canvas") {
        plan.options.canvas = *c;
      } else {
        // Any --transparent turns keying on, with this colour as the key.
        plan.options.transparent = true;
        plan.options.key = *c;
      }
    } else if (arg == "--similarity") {
      std::optional<int> t;
      if (!a.value(value) || !(t = parseInt(value)) || *t < 1 || *t > 255)
        return usageError(kName, "--similarity takes a number from 1 to 255");
      plan.options.similarity = *t;
    } else if (arg == "--depth") {
      std::optional<int> d;
      // DepthItemForBits returns a negative value for any depth not in the list.
      if (!a.value(value) || !(d = parseInt(value)) || DepthItemForBits(*d) < 0)
        return usageError(kName, "--depth takes 1, 4, 8, 16, 24 or 32");
      // Each --depth is appended; the count is checked against the sizes once all options are
      // read.
      plan.depths.push_back(*d);
    } else if (arg == "--opacity-threshold") {
      std::optional<int> t;
      if (!a.value(value) || !(t = parseInt(value)) || *t < -1 || *t > 255)
        return usageError(kName, "--opacity-threshold takes a number from -1 to 255");
      plan.options.opacityThreshold = *t;
    } else if (arg == "--png-from") {
      std::optional<int> n;
      if (a.value(value) && value == "none")
        n = 0;
      else if (!(n = parseInt(value)) || *n < 1 || *n > 256)
        return usageError(kName, "--png-from takes none or a number of pixels from 1 to 256");
      plan.pngFrom = *n;
    } else if (arg == "--frame") {
      std::optional<int> k;
      if (!a.value(value) || !(k = parseInt(value)) || *k < 0)
        return usageError(kName, "--frame takes a frame number from 0");
      plan.frame = *k;
    } else if (arg == "--cursor") {
      if (!a.value(value) || !(plan.cursor = parseHotspot(value)))
        return usageError(kName, "--cursor takes the hot spot as X,Y (pixels from 0)");
    } else if (arg == "-o") {
      if (!a.value(value) || value.empty()) return usageError(kName, arg + " takes a folder");
      outDir = value;
    } else {
      return usageError(kName, "unknown option '" + arg + "'");
    }
  }
  // With no size given there is one SizeChoice of -1 x -1, the fitted picture's own size.
  if (plan.sizes.empty()) plan.sizes.push_back({});
  // With no --depth given, the depth is the default from ConvertOptions.
  if (plan.depths.empty()) plan.depths.push_back(plan.options.depthBits);
  // For example, 3 sizes with 2 --depth options is refused here.
  if (plan.depths.size() != 1 && plan.depths.size() != plan.sizes.size())
    return usageError(kName, "--depth is given " + std::to_string(plan.depths.size()) +
                                 " times for " + std::to_string(plan.sizes.size()) +
                                 " sizes; give it once for all sizes or once per size");
  if (plan.sizes.size() > kMaxIconDirectoryEntries) return usageError(kName, "too many sizes");

  // --all-frames requires no -o, exactly two operands, and a second operand ending in ".ani" in
  // any letter case.
  if (plan.allFrames &&
      (outDir || files.size() != 2 || toLowerAscii(extensionOf(files[1])) != ".ani"))
    return usageError(kName, "--all-frames expects one GIF picture and OUT.ani");
  for (const SizeChoice& size : plan.sizes)
    if (plan.allFrames && !size.picture.empty())
      return usageError(kName,
                        "--all-frames makes every size from the GIF's frames, not from FILE");

  // The pictures and their targets.
  std::vector<std::pair<std::string, std::string>> jobs;
  // With -o every operand is a picture; without it there must be exactly PICTURE and OUT.
  if (outDir) {
    if (files.empty()) return usageError(kName, "expects at least one PICTURE with -o DIR");
    for (const std::string& f : files)
      jobs.emplace_back(f, BatchTarget(*outDir, f, plan.cursor.has_value()));
  } else {
    if (files.size() != 2)
      return usageError(
          kName, files.size() > 2 ? "several pictures need -o DIR" : "expects PICTURE and OUT.ico");
    jobs.emplace_back(files[0], files[1]);
  }
  if (outDir) {
    std::error_code ec;
    // create_directories reports no error for a folder that already exists. The is_directory check
    // refuses a path that exists but is not a folder.
    std::filesystem::create_directories(*outDir, ec);
    if (ec || !std::filesystem::is_directory(*outDir)) {
      std::cerr << "quorlen-cli: cannot create folder '" << *outDir << "'"
                << (ec ? ": " + ec.message() : std::string()) << "\n";
      return kExitFailure;
    }
  }

  // The Progress object lives through every job, and its destructor erases the line when
  // runConvert returns.
  Progress progress(kName, quiet);
  const std::size_t steps = jobs.size() * plan.sizes.size();
  std::size_t step = 0;
  bool failed = false;
  std::set<std::string> written;  // targets of this run, so a later picture of the same name
                                  // cannot replace an earlier one's icon
  for (const auto& [in, out] : jobs) {
    // Two pictures such as a.png and a.jpg both map to DIR/a.ico. The second is skipped and
    // counted as a failure rather than replacing the first one's output.
    if (written.count(out)) {
      progress.message("'" + in + "' is not converted: '" + out +
                       "' was just written from another picture of the same name");
      failed = true;
      step += plan.sizes.size();
      continue;
    }
    // With -o an existing target fails only its own job; the remaining pictures are still
    // converted.
    if (!mayWrite(out, force, &progress)) {
      failed = true;
      step += plan.sizes.size();
      continue;
    }
    // Only a conversion that succeeds adds its target to written, so a later picture may still
    // write a target whose earlier attempt failed.
    if (plan.allFrames ? ConvertAllFrames(in, out, plan, progress)
                       : ConvertOne(in, out, plan, progress, step, steps))
      written.insert(out);
    else
      failed = true;
  }
  // The exit status is 1 when any job failed, even if others were written.
  return failed ? kExitFailure : kExitOk;
}

const Registrar reg(
    {kName, "turn pictures into icon files of one or several sizes",
     "Usage: quorlen-cli convert [OPTIONS] PICTURE OUT.ico\n"
     "       quorlen-cli convert [OPTIONS] -o DIR PICTURE...\n"
     "       quorlen-cli convert [OPTIONS] --all-frames ANIMATION.gif OUT.ani\n"
     "\n"
     "Takes PICTURE through the icon editor's pages with the choices the wizard starts with\n"
     "and writes the icon it would write. PICTURE is a BMP, PNG, JPEG, GIF, WebP, WMF or SVG\n"
     "file (or an X cursor file, taken as its largest image, whose hot spot OUT.cur keeps);\n"
     "a picture with an alpha channel keeps it as the icon's transparency.\n"
     "With several --size options (or a --preset) OUT.ico holds one image per size, in the\n"
     "order given, each the image a single-size conversion makes. With -o DIR every PICTURE\n"
     "becomes DIR/NAME.ico, NAME being the picture's name without its extension; a picture\n"
     "that fails is reported and the others are still converted.\n"
     "\n"
     "Options:\n"
     "  --size N | WxH           icon size, sides 1..256; repeat it for a multi-size icon\n"
     "                           (default: the picture's own size, fitted inside 256 x 256\n"
     "                           keeping its proportions); an SVG PICTURE is drawn afresh\n"
     "                           at each size\n"
     "  --size N=FILE | WxH=FILE this size made from the picture FILE instead of PICTURE,\n"
     "                           taken as it is when it has the size (default: every\n"
     "                           size made from PICTURE)\n"
     "  --preset NAME            add the sizes of a set: windows (256, 48, 32, 24, 16) or\n"
     "                           favicon (48, 32, 16), after any --size before it\n"
     "                           (default: none)\n"
     "  --depth 1|4|8|16|24|32   bits per pixel, once for all sizes or once per size in the\n"
     "                           order of the sizes (default 32)\n"
     "  --palette adaptive|fixed at 1, 4 and 8 bits: a palette made from the picture's\n"
     "                           visible colours, or the fixed palette of the depth\n"
     "                           (default fixed)\n"
     "  --dither                 at 1, 4 and 8 bits: spread each pixel's colour error over\n"
     "                           its visible neighbours (default: nearest colour only)\n"
     "  --sharpen                sharpen sizes of 32 pixels and less after shrinking the\n"
     "                           picture (default: not sharpened)\n"
     "  --png-from N|none        store images with a side of N pixels or more as 32-bit PNG\n"
     "                           images with alpha, as recent Windows icons do: 256 for the\n"
     "                           large image only, 1 for every image; none keeps every image\n"
     "                           in bitmap form, as resource compilers need (default: none)\n"
     "  --cursor X,Y             write a cursor file (NAME.cur with -o DIR) whose hot spot\n"
     "                           is pixel X,Y of PICTURE, moved with the picture into each\n"
     "                           size (rounded, kept inside the image) (default: an icon)\n"
     "  --all-frames             with OUT.ani: every frame of the GIF PICTURE, as a viewer\n"
     "                           shows it, becomes a frame of the animated cursor OUT.ani,\n"
     "                           shown for the GIF frame's time (default: one frame)\n"
     "  --frame K                the frame of a GIF or WebP picture, counting from 0\n"
     "                           (default 0)\n"
     "  -o DIR                   convert every PICTURE into DIR/NAME.ico; DIR is created when\n"
     "                           missing (default: none, one PICTURE and OUT.ico)\n"
     "  --stretch                stretch the picture over the whole size (default: fitted\n"
     "                           inside it keeping its proportions, centred on transparent\n"
     "                           margins)\n"
     "  --no-stretch             place the picture unscaled at the top-left corner\n"
     "                           (default: resampled to the size)\n"
     "  --no-smooth              resample without averaging (default: smooth)\n"
     "  --canvas RRGGBB          background behind partial transparency (default FFFFFF)\n"
     "  --transparent RRGGBB     make this colour transparent (pictures without alpha)\n"
     "                           (default: none)\n"
     "  --similarity T           per-channel distance below which a colour counts as the\n"
     "                           transparent one, 1..255 (default 1: exact matches)\n"
     "  --opacity-threshold N    below 32 bits: pixels with alpha under N become\n"
     "                           transparent, others are blended over the canvas colour;\n"
     "                           -1 drops alpha unblended (default 255)\n"
     "  --no-auto-alpha          do not take the picture's alpha channel as transparency\n"
     "                           (default: taken)\n"
     "  --force                  replace icon files that exist (default: leave them and\n"
     "                           report them)\n"
     "  --quiet                  no progress line (default: a progress line on a terminal\n"
     "                           when the work takes more than half a second)\n"
     "\n"
     "Exit status: 0 when every icon was written, 1 when a PICTURE could not be read or an\n"
     "icon could not be written (or exists without --force), 2 for a usage error.\n",
     runConvert});

}  // namespace
}  // namespace quorlen::cli
