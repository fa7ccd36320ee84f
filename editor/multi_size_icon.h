#pragma once
// Multi-size icon files from one picture: every image made by the single-size road at its own
// size and depth, in bitmap form or, from a size on, as a PNG image. quorlen-cli convert and the
// main window's "Save as multi-size icon..." both make their files here, so the same choices
// give the same bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "editor/convert_road.h"
#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/icon.h"

namespace quorlen {

// One image of the file: its size (-1 x -1: the fitted picture's own size) and depth.
struct IconImageChoice {
  int width = -1, height = -1;
  int depth = 32;
  // This size's own picture (a drawing rendered at the size, a picture given for it); null: the
  // picture MakeMultiSizeIcon is given. Must stay valid during the call.
  const Bitmap* picture = nullptr;
};

struct MultiSizeRequest {
  ConvertOptions options;  // every choice but the size and depth, which each image gives
  std::vector<IconImageChoice> images;  // in file order
  // Images with a side of this many pixels or more are stored as 32-bit PNG images with alpha
  // (IconPngBytes of the made image); 0 stores every image in bitmap form.
  int pngFrom = 0;
  // An icon stored as it stands (at its own size and the depth `editedDepth`) in place of the
  // image of the same size, which is then not made: the window's edited working icon. Null
  // when every image is made.
  const Icon* edited = nullptr;
  int editedDepth = 32;
  // A cursor file instead of an icon file: every image a cursor image whose hot spot is this
  // pixel of the picture, moved with the picture into the image (a size's own picture takes it
  // scaled onto itself first).
  std::optional<Point> cursor;
};

enum class MultiSizeError {
  None,
  EmptyPicture,  // the road gave no image (an empty picture)
  IconNotMade,   // an image could not be made into an icon or a bitmap block
  PngNotMade,    // a PNG image could not be encoded
  TooLarge,      // the file would exceed an icon file's limits
};

struct MultiSizeIcon {
  std::vector<std::uint8_t> bytes;  // the whole icon file; empty on an error
  MultiSizeError error = MultiSizeError::None;
  std::size_t failedImage = 0;  // the image the error is about
};

// Makes the icon file of `request.images` from `picture` (what LoadPictureFile or the fitted
// loaders return). `step`, when given, is called with each image's index before it is made.
MultiSizeIcon MakeMultiSizeIcon(const Bitmap& picture, const MultiSizeRequest& request,
                                const std::function<void(std::size_t)>& step = nullptr);

}  // namespace quorlen
