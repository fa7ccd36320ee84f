#pragma once
// "Modify Icon": the editor's working images of an existing icon.
#include "platform/bitmap.h"
#include "platform/icon.h"

namespace quorlen {

// The colour image and the 8-bit mask (255 transparent, 0 opaque) the editor starts from.
struct IconImages {
  Bitmap colour;
  Bitmap mask;
};

// The images of `icon`, whose file describes it with `bitCount` bits per pixel:
// - colour: 32-bit for a 32-bit icon, 24-bit otherwise (the icon's colours through their
//   palette). A monochrome icon's picture half becomes white where its bit is set and black
//   elsewhere, so that the icon comes back as it was.
// - mask: 255 where the icon's AND bit is 1.
// A 32-bit colour image without a single fully transparent pixel carries no real alpha, nor does
// one whose alpha is zero everywhere (the icon draws by its mask): its alpha is rebuilt from the
// mask (255 - mask). Otherwise the icon's own alpha stays.
IconImages ImagesOfIcon(const Icon& icon, int bitCount);

}  // namespace quorlen
