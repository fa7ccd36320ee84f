#pragma once
// The picture-to-icon road without windows: the wizard's sequence with its default choices,
// shared by quorlen-cli convert and by the editor window's tests (the same choices give the
// same bytes).
#include <optional>
#include <string>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace quorlen {

enum class PictureError { None, CannotOpen, Unsupported, BadData };

struct PictureResult {
  std::optional<Bitmap> bitmap;
  PictureError error = PictureError::None;
  std::string detail;  // what went wrong, in words
};

// The input step: reads a picture file and returns the fitted picture the Load command hands to
// the editor (FitPicture's result, 32 bits, at most 256 x 256), through the Load command's own
// loaders (so both roads see the same pixels): BMP as read; a PNG with transparency (alpha
// channel or tRNS chunk) with that alpha, any other PNG opaque; JPEG turned by its EXIF
// orientation; the first GIF frame and WMF as those conversions give them. Large JPEG, PNG and
// BMP files are read without holding them whole (fitted_load.h). The kind is taken from the
// extension, else from the file's bytes.
PictureResult LoadPictureFile(const std::string& path);

struct ConvertOptions {
  int width = -1, height = -1;  // -1: the fitted picture's own size
  bool stretch = true;          // --no-stretch
  bool keepProportions = true;  // --stretch: fill the icon size instead
  bool smooth = true;           // --no-smooth
  Color canvas = 0xFFFFFF;      // --canvas
  bool transparent = false;     // --transparent
  Color key = 0;
  int similarity = 1;            // --similarity
  int depthBits = 32;            // --depth 1|4|8|16|24|32
  int opacityThreshold = 255;    // --opacity-threshold (-1 off)
  bool autoAlpha = true;         // --no-auto-alpha
  bool adaptivePalette = false;  // --palette adaptive
  bool dither = false;           // --dither
  bool sharpen = false;          // --sharpen
};

struct ConvertResult {
  Bitmap xorBmp;          // in the chosen depth
  Bitmap andBmp;          // 8-bit mask, 255 = transparent
  bool hasAlpha = false;  // the source's alpha channel was adopted (transparency step skipped)
};

// FitPicture, alpha detection, the working images, the key colour when asked (only when the
// alpha channel was not adopted, as the wizard skips that page then), and the depth finishing.
// `picture` is what LoadPictureFile returns.
ConvertResult ConvertPicture(const Bitmap& picture, const ConvertOptions& options);

// Index of the depth item for a bit count (1 -> 0 ... 32 -> 5), -1 for other counts.
int DepthItemForBits(int bits);

}  // namespace quorlen
