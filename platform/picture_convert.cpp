/*
 * Turns a picture file of any kind the program reads into a LoadedPicture. Each per-kind loader
 * calls its codec and, on failure, maps the codec's own error to a PictureReason. Through
 * categoryOf that reason also gives the coarser PictureLoadError that callers branch on, and the
 * codec's text goes into detail. loadPictureAsBitmap picks the loader by extension and sniffs the
 * leading bytes only when the extension names no kind. The capitalised variants run the same
 * loaders and pass the result through writeTo, which stores it as a BMP and returns only the
 * status.
 */
#include "platform/picture_convert.h"

#include <cstring>
#include <fstream>

#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "platform/gif_codec.h"
#include "platform/jpeg_codec.h"
#include "platform/png_codec.h"
#include "platform/svg_codec.h"
#include "platform/webp_codec.h"
#include "platform/wmf_codec.h"

namespace quorlen {

namespace {

// Builds a failed result with an empty bitmap. Error and reason are set independently, so a caller
// can pair a category with a reason that categoryOf would not give, such as CannotWrite or
// NoSuchFrame with reason None.
LoadedPicture failure(PictureLoadError e, PictureReason reason, std::string detail) {
  LoadedPicture r;
  r.error = e;
  r.reason = reason;
  r.detail = std::move(detail);
  return r;
}

// Only CannotOpen and TooLarge have their own category; every other reason, None included, counts
// as Undecodable, so CutShort, NotPng and RendererTimeout all yield Undecodable.
PictureLoadError categoryOf(PictureReason r) {
  switch (r) {
    case PictureReason::CannotOpen: return PictureLoadError::CannotOpen;
    case PictureReason::TooLarge: return PictureLoadError::TooLarge;
    default: return PictureLoadError::Undecodable;
  }
}

// The usual form of a failure, where the category follows from the reason.
LoadedPicture failure(PictureReason reason, std::string detail) {
  return failure(categoryOf(reason), reason, std::move(detail));
}

// ok() holds on the result because error keeps its default None.
LoadedPicture success(Bitmap bm) {
  LoadedPicture r;
  r.bitmap = std::move(bm);
  return r;
}

// Failures pass through unchanged, with their reason and detail. A failed write returns
// CannotWrite with reason None and names the target in detail.
LoadedPicture writeTo(LoadedPicture r, const std::string& target) {
  if (!r.ok()) return r;
  if (!writeBmpFile(r.bitmap, target))
    return failure(PictureLoadError::CannotWrite, PictureReason::None, "cannot write " + target);
  // On success the bitmap is dropped, so the result carries status only and the written file holds
  // the picture.
  r.bitmap = Bitmap();
  return r;
}

// A PNG without any transparency (colour types 0, 2 and 3 without a tRNS chunk): its colours
// as 24 bits.
Bitmap opaqueColours(const Bitmap& rgba) {
  // Source rows hold 4 bytes a pixel and the output 3: the first three bytes of each source pixel
  // are copied in order and the fourth is dropped.
  Bitmap out(rgba.width(), rgba.height(), PixelFormat::Pf24);
  for (int y = 0; y < rgba.height(); ++y) {
    const std::uint8_t* s = rgba.scanLine(y);
    std::uint8_t* d = out.scanLine(y);
    for (int x = 0; x < rgba.width(); ++x, s += 4, d += 3) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  return out;
}

}  // namespace

// Any WmfError not listed below is reported as Damaged; detail always takes wmfErrorText's words.
LoadedPicture wmfToBitmap(const std::string& source) {
  WmfResult r = decodeWmfFile(source);
  if (r.ok()) return success(std::move(r.bitmap));
  PictureReason reason = PictureReason::Damaged;
  switch (r.error) {
    case WmfError::CannotOpen: reason = PictureReason::CannotOpen; break;
    case WmfError::NotWmf: reason = PictureReason::NotWmf; break;
    case WmfError::Truncated: reason = PictureReason::CutShort; break;
    case WmfError::TooLarge: reason = PictureReason::TooLarge; break;
    case WmfError::NoHelper: reason = PictureReason::RendererMissing; break;
    case WmfError::HelperFailed: reason = PictureReason::RendererFailed; break;
    case WmfError::Timeout: reason = PictureReason::RendererTimeout; break;
    default: break;
  }
  return failure(reason, wmfErrorText(r.error));
}

// The failure mapping lives in jpegLoadFailure, so this loader and any other caller of that
// function report JPEG errors alike.
LoadedPicture jpegToBitmap(const std::string& source) {
  JpegResult r = decodeJpegFile(source);
  if (r.ok()) return success(std::move(r.bitmap));
  return jpegLoadFailure(r.error);
}

LoadedPicture jpegLoadFailure(JpegError e) {
  // Any JpegError not listed below becomes Damaged.
  PictureReason reason = PictureReason::Damaged;
  switch (e) {
    case JpegError::CannotOpen: reason = PictureReason::CannotOpen; break;
    case JpegError::NotJpeg: reason = PictureReason::NotJpeg; break;
    case JpegError::Truncated: reason = PictureReason::CutShort; break;
    case JpegError::TooLarge: reason = PictureReason::TooLarge; break;
    case JpegError::OutOfMemory: reason = PictureReason::OutOfMemory; break;
    case JpegError::Unsupported: reason = PictureReason::Unsupported; break;
    default: break;
  }
  return failure(reason, jpegErrorText(e));
}

LoadedPicture pngToBitmap(const std::string& source) {
  // The whole file is read once, and both the header probe and the decode work on these bytes.
  auto bytes = readWholeFile(source);
  if (!bytes) return failure(PictureReason::CannotOpen, "cannot open the file");
  auto header = readPngHeader(*bytes);
  if (!header) {
    // A signature without its whole header is a file cut short.
    PngError why = PngError::None;
    // decodePng runs here only to learn whether the bytes carry the PNG signature; its result is
    // discarded.
    decodePng(*bytes, &why);
    const bool signature = why != PngError::NotPng;
    // A file with the signature and fewer than 33 bytes is CutShort, one with the signature and at
    // least 33 bytes is Damaged, and one without the signature is NotPng. For example, a 20-byte
    // file with the signature is CutShort.
    return failure(signature && bytes->size() < 33 ? PictureReason::CutShort
                   : signature                     ? PictureReason::Damaged
                                                   : PictureReason::NotPng,
                   "not a PNG file");
  }
  // The size is checked from the header alone, so an oversized PNG is refused before its pixels
  // are allocated. The product is formed in 64 bits because two large sides can multiply past 32
  // bits, as 70000 x 70000 does.
  if (std::int64_t(header->width) * header->height > kMaxBitmapPixels ||
      header->width > kMaxBitmapSide || header->height > kMaxBitmapSide)
    return failure(PictureReason::TooLarge, "picture too large");
  PngError why = PngError::None;
  auto png = decodePng(*bytes, &why);
  // Only a Truncated decode counts as CutShort; every other decode failure is Damaged.
  if (!png)
    return failure(why == PngError::Truncated ? PictureReason::CutShort : PictureReason::Damaged,
                   why == PngError::Truncated ? "the PNG data is cut short" : "corrupt PNG data");
  // Any transparency keeps the 32-bit RGBA result; otherwise opaqueColours repacks it to 24 bits.
  if (pngKeepsAlpha(png->info)) return success(std::move(png->rgba));
  return success(opaqueColours(png->rgba));
}

bool pngKeepsAlpha(const PngInfo& info) {
  // Transparency of every kind is alpha: the alpha channel of colour types 4 and 6, and a
  // tRNS chunk's transparent palette entries or colour, which the decoder expands to alpha.
  return info.colourType == 4 || info.colourType == 6 || info.hasTrns;
}

LoadedPicture gifFrameToBitmap(const std::string& source, int frame) {
  GifResult r = decodeGifFile(source);
  if (!r.ok()) {
    // TooManyFrames is put in the TooLarge category directly; every other error takes the category
    // of its reason through categoryOf.
    PictureLoadError e = r.error == GifError::TooManyFrames ? PictureLoadError::TooLarge
                                                            : categoryOf(gifFailureReason(r.error));
    return failure(e, gifFailureReason(r.error), gifErrorText(r.error));
  }
  // frame is 0-based. A negative index, or one at or past the count, fails with NoSuchFrame; frame
  // 3 of a 3-frame GIF gives "the GIF has 3 frames".
  if (frame < 0 || frame >= int(r.image.frames.size()))
    return failure(PictureLoadError::NoSuchFrame, PictureReason::None,
                   "the GIF has " + std::to_string(r.image.frames.size()) + " frames");
  // The chosen frame is moved out of the decode result, which is discarded afterwards.
  return success(std::move(r.image.frames[std::size_t(frame)]));
}

LoadedPicture bmpToBitmap(const std::string& source) {
  BmpResult r = readBmpFile(source);
  if (r.bitmap) return success(std::move(*r.bitmap));
  return bmpLoadFailure(r.error, source);
}

// Four errors map directly; any other error reopens the file to look at its first two bytes.
LoadedPicture bmpLoadFailure(BmpError e, const std::string& source) {
  switch (e) {
    case BmpError::CannotOpen: return failure(PictureReason::CannotOpen, "cannot open the file");
    case BmpError::TooLarge: return failure(PictureReason::TooLarge, "picture too large");
    case BmpError::Truncated: return failure(PictureReason::CutShort, "the BMP data is cut short");
    case BmpError::Unsupported:
      return failure(PictureReason::Unsupported, "unsupported BMP layout");
    default: {
      std::uint8_t head[2] = {};
      std::ifstream in(source, std::ios::binary);
      // If two bytes cannot be read, bm is false and the file counts as NotBmp; only a file
      // starting with "BM" is reported as a damaged BMP.
      const bool bm =
          bool(in.read(reinterpret_cast<char*>(head), 2)) && head[0] == 'B' && head[1] == 'M';
      return failure(bm ? PictureReason::Damaged : PictureReason::NotBmp, "unreadable BMP data");
    }
  }
}

LoadedPicture webpFrameToBitmap(const std::string& source, int frame) {
  WebpResult r = decodeWebpFile(source);
  if (!r.ok()) {
    // TooLarge and TooManyFrames both become TooLarge; Corrupt and None stay Damaged.
    PictureReason reason = PictureReason::Damaged;
    switch (r.error) {
      case WebpError::CannotOpen: reason = PictureReason::CannotOpen; break;
      case WebpError::NotWebp: reason = PictureReason::NotWebp; break;
      case WebpError::TooLarge:
      case WebpError::TooManyFrames: reason = PictureReason::TooLarge; break;
      case WebpError::Corrupt:
      case WebpError::None: break;
    }
    return failure(reason, webpErrorText(r.error));
  }
  // Same 0-based frame check as for GIF, with the frame count in detail.
  if (frame < 0 || frame >= int(r.image.frames.size()))
    return failure(PictureLoadError::NoSuchFrame, PictureReason::None,
                   "the WebP picture has " + std::to_string(r.image.frames.size()) + " frames");
  return success(std::move(r.image.frames[std::size_t(frame)]));
}

LoadedPicture svgToBitmap(const std::string& source, int maxSide) {
  // maxSide goes to the SVG decoder, which bounds the size of the drawing it renders.
  SvgResult r = decodeSvgFile(source, maxSide);
  if (r.ok()) return success(std::move(r.bitmap));
  // Renderer-helper errors map to the SVG-specific reasons, kept apart from the metafile
  // renderer's reasons.
  PictureReason reason = PictureReason::Damaged;
  switch (r.error) {
    case SvgError::CannotOpen: reason = PictureReason::CannotOpen; break;
    case SvgError::NotSvg: reason = PictureReason::NotSvg; break;
    case SvgError::TooLarge: reason = PictureReason::TooLarge; break;
    case SvgError::NoHelper: reason = PictureReason::SvgRendererMissing; break;
    case SvgError::HelperFailed: reason = PictureReason::SvgRendererFailed; break;
    case SvgError::Timeout: reason = PictureReason::SvgRendererTimeout; break;
    case SvgError::Corrupt:
    case SvgError::None: break;
  }
  return failure(reason, svgErrorText(r.error));
}

// Status-only variants: on success the decoded bitmap is written to target by writeTo; after a
// decode failure nothing is written.
LoadedPicture WmfToBitmap(const std::string& source, const std::string& target) {
  return writeTo(wmfToBitmap(source), target);
}
LoadedPicture JpegToBitmap(const std::string& source, const std::string& target) {
  return writeTo(jpegToBitmap(source), target);
}
LoadedPicture PngToBitmap(const std::string& source, const std::string& target) {
  return writeTo(pngToBitmap(source), target);
}

PictureKind pictureKindOfPath(const std::string& path) {
  // The extension is lower-cased, so ".PNG" and ".png" match. Any other extension gives Unknown,
  // which loadPictureAsBitmap follows with sniffing.
  const std::string e = toLowerAscii(extensionOf(path));
  if (e == ".bmp") return PictureKind::Bmp;
  if (e == ".jpg" || e == ".jpeg") return PictureKind::Jpeg;
  if (e == ".png") return PictureKind::Png;
  if (e == ".gif") return PictureKind::Gif;
  if (e == ".wmf") return PictureKind::Wmf;
  if (e == ".svg" || e == ".svgz") return PictureKind::Svg;
  if (e == ".webp") return PictureKind::Webp;
  return PictureKind::Unknown;
}

PictureKind sniffPictureKind(const std::string& path) {
  std::uint8_t b[24] = {};
  std::ifstream in(path, std::ios::binary);
  // A file shorter than 24 bytes fails the read. It still goes on if at least 18 bytes arrived,
  // with the unread bytes left zero; with fewer than 18 it is Unknown.
  if (!in.read(reinterpret_cast<char*>(b), sizeof b) && in.gcount() < 18)
    return PictureKind::Unknown;
  // Signatures are tested in a fixed order, and the first match wins.
  if (b[0] == 'B' && b[1] == 'M') return PictureKind::Bmp;
  if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PictureKind::Jpeg;
  if (isPngSignature(std::span<const std::uint8_t>(b, 8))) return PictureKind::Png;
  if (std::memcmp(b, "GIF8", 4) == 0) return PictureKind::Gif;
  if (isWebp(std::span<const std::uint8_t>(b, 12))) return PictureKind::Webp;
  // Two WMF header forms are recognised by their first four bytes.
  if (b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A) return PictureKind::Wmf;
  if ((b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0) return PictureKind::Wmf;
  // An SVG document: its first element lies within the first 4 KiB.
  std::vector<std::uint8_t> head(4096);
  // The first read may have set eof or fail on a short file, and clear() is needed before seekg
  // can rewind.
  in.clear();
  in.seekg(0);
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  // head is shrunk to the bytes actually read, so looksLikeSvg sees no trailing zeros from a short
  // file.
  head.resize(std::size_t(in.gcount()));
  if (looksLikeSvg(head)) return PictureKind::Svg;
  return PictureKind::Unknown;
}

LoadedPicture loadPictureAsBitmap(const std::string& path, int frame) {
  // The extension decides first. A file named .png that holds JPEG bytes goes to pngToBitmap and
  // fails there as NotPng, without any sniffing.
  PictureKind kind = pictureKindOfPath(path);
  if (kind == PictureKind::Unknown) kind = sniffPictureKind(path);
  switch (kind) {
    case PictureKind::Bmp: return bmpToBitmap(path);
    case PictureKind::Jpeg: return jpegToBitmap(path);
    case PictureKind::Png: return pngToBitmap(path);
    case PictureKind::Gif: return gifFrameToBitmap(path, frame);
    case PictureKind::Wmf: return wmfToBitmap(path);
    // svgToBitmap takes its default maxSide here.
    case PictureKind::Svg: return svgToBitmap(path);
    case PictureKind::Webp: return webpFrameToBitmap(path, frame);
    case PictureKind::Unknown: break;
  }
  // This is reached only when neither the name nor the bytes gave a kind. A missing file reports
  // CannotOpen, and an existing one NotAPicture.
  if (!fileExists(path)) return failure(PictureReason::CannotOpen, "cannot open the file");
  return failure(PictureReason::NotAPicture, "not a picture this program reads");
}

const char* pictureLoadErrorText(PictureLoadError e) {
  switch (e) {
    case PictureLoadError::None: return "no error";
    case PictureLoadError::CannotOpen: return "cannot open the file";
    case PictureLoadError::Undecodable: return "the picture cannot be decoded";
    case PictureLoadError::TooLarge: return "the picture is larger than 32 megapixels";
    case PictureLoadError::NoSuchFrame: return "no such frame";
    case PictureLoadError::CannotWrite: return "cannot write the file";
  }
  // Reached only for a value outside the enumerators.
  return "unknown error";
}

PictureReason gifFailureReason(GifError e) {
  switch (e) {
    // TooLarge and TooManyFrames share TooLarge; Corrupt and any value not listed become Damaged.
    case GifError::None: return PictureReason::None;
    case GifError::CannotOpen: return PictureReason::CannotOpen;
    case GifError::NotGif: return PictureReason::NotGif;
    case GifError::Truncated: return PictureReason::CutShort;
    case GifError::TooLarge:
    case GifError::TooManyFrames: return PictureReason::TooLarge;
    case GifError::NoFrames: return PictureReason::NoFrames;
    case GifError::OutOfMemory: return PictureReason::OutOfMemory;
    case GifError::Corrupt: break;
  }
  return PictureReason::Damaged;
}

SplitterInput splitterInputOf(const std::string& path) {
  std::uint8_t b[4] = {};
  std::ifstream in(path, std::ios::binary);
  // A file of fewer than four bytes is None.
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return SplitterInput::None;
  if (b[0] == 'M' && b[1] == 'Z') return SplitterInput::Module;
  // Icon or cursor: two zero bytes, then 1 or 2, then a zero.
  if (b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0)
    return SplitterInput::IconOrCursorFile;
  return SplitterInput::None;
}

}  // namespace quorlen
