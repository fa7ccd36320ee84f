#pragma once
// The Load command's picture conversions: each decodes one picture kind into the bitmap that
// becomes the working bitmap "zqtemp.bmp".
//   metafile -> the metafile's size, screen format (32 bits, fourth byte 0), on white
//   JPEG     -> 24 bits
//   PNG      -> colour types 4 and 6 (with alpha): 32 bits with the PNG's alpha in the fourth
//               byte; other types: 24 bits, drawn over RGB (254, 255, 255) with the PNG's own
//               transparency (a tRNS chunk)
//   GIF      -> the chosen frame's 8-bit bitmap at its own size
// Pictures over 32 megapixels are refused before anything is allocated for them (the loaders of
// fitted pictures in fitted_load.h read larger ones row by row).
#include <string>

#include "platform/bitmap.h"

namespace quorlen {

enum class PictureLoadError { None, CannotOpen, Undecodable, TooLarge, NoSuchFrame,
                              CannotWrite };

struct LoadedPicture {
  Bitmap bitmap;
  PictureLoadError error = PictureLoadError::None;
  std::string detail;  // the decoder's own words, for messages and the console
  // With TooLarge: the size limit (in pixels) that refused the picture.
  std::int64_t pixelLimit = kMaxBitmapPixels;
  bool ok() const { return error == PictureLoadError::None; }
};

// The colour background of PNG pictures without an alpha channel.
constexpr Color kPngMatteColour = rgb(254, 255, 255);

struct PngInfo;
// Whether a PNG keeps its alpha (32 bits) or is drawn over the matte colour (24 bits): the one
// rule of the whole-picture conversion and of the row-by-row loader.
bool pngKeepsAlpha(const PngInfo& info);
// One row of `width` expanded B, G, R, A pixels drawn over the matte colour as B, G, R.
void pngRowOverMatte(const std::uint8_t* bgra, std::uint8_t* bgr, int width);

LoadedPicture wmfToBitmap(const std::string& source);
LoadedPicture jpegToBitmap(const std::string& source);
LoadedPicture pngToBitmap(const std::string& source);
LoadedPicture gifFrameToBitmap(const std::string& source, int frame);
LoadedPicture bmpToBitmap(const std::string& source);

// The same conversions writing the bitmap as a BMP file at `target` (through a temporary file
// and a rename, so a failure leaves `target` as it was). Status only; the bitmap is not kept.
LoadedPicture WmfToBitmap(const std::string& source, const std::string& target);
LoadedPicture JpegToBitmap(const std::string& source, const std::string& target);
LoadedPicture PngToBitmap(const std::string& source, const std::string& target);

enum class PictureKind { Unknown, Bmp, Jpeg, Png, Gif, Wmf };
// By the lower-cased extension: .bmp, .jpg/.jpeg, .png, .gif, .wmf.
PictureKind pictureKindOfPath(const std::string& path);
// By the first bytes of the file (signatures), for files whose name says nothing.
PictureKind sniffPictureKind(const std::string& path);

// Any picture the Open dialog accepts, by extension and else by content: the bitmap its
// conversion gives; `frame` picks a GIF frame (0-based) and is ignored for other kinds.
LoadedPicture loadPictureAsBitmap(const std::string& path, int frame = 0);

const char* pictureLoadErrorText(PictureLoadError e);

// The message for a picture refused by the size limit `pixelLimit`, naming the file.
std::string tooLargePictureMessage(const std::string& path,
                                   std::int64_t pixelLimit = kMaxBitmapPixels);

}  // namespace quorlen
