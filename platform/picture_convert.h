#pragma once
// The Load command's picture conversions: each decodes one picture kind into the bitmap that
// becomes the working bitmap "zqtemp.bmp".
//   metafile -> the metafile's size, screen format (32 bits, fourth byte 0), on white
//   JPEG     -> 24 bits
//   PNG      -> with any transparency (colour types 4 and 6, or a tRNS chunk of a palette,
//               grey or RGB picture): 32 bits with that alpha in the fourth byte; a PNG
//               without transparency: 24 bits
//   GIF      -> the chosen frame's 8-bit bitmap at its own size
// Pictures over 32 megapixels are refused before anything is allocated for them.
#include <string>

#include "platform/bitmap.h"

namespace quorlen {

enum class PictureLoadError { None, CannotOpen, Undecodable, TooLarge, NoSuchFrame,
                              CannotWrite };

struct LoadedPicture {
  Bitmap bitmap;
  PictureLoadError error = PictureLoadError::None;
  std::string detail;  // the decoder's own words, for messages and the console
  bool ok() const { return error == PictureLoadError::None; }
};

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

// The message for a picture refused by the size limits, naming the file.
std::string tooLargePictureMessage(const std::string& path);

}  // namespace quorlen
