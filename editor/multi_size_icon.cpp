#include "editor/multi_size_icon.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "iconfile/icon_file_builder.h"
#include "iconfile/ico_writer.h"

namespace quorlen {
namespace {

bool pngForm(const Icon& icon, int pngFrom) {
  return pngFrom > 0 && std::max(icon.width(), icon.height()) >= pngFrom;
}

// Adds `icon` at `depth` to `file`: in bitmap form as the single-image writer writes it, in PNG
// form as a PNG of the same image as 32 bits with alpha (transparent black under the mask).
MultiSizeError addImage(IconFileBuilder& file, const Icon& icon, int depth, int pngFrom) {
  if (pngForm(icon, pngFrom))
    return file.addPng(icon, depth) ? MultiSizeError::None : MultiSizeError::PngNotMade;
  return file.addIcon(icon, depth) ? MultiSizeError::None : MultiSizeError::IconNotMade;
}

}  // namespace

MultiSizeIcon MakeMultiSizeIcon(const Bitmap& picture, const MultiSizeRequest& request,
                                const std::function<void(std::size_t)>& step) {
  MultiSizeIcon out;
  IconFileBuilder file;
  std::deque<Icon> icons;  // kept until the file is laid out (the builder borrows them)
  for (std::size_t k = 0; k < request.images.size(); ++k) {
    if (step) step(k);
    const IconImageChoice& choice = request.images[k];
    const Icon* edited = request.edited;
    if (edited && edited->width() == choice.width && edited->height() == choice.height) {
      if ((out.error = addImage(file, *edited, request.editedDepth, request.pngFrom)) !=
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
    ConvertResult r = ConvertPicture(choice.picture ? *choice.picture : picture, o);
    MultiSizeError error = MultiSizeError::None;
    if (r.xorBmp.empty()) {
      error = MultiSizeError::EmptyPicture;
    } else if (std::optional<Icon> made = Icon::create(r.xorBmp, r.andBmp)) {
      error = addImage(file, icons.emplace_back(std::move(*made)), iconDepthOf(r.xorBmp),
                       request.pngFrom);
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
