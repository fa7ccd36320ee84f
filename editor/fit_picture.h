#pragma once
// FitPicture: limits a picture to the icon size range before it enters the editor.
//
// The result is always 32 bits per pixel. A picture larger than 256 on either side is fitted
// inside 256 x 256 keeping its proportions (the longer side becomes 256, the other is scaled and
// rounded), by an area average that weights colours by their alpha and averages the alpha too,
// so soft edges keep their own colour; a picture that fits already is copied exactly. The fourth
// byte is the source's alpha for a 32-bit source and 0 for every other source (a 32-bit source
// whose alpha bytes are all 0 is averaged as a picture without alpha).
#include <string>

#include "platform/bitmap.h"

namespace quorlen {

constexpr int kMaxIconSide = 256;

// In-memory form. An empty source gives an empty bitmap.
Bitmap FitPicture(const Bitmap& source);

enum class FitError { None, CannotRead, CannotWrite };

// File form: reads the BMP `sourcePath` row by row, writes the fitted picture as a 32-bit BMP to
// `targetPath`. Source and target may be the same file (the source is read before the target is
// written).
FitError FitPicture(const std::string& sourcePath, const std::string& targetPath);

}  // namespace quorlen
