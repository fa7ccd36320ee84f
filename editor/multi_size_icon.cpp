/*
 * Builds an icon or cursor file one image at a time in request order, returning at the first
 * failure with its error and the image's index. An image whose size matches the edited icon is
 * that icon as it stands; every other image is its own picture, or the shared one, run through
 * ConvertPicture at its size and depth and made into an Icon. addImage stores each image in PNG or
 * bitmap form and adds the hot spot for cursors. An empty laid-out file is reported as TooLarge.
 */
#include "editor/multi_size_icon.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "editor/cursor_hotspot.h"
#include "iconfile/cursor_file.h"
#include "iconfile/icon_file_builder.h"
#include "iconfile/ico_writer.h"

namespace quorlen {
namespace {

// The longer side decides: with pngFrom 256, a 256 x 128 image is stored as PNG and a 128 x 128
// one as a bitmap; pngFrom 0 never picks PNG.
bool pngForm(const Icon& icon, int pngFrom) {
  return pngFrom > 0 && std::max(icon.width(), icon.height()) >= pngFrom;
}

// Adds `icon` at `depth` to `file`: in bitmap form as the single-image writer writes it, in PNG
// form as a PNG of the same image as 32 bits with alpha (transparent black under the mask).
// A cursor image (`spot` set) gets its hot spot in the entry.
MultiSizeError addImage(IconFileBuilder& file, const Icon& icon, int depth, int pngFrom,
                        const std::optional<Point>& spot = std::nullopt) {
  if (pngForm(icon, pngFrom)) {
    const bool ok = spot ? file.addCursorPng(icon, depth, *spot) : file.addPng(icon, depth);
    return ok ? MultiSizeError::None : MultiSizeError::PngNotMade;
  }
  const bool ok = spot ? file.addCursor(icon, depth, *spot) : file.addIcon(icon, depth);
  return ok ? MultiSizeError::None : MultiSizeError::IconNotMade;
}

}  // namespace

MultiSizeIcon MakeMultiSizeIcon(const Bitmap& picture, const MultiSizeRequest& request,
                                const std::function<void(std::size_t)>& step) {
  MultiSizeIcon out;
  IconFileBuilder file(request.cursor ? IconFileType::Cursor : IconFileType::Icon);
  // A deque keeps references to earlier elements valid as more are added, which the borrowing
  // builder needs until bytes() runs.
  std::deque<Icon> icons;  // kept until the file is laid out (the builder borrows them)
  for (std::size_t k = 0; k < request.images.size(); ++k) {
    if (step) step(k);
    const IconImageChoice& choice = request.images[k];
    const Icon* edited = request.edited;
    if (edited && edited->width() == choice.width && edited->height() == choice.height) {
      const std::optional<Point> spot =
          request.cursor ? std::optional<Point>(ScaleHotspot(*request.cursor, picture.width(),
                                                             picture.height(), edited->width(),
                                                             edited->height()))
                         : std::nullopt;
      if ((out.error = addImage(file, *edited, request.editedDepth, request.pngFrom, spot)) !=
          MultiSizeError::None) {
        out.failedImage = k;
        return out;
      }
      continue;
    }
    ConvertOptions o = request.options;
    o.width = choice.width;
    o.height = choice.height;
    o.depthBits = choice.depth;
    const Bitmap& source = choice.picture ? *choice.picture : picture;
    ConvertResult r = ConvertPicture(source, o);
    MultiSizeError error = MultiSizeError::None;
    if (r.xorBmp.empty()) {
      error = MultiSizeError::EmptyPicture;
    } else if (std::optional<Icon> made = Icon::create(r.xorBmp, r.andBmp)) {
      const Icon& icon = icons.emplace_back(std::move(*made));
      std::optional<Point> spot = request.cursor;
      // A size's own picture of another size first takes the hot spot scaled onto itself; the hot
      // spot then follows the fitting into the image.
      if (spot && (source.width() != picture.width() || source.height() != picture.height()))
        spot =
            ScaleHotspot(*spot, picture.width(), picture.height(), source.width(), source.height());
      if (spot)
        spot =
            HotspotInImage(*spot, source.width(), source.height(), o, icon.width(), icon.height());
      // The depth stored is the one the converted image actually has, read from xorBmp.
      error = addImage(file, icon, iconDepthOf(r.xorBmp), request.pngFrom, spot);
    } else {
      error = MultiSizeError::IconNotMade;
    }
    if (error != MultiSizeError::None) {
      out.error = error;
      out.failedImage = k;
      return out;
    }
  }
  out.bytes = file.bytes();
  if (out.bytes.empty()) out.error = MultiSizeError::TooLarge;
  return out;
}

}  // namespace quorlen
