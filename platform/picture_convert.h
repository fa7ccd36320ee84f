#pragma once
// The Load command's picture conversions: each decodes one picture kind into the bitmap that
// becomes the working bitmap "zqtemp.bmp".
//   metafile -> the metafile's size, screen format (32 bits, fourth byte 0), on white
//   JPEG     -> 24 bits
//   PNG      -> with any transparency (colour types 4 and 6, or a tRNS chunk of a palette,
//               grey or RGB picture): 32 bits with that alpha in the fourth byte; a PNG
//               without transparency: 24 bits
//   GIF      -> the chosen frame as a viewer shows it: 32 bits with alpha, the logical screen
//   SVG      -> the drawing at its own size (svg_codec.h): 32 bits with alpha
//   WebP     -> the chosen frame as a viewer shows it: 32 bits with alpha, the whole canvas
// Pictures over 32 megapixels are refused before anything is allocated for them (the loaders of
// fitted pictures in fitted_load.h read larger ones row by row).
#include <string>

#include "platform/bitmap.h"
#include "platform/bmp_codec.h"
#include "platform/gif_codec.h"
#include "platform/jpeg_codec.h"

namespace quorlen {

enum class PictureLoadError { None, CannotOpen, Undecodable, TooLarge, NoSuchFrame, CannotWrite };

// Why a picture could not be read (the windows and quorlen-cli tell the user in their words).
enum class PictureReason {
  None,
  CannotOpen,  // the file cannot be opened
  CutShort,    // the data ends before the picture does
  NotBmp,
  NotJpeg,
  NotPng,
  NotGif,
  NotWmf,
  NotSvg,
  NotWebp,      // the bytes are not the kind the name says
  NotAPicture,  // neither the name nor the bytes give a kind this program reads
  Damaged,      // the data is the named kind but broken
  Unsupported,  // a variant of the format this program does not decode
  NoFrames,     // a GIF without any picture
  TooLarge,
  OutOfMemory,
  RendererMissing,
  RendererFailed,
  RendererTimeout,  // the metafile renderer helper
  SvgRendererMissing,
  SvgRendererFailed,
  SvgRendererTimeout,  // the SVG renderer helper
};

struct LoadedPicture {
  Bitmap bitmap;
  PictureLoadError error = PictureLoadError::None;
  PictureReason reason = PictureReason::None;
  std::string detail;  // the decoder's own words, for messages and the console
  // With TooLarge: the size limit (in pixels) that refused the picture.
  std::int64_t pixelLimit = kMaxBitmapPixels;
  bool ok() const { return error == PictureLoadError::None; }
};

LoadedPicture wmfToBitmap(const std::string& source);
LoadedPicture jpegToBitmap(const std::string& source);
LoadedPicture pngToBitmap(const std::string& source);
LoadedPicture gifFrameToBitmap(const std::string& source, int frame);
LoadedPicture bmpToBitmap(const std::string& source);
// The drawing at its own size, made smaller to fit inside maxSide x maxSide when larger.
LoadedPicture webpFrameToBitmap(const std::string& source, int frame);
LoadedPicture svgToBitmap(const std::string& source, int maxSide = kMaxBitmapSide);

// The same conversions writing the bitmap as a BMP file at `target` (through a temporary file
// and a rename, so a failure leaves `target` as it was). Status only; the bitmap is not kept.
LoadedPicture WmfToBitmap(const std::string& source, const std::string& target);
LoadedPicture JpegToBitmap(const std::string& source, const std::string& target);
LoadedPicture PngToBitmap(const std::string& source, const std::string& target);

enum class PictureKind { Unknown, Bmp, Jpeg, Png, Gif, Wmf, Svg, Webp };
// By the lower-cased extension: .bmp, .jpg/.jpeg, .png, .gif, .wmf, .svg/.svgz, .webp.
PictureKind pictureKindOfPath(const std::string& path);
// By the first bytes of the file (signatures), for files whose name says nothing.
PictureKind sniffPictureKind(const std::string& path);

// Any picture the Open dialog accepts, by extension and else by content: the bitmap its
// conversion gives; `frame` picks a GIF or WebP frame (0-based) and is ignored for other kinds.
LoadedPicture loadPictureAsBitmap(const std::string& path, int frame = 0);

const char* pictureLoadErrorText(PictureLoadError e);

// The reason a GIF failed, for callers that decode GIFs themselves (the frame picker).
PictureReason gifFailureReason(GifError e);

// What the file's bytes are when they are not a picture but something the splitter reads: an
// icon or cursor file (reserved 0, type 1 or 2) or an executable module ("MZ"). A picture name
// on such a file is a misnomer, and the Load command hands it to the splitter.
enum class SplitterInput { None, IconOrCursorFile, Module };
SplitterInput splitterInputOf(const std::string& path);

struct PngInfo;
// Whether a PNG keeps its alpha (32 bits) or is opaque (24 bits): the one rule of the
// whole-picture conversion and of the row-by-row loader.
bool pngKeepsAlpha(const PngInfo& info);
// The failures of the JPEG decoder and the BMP reader as the conversions report them (the BMP
// file at `source` is looked at to tell a damaged BMP from a file of another kind).
LoadedPicture jpegLoadFailure(JpegError e);
LoadedPicture bmpLoadFailure(BmpError e, const std::string& source);

}  // namespace quorlen
