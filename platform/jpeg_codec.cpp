#include "platform/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/file_io.h"

namespace quorlen {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  JpegError reason;
  bool endReached;  // the data ran out (libjpeg's premature-end warning)
};

[[noreturn]] void onError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (err->reason == JpegError::None) {
    int code = err->pub.msg_code;
    err->reason = (code == JERR_OUT_OF_MEMORY || code == JERR_VIRTUAL_BUG ||
                   code == JERR_NO_BACKING_STORE)
                      ? JpegError::OutOfMemory
                      : JpegError::Corrupt;
  }
  std::longjmp(err->jump, 1);
}

// Warnings (corrupt data, premature end) are not printed; the decoder carries on as libjpeg
// does by default. The end of the data is noted, to tell a cut file from a damaged one.
void onMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level < 0 && err->pub.msg_code == JWRN_JPEG_EOF) err->endReached = true;
}
void onOutput(j_common_ptr) {}

struct Monitor {
  jpeg_progress_mgr pub;
  int maxScans;
};

void onProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  auto* mon = reinterpret_cast<Monitor*>(cinfo->progress);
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
};

std::uint8_t clampByte(int v) { return std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Runs the decode; returns false with session.err.reason set on any failure.
bool runDecode(Session& s, std::span<const std::uint8_t> bytes, const JpegLimits& limits) {
  s.cinfo.err = jpeg_std_error(&s.err.pub);
  s.err.pub.error_exit = onError;
  s.err.pub.emit_message = onMessage;
  s.err.pub.output_message = onOutput;
  s.err.reason = JpegError::None;
  s.err.endReached = false;
  if (setjmp(s.err.jump)) return false;

  jpeg_create_decompress(&s.cinfo);
  s.created = true;
  s.cinfo.mem->max_memory_to_use = limits.maxDecoderMemory;
  s.monitor.pub.progress_monitor = onProgress;
  s.monitor.maxScans = limits.maxScans;
  s.cinfo.progress = &s.monitor.pub;

  jpeg_mem_src(&s.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK) {
    s.err.reason = JpegError::Corrupt;
    return false;
  }

  const std::int64_t w = s.cinfo.image_width, h = s.cinfo.image_height;
  if (w <= 0 || h <= 0) {
    s.err.reason = JpegError::Corrupt;
    return false;
  }
  if (w > kMaxBitmapSide || h > kMaxBitmapSide || w * h > limits.maxPixels ||
      w * h > std::int64_t(bytes.size()) * limits.maxPixelsPerFileByte) {
    s.err.reason = JpegError::TooLarge;
    return false;
  }

  const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
  if (cmyk) {
    s.cinfo.out_color_space = JCS_CMYK;
  } else if (s.cinfo.num_components == 1 || s.cinfo.num_components == 3) {
    s.cinfo.out_color_space = JCS_EXT_BGR;
  } else {
    s.err.reason = JpegError::Unsupported;
    return false;
  }

  jpeg_start_decompress(&s.cinfo);
  const int outW = int(s.cinfo.output_width), outH = int(s.cinfo.output_height);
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
    JSAMPARRAY buf = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo),
                                                  JPOOL_IMAGE, JDIMENSION(outW) * 4, 1);
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
      std::uint8_t* dst = s.bitmap.scanLine(int(s.cinfo.output_scanline));
      jpeg_read_scanlines(&s.cinfo, buf, 1);
      const std::uint8_t* src = buf[0];
      for (int x = 0; x < outW; ++x, src += 4, dst += 3) {
        int c = src[0], m = src[1], y = src[2], k = src[3];
        if (!inverted) {
          c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k;
        }
        dst[0] = clampByte(y * k / 255);
        dst[1] = clampByte(m * k / 255);
        dst[2] = clampByte(c * k / 255);
      }
    }
  }
  jpeg_finish_decompress(&s.cinfo);
  return true;
}

}  // namespace

JpegResult decodeJpeg(std::span<const std::uint8_t> bytes, const JpegLimits& limits) {
  JpegResult result;
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
    result.error = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8
                       ? JpegError::Truncated
                       : JpegError::NotJpeg;
    return result;
  }
  Session* s = new (std::nothrow) Session{};
  if (!s) {
    result.error = JpegError::OutOfMemory;
    return result;
  }
  bool ok = runDecode(*s, bytes, limits);
  if (s->created) jpeg_destroy_decompress(&s->cinfo);
  if (ok) {
    result.bitmap = std::move(s->bitmap);
  } else {
    result.error = s->err.reason == JpegError::None ? JpegError::Corrupt : s->err.reason;
    if (result.error == JpegError::Corrupt && s->err.endReached)
      result.error = JpegError::Truncated;
  }
  delete s;
  return result;
}

JpegResult decodeJpegFile(const std::string& path, const JpegLimits& limits) {
  auto bytes = readWholeFile(path);
  if (!bytes) {
    JpegResult r;
    r.error = JpegError::CannotOpen;
    return r;
  }
  return decodeJpeg(*bytes, limits);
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
  return "unknown error";
}

}  // namespace quorlen
