/*
 * Decodes JPEG data through libjpeg into 24-bit bitmaps and turns them as the EXIF orientation in
 * their APP1 markers says. decodeJpeg checks the signature, puts a Session on the heap and hands
 * it to runDecode. runDecode installs error, message and progress hooks; their failures longjmp
 * back to its setjmp with a JpegError reason left in the ErrorManager. Header size limits are
 * checked before any pixel memory is allocated. After runDecode returns, decodeJpeg destroys the
 * libjpeg state if it was created, maps the reason to the result, and applies orientPicture unless
 * the orientation is 1.
 */
#include "platform/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/area_fit.h"
#include "platform/file_io.h"

namespace quorlen {

namespace {

// pub must stay the first member: onError, onMessage and onProgress cast cinfo->err, which points
// at pub, back to ErrorManager.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  JpegError reason;
  bool endReached;  // the data ran out (libjpeg's premature-end warning)
};

// A reason already set, such as TooManyScans from onProgress, is kept. Otherwise the three memory
// codes give OutOfMemory and any other code gives Corrupt. Control never returns to libjpeg; it
// resumes at the setjmp in runDecode.
[[noreturn]] void onError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (err->reason == JpegError::None) {
    int code = err->pub.msg_code;
    err->reason =
        (code == JERR_OUT_OF_MEMORY || code == JERR_VIRTUAL_BUG || code == JERR_NO_BACKING_STORE)
            ? JpegError::OutOfMemory
            : JpegError::Corrupt;
  }
  std::longjmp(err->jump, 1);
}

// Warnings (corrupt data, premature end) are not printed; the decoder carries on as libjpeg
// does by default. The end of the data is noted, to tell a cut file from a damaged one.
void onMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  // libjpeg reports warnings with a negative level, so only a warning with the end-of-data code
  // sets the flag that later turns Corrupt into Truncated.
  if (level < 0 && err->pub.msg_code == JWRN_JPEG_EOF) err->endReached = true;
}
void onOutput(j_common_ptr) {}

// pub must stay the first member, because onProgress casts cinfo->progress back to Monitor.
struct Monitor {
  jpeg_progress_mgr pub;
  int maxScans;
};

void onProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  auto* mon = reinterpret_cast<Monitor*>(cinfo->progress);
  // With maxScans 100, the hook fires during scan 101 and exits with TooManyScans; onError keeps
  // that reason because it is no longer None.
  if (d->input_scan_number > mon->maxScans) {
    reinterpret_cast<ErrorManager*>(cinfo->err)->reason = JpegError::TooManyScans;
    cinfo->err->error_exit(cinfo);
  }
}

// Everything that libjpeg may jump out of lives in this structure, in memory owned by the
// caller, so a longjmp never skips a destructor and leaves no value in a register behind.
struct Session {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  Monitor monitor;
  Bitmap bitmap;
  bool created = false;
  int orientation = 1;
  int width = 0, height = 0;
};

std::uint8_t clampByte(int v) { return std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The smallest scaled size (1/8, 1/4, 1/2 of the picture) that is at least as large as the
// picture fitted inside box x box; sets cinfo's scale and computes its output size.
void chooseScale(j_decompress_ptr cinfo, int box) {
  // Denominators are tried from 8 down. If fitted is 256x192 for a 4000x3000 picture, 1/8 gives
  // 500x375, which is large enough, so 1/8 is used. If no denominator is large enough, the loop
  // leaves 1/1, the full size.
  const Size fitted = fitInside(int(cinfo->image_width), int(cinfo->image_height), box, box, false);
  for (unsigned denom : {8u, 4u, 2u, 1u}) {
    cinfo->scale_num = 1;
    cinfo->scale_denom = denom;
    jpeg_calc_output_dimensions(cinfo);
    if (int(cinfo->output_width) >= fitted.width && int(cinfo->output_height) >= fitted.height)
      return;
  }
}

// Runs the decode; returns false with session.err.reason set on any failure.
bool runDecode(Session& s, std::span<const std::uint8_t> bytes, const JpegLimits& limits,
               const JpegScaling& scaling) {
  s.cinfo.err = jpeg_std_error(&s.err.pub);
  s.err.pub.error_exit = onError;
  s.err.pub.emit_message = onMessage;
  s.err.pub.output_message = onOutput;
  s.err.reason = JpegError::None;
  s.err.endReached = false;
  // A nonzero return means onError jumped here. Everything that must survive the jump lives in the
  // Session, not in locals.
  if (setjmp(s.err.jump)) return false;

  jpeg_create_decompress(&s.cinfo);
  s.created = true;
  // This is set after jpeg_create_decompress because the memory manager only exists once the
  // decompressor is created.
  s.cinfo.mem->max_memory_to_use = limits.maxDecoderMemory;
  s.monitor.pub.progress_monitor = onProgress;
  s.monitor.maxScans = limits.maxScans;
  s.cinfo.progress = &s.monitor.pub;

  jpeg_mem_src(&s.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // APP1 markers are kept at their full length, so the EXIF data can be read right after the
  // header.
  jpeg_save_markers(&s.cinfo, JPEG_APP0 + 1, 0xFFFF);
  if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK) {
    s.err.reason = JpegError::Corrupt;
    return false;
  }
  // The first APP1 giving an orientation other than 1 wins; APP1 blocks without EXIF give 1 and
  // are passed over.
  for (jpeg_saved_marker_ptr m = s.cinfo.marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1) continue;
    const int o = exifOrientation(std::span<const std::uint8_t>(m->data, m->data_length));
    if (o != 1) {
      s.orientation = o;
      break;
    }
  }

  // The size is stored before the checks, so a refused picture still reports its header size.
  const std::int64_t w = s.cinfo.image_width, h = s.cinfo.image_height;
  s.width = int(w);
  s.height = int(h);
  if (w <= 0 || h <= 0) {
    s.err.reason = JpegError::Corrupt;
    return false;
  }
  // A whole decode, or a file of several scans (libjpeg keeps all their coefficients), needs
  // memory for the whole picture.
  const std::int64_t limit = scaling.fitBox > 0 && !jpeg_has_multiple_scans(&s.cinfo)
                                 ? limits.maxPixels
                                 : std::min(limits.maxPixels, kMaxBitmapPixels);
  // Example: a 10000x10000 header in a 20000-byte file. Here 1e8 pixels exceed 20000 × 4096 =
  // 81,920,000, so it is refused as TooLarge before anything is decoded.
  if (w > kMaxBitmapSide || h > kMaxBitmapSide || w * h > limit ||
      w * h > std::int64_t(bytes.size()) * limits.maxPixelsPerFileByte) {
    s.err.reason = JpegError::TooLarge;
    return false;
  }

  const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
  if (cmyk) {
    s.cinfo.out_color_space = JCS_CMYK;
  } else if (s.cinfo.num_components == 1 || s.cinfo.num_components == 3) {
    // libjpeg writes blue, green, red straight into each Pf24 row, expanding one-component
    // pictures too.
    s.cinfo.out_color_space = JCS_EXT_BGR;
  } else {
    s.err.reason = JpegError::Unsupported;
    return false;
  }

  if (scaling.fitBox > 0) chooseScale(&s.cinfo, scaling.fitBox);
  jpeg_start_decompress(&s.cinfo);
  const int outW = int(s.cinfo.output_width), outH = int(s.cinfo.output_height);
  // Any exception from the Bitmap constructor is reported as OutOfMemory.
  try {
    s.bitmap = Bitmap(outW, outH, PixelFormat::Pf24);
  } catch (const std::exception&) {
    s.err.reason = JpegError::OutOfMemory;
    return false;
  }

  if (!cmyk) {
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
      JSAMPROW row = s.bitmap.scanLine(int(s.cinfo.output_scanline));
      jpeg_read_scanlines(&s.cinfo, &row, 1);
    }
  } else {
    // Adobe writes CMYK inverted (0 = full ink); other writers store plain ink amounts.
    const bool inverted = s.cinfo.saw_Adobe_marker;
    // The row buffer comes from libjpeg's image pool, which libjpeg frees itself, so a longjmp out
    // of the loop leaks nothing.
    JSAMPARRAY buf = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo),
                                                  JPOOL_IMAGE, JDIMENSION(outW) * 4, 1);
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
      std::uint8_t* dst = s.bitmap.scanLine(int(s.cinfo.output_scanline));
      jpeg_read_scanlines(&s.cinfo, buf, 1);
      const std::uint8_t* src = buf[0];
      for (int x = 0; x < outW; ++x, src += 4, dst += 3) {
        int c = src[0], m = src[1], y = src[2], k = src[3];
        if (!inverted) {
          c = 255 - c;
          m = 255 - m;
          y = 255 - y;
          k = 255 - k;
        }
        // Values here are light amounts, 255 meaning no ink. Example: c=0, m=255, y=255, k=255
        // gives blue 255, green 255, red 0, which is cyan. The output is in blue, green, red
        // order.
        dst[0] = clampByte(y * k / 255);
        dst[1] = clampByte(m * k / 255);
        dst[2] = clampByte(c * k / 255);
      }
    }
  }
  jpeg_finish_decompress(&s.cinfo);
  return true;
}

// Reads a 16- or 32-bit number of a TIFF block in its byte order.
struct TiffReader {
  std::span<const std::uint8_t> b;
  bool big;
  // The check is written as n <= size - at so that at + n cannot overflow.
  bool has(std::uint64_t at, std::uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
  std::uint32_t u16(std::uint64_t at) const {
    const std::uint8_t* p = b.data() + at;
    return big ? (std::uint32_t(p[0]) << 8 | p[1]) : (std::uint32_t(p[1]) << 8 | p[0]);
  }
  std::uint32_t u32(std::uint64_t at) const {
    // The value is built from two 16-bit halves, the first half being the high one in big-endian
    // data.
    return big ? (u16(at) << 16 | u16(at + 2)) : (u16(at + 2) << 16 | u16(at));
  }
};

}  // namespace

int exifOrientation(std::span<const std::uint8_t> app1) {
  static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  // The 6 "Exif\0\0" bytes plus the 8-byte TIFF header must be present, which covers the reads of
  // tiff[0..1], u16(2) and u32(4).
  if (app1.size() < 6 + 8 || std::memcmp(app1.data(), kExif, 6) != 0) return 1;
  const auto tiff = app1.subspan(6);
  TiffReader r{tiff, false};
  if (tiff[0] == 'M' && tiff[1] == 'M')
    r.big = true;
  else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
    return 1;
  if (r.u16(2) != 42) return 1;
  const std::uint64_t ifd = r.u32(4);
  // The IFD offset counts from the TIFF start. The IFD is a 2-byte entry count followed by 12-byte
  // entries: tag, type, count and value.
  if (!r.has(ifd, 2)) return 1;
  const std::uint32_t count = r.u16(ifd);
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint64_t e = ifd + 2 + 12 * std::uint64_t(k);
    if (!r.has(e, 12)) return 1;
    if (r.u16(e) != 0x0112) continue;
    // SHORT, one value, held in the entry itself.
    if (r.u16(e + 2) != 3 || r.u32(e + 4) != 1) return 1;
    const std::uint32_t v = r.u16(e + 8);
    return v >= 1 && v <= 8 ? int(v) : 1;
  }
  return 1;
}

Bitmap orientPicture(const Bitmap& picture, int orientation) {
  const int bits = picture.bits();
  if (orientation < 2 || orientation > 8 || picture.empty() || (bits != 24 && bits != 32))
    return picture;
  const int w = picture.width(), h = picture.height();
  // Orientations 5 to 8 swap width and height.
  const bool turned = orientation >= 5;
  Bitmap out(turned ? h : w, turned ? w : h, picture.format());
  const std::size_t bpp = std::size_t(bits / 8);
  for (int y = 0; y < out.height(); ++y) {
    std::uint8_t* o = out.scanLine(y);
    for (int x = 0; x < out.width(); ++x, o += bpp) {
      // (sx, sy) is the source pixel copied to output (x, y). Example for case 6: the output width
      // is h, and output (0,0) takes source (0, h-1), so the bottom-left corner moves to the
      // top-left, a clockwise turn.
      int sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4: sy = h - 1 - y; break;
        case 5:
          sx = y;
          sy = x;
          break;
        case 6:
          sx = y;
          sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;
      }
      std::memcpy(o, picture.scanLine(sy) + std::size_t(sx) * bpp, bpp);
    }
  }
  return out;
}

JpegResult decodeJpeg(std::span<const std::uint8_t> bytes, const JpegLimits& limits,
                      const JpegScaling& scaling) {
  JpegResult result;
  // Data that starts with FF D8 but has fewer than 4 bytes counts as Truncated; anything else
  // failing the check is NotJpeg.
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
    result.error = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8 ? JpegError::Truncated
                                                                             : JpegError::NotJpeg;
    return result;
  }
  // nothrow new turns a failed allocation into OutOfMemory instead of an exception.
  Session* s = new (std::nothrow) Session{};
  if (!s) {
    result.error = JpegError::OutOfMemory;
    return result;
  }
  bool ok = runDecode(*s, bytes, limits, scaling);
  // This runs on failure as well, whenever jpeg_create_decompress was reached.
  if (s->created) jpeg_destroy_decompress(&s->cinfo);
  result.width = s->width;
  result.height = s->height;
  if (ok) {
    // Orientation 1 moves the decoded bitmap; any other orientation builds a new turned bitmap
    // from it.
    result.bitmap =
        s->orientation == 1 ? std::move(s->bitmap) : orientPicture(s->bitmap, s->orientation);
  } else {
    // A failure with no reason falls back to Corrupt, and Corrupt after the end-of-data warning
    // becomes Truncated.
    result.error = s->err.reason == JpegError::None ? JpegError::Corrupt : s->err.reason;
    if (result.error == JpegError::Corrupt && s->err.endReached)
      result.error = JpegError::Truncated;
  }
  delete s;
  return result;
}

JpegResult decodeJpegFile(const std::string& path, const JpegLimits& limits,
                          const JpegScaling& scaling) {
  auto bytes = readWholeFile(path);
  // A file that cannot be read gives CannotOpen without calling the decoder.
  if (!bytes) {
    JpegResult r;
    r.error = JpegError::CannotOpen;
    return r;
  }
  return decodeJpeg(*bytes, limits, scaling);
}

const char* jpegErrorText(JpegError e) {
  switch (e) {
    case JpegError::None: return "no error";
    case JpegError::CannotOpen: return "cannot open the file";
    case JpegError::NotJpeg: return "not a JPEG file";
    case JpegError::Corrupt: return "corrupt JPEG data";
    case JpegError::TooLarge: return "picture too large";
    case JpegError::TooManyScans: return "too many progressive scans";
    case JpegError::OutOfMemory: return "out of memory";
    case JpegError::Unsupported: return "unsupported JPEG colour layout";
    case JpegError::Truncated: return "the JPEG data is cut short";
  }
  // This is reached only for a value outside the listed enumerators.
  return "unknown error";
}

}  // namespace quorlen
