#pragma once
// The picture each icon size starts from when it is not shrunk from the one fitted picture:
//   a drawing (SVG) is rendered again at the size the fitted picture takes in the icon, so a
//   16 x 16 image is drawn at 16 x 16 rather than shrunk from a 256 x 256 rendering;
//   a picture given for one size (quorlen-cli convert --size 16=small.png) is that size's picture,
//   taken as it is when it has the size.
// Stretching a picture onto a target of its own size copies it, so the working images are then
// the rendered or given pixels themselves.
#include <optional>
#include <string>
#include <vector>

#include "editor/convert_road.h"
#include "editor/size_page.h"
#include "platform/bitmap.h"
#include "platform/picture_convert.h"

namespace quorlen {

// Whether the file is a drawing that can be rendered at any size (by its name, else its bytes).
bool IsDrawingFile(const std::string& path);

// The drawing at `path` rendered at the size that a sw x sh picture is stretched to for
// `choice` (StretchTarget). Nothing when `choice` does not stretch (the picture is placed
// unscaled) or the drawing cannot be rendered; the caller then keeps its fitted picture.
std::optional<Bitmap> RenderDrawingForSize(const std::string& path, int sw, int sh,
                                           const SizeChoice& choice);

// MakeWorkingImages from the drawing rendered for `choice` (see above) when there is one, else
// from the fitted source as the size page has it: `autoAlpha` and `canvas` as for the source.
// True when the drawing was used.
bool MakeDrawnWorkingImages(const std::string& drawingPath, const Bitmap& src,
                            const Bitmap& srcMask, const Bitmap& srcView, bool autoAlpha,
                            Color canvas, const SizeChoice& choice, Bitmap& xorBmp, Bitmap& andBmp);

// The picture quorlen-cli convert makes one size from: the picture file `given` for this size
// when there is one (fitted inside 256 x 256 like any picture), else the drawing `path`
// rendered for the size and stretch choices of `options`, else `fitted` (the picture as
// loaded). Fails only when `given` cannot be read.
LoadedPicture PictureForSize(const std::string& path, const Bitmap& fitted,
                             const ConvertOptions& options, const std::string& given);
// The same for every size of one icon (`options` and `given` one per size): a drawing is
// rendered at all its sizes in one run of the renderer.
std::vector<LoadedPicture> PicturesForSizes(const std::string& path, const Bitmap& fitted,
                                            const std::vector<ConvertOptions>& options,
                                            const std::vector<std::string>& given);

}  // namespace quorlen
