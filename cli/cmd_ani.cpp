// quorlen-cli ani [OPTIONS] OUT.ani FRAME...
#include <iostream>
#include <optional>

#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/cursor_input.h"
#include "editor/convert_road.h"
#include "iconfile/ani_writer.h"
#include "iconfile/cursor_file.h"
#include "editor/fit_picture.h"
#include "iconfile/dib_block.h"
#include "iconfile/ico_writer.h"
#include "iconfile/splitter.h"
#include "messages/messages.h"
#include "platform/file_io.h"
#include "platform/fitted_load.h"
#include "platform/icon.h"
#include "platform/picture_convert.h"

namespace quorlen::cli {
namespace {

constexpr const char* kName = "ani";
// This is in jiffies of 1/60 s, so a frame without a time of its own is shown for 1/6 s.
constexpr std::uint32_t kDefaultRate = 10;

// The images of `frame` as cursor images: their own hot spots, or `hotspot` (pixels of the
// frame's largest image, scaled to each image) when given or when the frame is an icon.
void setHotspots(CursorFrame& frame, const std::optional<Point>& hotspot) {
  // A cursor frame keeps its own entries unless --hotspot is given. An icon frame is always
  // rewritten as a cursor, with hot spot 0,0 when none is given.
  if (frame.cursor && !hotspot) return;
  int largest = 0, width = 0, height = 0;
  for (const CursorImage& image : frame.images) {
    const IconEntryFields e = EntryFromImageBlock(image.block);
    // A width or height of 0 in the entry stands for 256. The image with the largest area sets the
    // pixels that --hotspot is measured in; on a tie the first such image wins.
    const int w = e.width ? e.width : 256, h = e.height ? e.height : 256;
    if (w * h > largest) {
      largest = w * h;
      width = w;
      height = h;
    }
  }
  for (CursorImage& image : frame.images) {
    const IconEntryFields e = EntryFromImageBlock(image.block);
    // Each image's hot spot is scaled from the largest image's size to that image's own size.
    const Point spot = ScaleHotspot(hotspot.value_or(Point{}), width, height,
                                    e.width ? e.width : 256, e.height ? e.height : 256);
    image.entry = CursorEntryForBlock(image.block, spot);
  }
  frame.cursor = true;
}

// A picture as a one-image cursor frame at its own size (fitted inside 256 x 256), through the
// picture road with its default choices. False after a message naming the file.
bool pictureFrame(const std::string& path, const std::optional<Point>& hotspot,
                  CursorFrame& frame) {
  LoadedPicture picture = loadFittedPicture(path, 0, kMaxIconSide);
  // A load that succeeds but yields an empty bitmap is reported as "not a picture" rather than
  // with its load reason.
  if (!picture.ok() || picture.bitmap.empty()) {
    std::cerr << "quorlen-cli: "
              << messages::unreadablePicture(
                     path, picture.ok() ? PictureReason::NotAPicture : picture.reason)
              << "\n";
    return false;
  }
  // Default options give the same choices convert makes when it is given no options.
  const ConvertResult r = ConvertPicture(picture.bitmap, ConvertOptions{});
  // An empty colour bitmap gives no icon, and the picture is then reported as empty.
  std::optional<Icon> icon = r.xorBmp.empty() ? std::nullopt : Icon::create(r.xorBmp, r.andBmp);
  if (!icon) {
    std::cerr << "quorlen-cli: cannot read '" << path << "': the picture is empty\n";
    return false;
  }
  // The hot spot is given in the loaded picture's pixels and is scaled to the icon's size, which
  // the road may change.
  const Point spot = ScaleHotspot(hotspot.value_or(Point{}), picture.bitmap.width(),
                                  picture.bitmap.height(), icon->width(), icon->height());
  const int depth = iconDepthOf(r.xorBmp);
  frame.cursor = true;
  frame.images.push_back(
      {cursorEntry(icon->width(), icon->height(), colourCountForBits(unsigned(depth)), spot),
       IconImageBlock(*icon, depth)});
  return true;
}

int runAni(const std::vector<std::string>& args) {
  std::optional<std::uint32_t> rate;
  std::optional<Point> hotspot;
  bool force = false;
  std::vector<std::string> files;
  ArgScanner a(args);
  std::string value;
  while (a.next()) {
    if (!a.isOption()) {
      files.push_back(a.word());
    } else if (a.word() == "--rate") {
      std::optional<int> r;
      // Rates below 1 are refused; the value is a display time in jiffies.
      if (!a.value(value) || !(r = parseInt(value)) || *r < 1)
        return usageError(kName, "--rate takes a display time in jiffies (1/60 s) from 1");
      rate = std::uint32_t(*r);
    } else if (a.word() == "--hotspot") {
      if (!a.value(value) || !(hotspot = parseHotspot(value)))
        return usageError(kName, "--hotspot takes X,Y (pixels from 0)");
    } else if (a.word() == "--force" && !a.hasInlineValue()) {
      force = true;
    } else {
      return usageError(kName, "unknown option '" + a.word() + "'");
    }
  }
  if (files.size() < 2) return usageError(kName, "expects OUT.ani and at least one FRAME");
  const std::string out = files.front();
  files.erase(files.begin());
  // This is checked before any frame is read, so an existing OUT.ani stops the run at once.
  if (!mayWrite(out, force)) return kExitFailure;

  CursorAnimation cursor;
  const std::uint32_t stillRate = rate.value_or(kDefaultRate);
  for (const std::string& path : files) {
    std::vector<std::uint8_t> bytes;
    if (!readInputFile(path, bytes)) return kExitFailure;
    // Anything not recognised as a cursor or icon file goes through the picture road.
    if (cursorFileKindOf(path, bytes) == CursorFileKind::Other) {
      CursorFrame frame;
      if (!pictureFrame(path, hotspot, frame)) return kExitFailure;
      // The step's frame index is the frame count before the push, which is the index of the frame
      // appended next.
      cursor.steps.push_back({std::uint32_t(cursor.frames.size()), stillRate});
      cursor.frames.push_back(std::move(frame));
      continue;
    }
    // A cursor or icon file is one frame; an animated cursor gives its frames in step order.
    CursorAnimation input;
    if (!cursorFromBytes(path, bytes, input)) return kExitFailure;
    // Walking the steps rather than the frames copies a frame once for every step that shows it,
    // so the output has exactly one frame per step. For example, input frames A, B with steps 0,
    // 1, 0 become output frames A, B, A.
    for (const AniStep& step : input.steps) {
      CursorFrame frame = input.frames[step.frame];
      setHotspots(frame, hotspot);
      // --rate wins, then the step's own non-zero rate, then 10 jiffies.
      cursor.steps.push_back({std::uint32_t(cursor.frames.size()), rate        ? *rate
                                                                   : step.rate ? step.rate
                                                                               : kDefaultRate});
      cursor.frames.push_back(std::move(frame));
    }
  }
  const AniWriteResult written = WriteAniBytes(AniFromCursor(cursor));
  // Each step has a frame of its own, so too many steps is reported as too many frames.
  if (written.error == AniWriteError::TooManyFrames ||
      written.error == AniWriteError::TooManySteps) {
    std::cerr << "quorlen-cli: cannot write '" << out << "': more than " << kMaxAniFrames
              << " frames\n";
    return kExitFailure;
  }
  // Empty bytes count as a write failure.
  if (written.bytes.empty() || !writeFileAtomic(out, written.bytes)) {
    std::cerr << "quorlen-cli: " << cannotWrite(out) << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

const Registrar reg(
    {kName, "make an animated cursor of cursor, icon or picture files",
     "Usage: quorlen-cli ani [OPTIONS] OUT.ani FRAME...\n"
     "\n"
     "Writes the animated cursor OUT.ani showing each FRAME in turn. A FRAME that is a\n"
     "cursor or icon file gives one frame with all its images (a cursor keeps its hot\n"
     "spots); an animated cursor or an X cursor file gives its frames in the order they are\n"
     "shown; a picture (BMP, PNG, JPEG, GIF, WMF) gives a one-image frame at its own size\n"
     "(fitted inside 256 x 256), made as `convert` makes it.\n"
     "\n"
     "Options:\n"
     "  --rate JIFFIES           how long each frame is shown, in 1/60 s (default: an\n"
     "                           animated FRAME's own times, 10 for the others)\n"
     "  --hotspot X,Y            the hot spot of every frame, in the pixels of its largest\n"
     "                           image and scaled to the others (default: a cursor's own,\n"
     "                           0,0 for icons and pictures)\n"
     "  --force                  replace OUT.ani when it exists (default: leave it and\n"
     "                           report it)\n"
     "\n"
     "Exit status: 0 when OUT.ani was written, 1 when a FRAME could not be read or OUT.ani\n"
     "could not be written (or exists without --force), 2 for a usage error.\n",
     runAni});

}  // namespace
}  // namespace quorlen::cli
