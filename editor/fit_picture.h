#pragma once
// FitPicture: limits a picture to the icon size range before it enters the editor.
//
// The result is always 32 bits per pixel, each side limited to 256 separately (the aspect
// ratio is not kept). Colours go through an area-averaging (halftone) stretch, which is an exact
// copy when the sizes are equal; the fourth byte is the source's alpha picked by nearest
// neighbour for a 32-bit source and 0 for every other source.
#include <string>

#include "platform/bitmap.h"

namespace quorlen {

constexpr int kMaxIconSide = 256;

// In-memory form. An empty source gives an empty bitmap.
Bitmap FitPicture(const Bitmap& source);

enum class FitError { None, CannotRead, CannotWrite };

// File form: reads the BMP `sourcePath`, writes the fitted picture as a 32-bit BMP to
// `targetPath`. Source and target may be the same file (the whole picture is in memory).
FitError FitPicture(const std::string& sourcePath, const std::string& targetPath);

}  // namespace quorlen
