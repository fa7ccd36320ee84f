/*
 * Decodes a GIF held in memory into fully composited 32-bit frames, one per image in the file.
 * decodeGif feeds giflib from a MemorySource through readFromMemory and walks the records in file
 * order. The latest graphic control extension's disposal, transparent index and delay are held
 * until the next image descriptor takes them, and each frame is stored as 8-bit indices with its
 * own 256-entry palette. Frame count, size and pixel budgets are checked before each allocation.
 * After the last frame the screen size is settled, and composite paints every frame onto one
 * screen, keeping a copy after each.
 */
#include "platform/gif_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "platform/file_io.h"

namespace quorlen {

namespace {

// giflib's UserData for the read callback; pos only grows, and broken() compares it with the size
// to tell a cut-off file from bad data.
struct MemorySource {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* buf, int len) {
  auto* src = static_cast<MemorySource*>(gif->UserData);
  if (len <= 0) return 0;
  // Clamped to the bytes left, so a read near the end returns fewer than len and 0 at the end. pos
  // never passes size, so the subtraction cannot wrap.
  std::size_t n = std::min<std::size_t>(std::size_t(len), src->bytes.size() - src->pos);
  if (n) std::memcpy(buf, src->bytes.data() + src->pos, n);
  src->pos += n;
  return int(n);
}

// The unique_ptr deleter closes the giflib handle on every return path of decodeGif; the close
// error code is ignored.
struct GifCloser {
  void operator()(GifFileType* g) const {
    int err = 0;
    DGifCloseFile(g, &err);
  }
};

// Always 256 entries, so composite can index with any 8-bit value unchecked. Entries past
// ColorCount keep PaletteEntry's default.
std::vector<PaletteEntry> paletteOf(const ColorMapObject* map) {
  std::vector<PaletteEntry> pal(256);
  if (map && map->Colors && map->ColorCount > 0) {
    int n = std::min(map->ColorCount, 256);
    for (int i = 0; i < n; ++i) {
      pal[i].r = map->Colors[i].Red;
      pal[i].g = map->Colors[i].Green;
      pal[i].b = map->Colors[i].Blue;
    }
  } else {
    // With no colour table at all, index i maps to grey i.
    for (int i = 0; i < 256; ++i) pal[i].r = pal[i].g = pal[i].b = std::uint8_t(i);
  }
  return pal;
}

// Row order of an interlaced frame: passes start at 0, 4, 2, 1 with steps 8, 8, 4, 2.
std::vector<int> rowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(std::size_t(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // Each row comes out exactly once. For example, height 5 interlaced gives 0 (pass 1), 4 (pass
  // 2), 2 (pass 3), then 1, 3 (pass 4).
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int p = 0; p < 4; ++p)
    for (int y = kStart[p]; y < height; y += kStep[p]) order.push_back(y);
  return order;
}

// One frame as the file holds it: 8-bit indices at its own size, its place on the screen and
// its graphic control extension.
struct RawFrame {
  Bitmap indices;  // Pf8 with the frame's colour table
  int left = 0, top = 0;
  GifDisposal disposal = GifDisposal::None;
  int transparent = -1;  // the transparent index, -1 for none
  int delay = 0;         // hundredths of a second
};

// Draws the frames one after another on a transparent screen and keeps the screen after each.
std::vector<Bitmap> composite(std::vector<RawFrame>& raw, int width, int height) {
  std::vector<Bitmap> out;
  out.reserve(raw.size());
  // An all-zero Pf32 screen is transparent black, so pixels no frame paints keep alpha 0.
  Bitmap screen(width, height, PixelFormat::Pf32);
  screen.fillBytes(0);
  Bitmap saved;
  for (RawFrame& f : raw) {
    const Bitmap& src = f.indices;
    const int x0 = std::max(0, f.left), y0 = std::max(0, f.top);
    // The frame rectangle is clipped to the screen; the 64-bit sum keeps left plus width from
    // overflowing int.
    const int x1 = int(std::min<std::int64_t>(width, std::int64_t(f.left) + src.width()));
    const int y1 = int(std::min<std::int64_t>(height, std::int64_t(f.top) + src.height()));
    // The screen is saved before drawing, so the restore after this frame's output undoes exactly
    // this frame.
    if (f.disposal == GifDisposal::Previous) saved = screen;
    const std::vector<PaletteEntry>& pal = src.palette();
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* s = src.scanLine(y - f.top);
      std::uint8_t* d = screen.scanLine(y) + std::size_t(x0) * 4;
      for (int x = x0; x < x1; ++x, d += 4) {
        const int index = s[x - f.left];
        // The transparent index leaves the pixel below. -1 never matches, because indices are
        // 0..255.
        if (index == f.transparent) continue;
        const PaletteEntry& e = pal[std::size_t(index)];
        // Pf32 pixels are stored as B, G, R, A.
        d[0] = e.b;
        d[1] = e.g;
        d[2] = e.r;
        d[3] = 255;
      }
    }
    // The copy is taken before disposal, so frame K shows frame K drawn; its disposal only changes
    // what frame K+1 starts from.
    out.push_back(screen);
    // Each frame's indices are freed as soon as they are painted, which keeps peak memory down.
    f.indices = Bitmap();  // the indices are done with
    // x1 > x0 guards against a negative memset length for a frame lying wholly off the screen.
    if (f.disposal == GifDisposal::Background && x1 > x0) {
      for (int y = y0; y < y1; ++y)
        std::memset(screen.scanLine(y) + std::size_t(x0) * 4, 0, std::size_t(x1 - x0) * 4);
    } else if (f.disposal == GifDisposal::Previous) {
      screen = std::move(saved);
      saved = Bitmap();
    }
  }
  return out;
}

}  // namespace

GifResult decodeGif(std::span<const std::uint8_t> bytes, const GifLimits& limits) {
  GifResult result;
  // A failed result carries no partial image.
  auto fail = [&result](GifError e) {
    result.error = e;
    result.image = GifImage{};
    return result;
  };
  if (bytes.size() < 3 || std::memcmp(bytes.data(), "GIF", 3) != 0) return fail(GifError::NotGif);

  MemorySource src{bytes, 0};
  // A giflib failure with every byte read means the file ends too early.
  auto broken = [&src, &bytes] {
    return src.pos >= bytes.size() ? GifError::Truncated : GifError::Corrupt;
  };
  int openErr = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, readFromMemory, &openErr));
  // An out-of-memory error from DGifOpen is reported as such; any other open failure is Truncated
  // or Corrupt, depending on how far reading got.
  if (!gif) return fail(openErr == D_GIF_ERR_NOT_ENOUGH_MEM ? GifError::OutOfMemory : broken());

  const std::int64_t sw = gif->SWidth, sh = gif->SHeight;
  // A screen width or height of 0 passes here and is replaced later by the frames' extent.
  if (sw < 0 || sh < 0 || sw * sh > limits.maxFramePixels) return fail(GifError::TooLarge);

  std::int64_t totalPixels = 0;
  std::vector<std::uint8_t> line;
  std::vector<RawFrame> raw;
  // The graphic control extension read since the last frame; it belongs to the next one.
  GifDisposal disposal = GifDisposal::None;
  int transparent = -1;
  int delay = 0;
  // Farthest right and bottom frame edges, offsets included; they are used only when the screen is
  // given as 0.
  std::int64_t extentW = 0, extentH = 0;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      // A file that ends after complete frames without its trailer is still usable.
      if (!raw.empty()) break;
      return fail(broken());
    }
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return fail(broken());
      // The GCE data is ext[0] = block length, ext[1] = packed flags (disposal in bits 2 to 4,
      // transparency flag in bit 0), ext[2..3] = little-endian delay, ext[4] = transparent index.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        const int method = (ext[1] >> 2) & 7;
        disposal = method == 2   ? GifDisposal::Background
                   : method == 3 ? GifDisposal::Previous
                                 : GifDisposal::None;
        transparent = (ext[1] & 1) ? int(ext[4]) : -1;
        // For example, bytes 0x2C, 0x01 give 300 hundredths, that is 3 seconds.
        delay = int(ext[2]) | (int(ext[3]) << 8);
      }
      // All sub-blocks must be consumed before giflib can read the next record.
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return fail(broken());
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return fail(GifError::Corrupt);

    // giflib keeps every descriptor it reads; the frame cap bounds that list too.
    if (int(raw.size()) >= limits.maxFrames) return fail(GifError::TooManyFrames);
    // The count includes this frame (+1), since every output frame is screen-sized. With a 0-sized
    // screen this passes, and the check after the loop covers it.
    if (sw * sh * (std::int64_t(raw.size()) + 1) > limits.maxStripPixels)
      return fail(GifError::TooLarge);
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail(broken());

    const GifImageDesc& desc = gif->Image;
    const std::int64_t fw = desc.Width, fh = desc.Height;
    if (fw <= 0 || fh <= 0) return fail(GifError::Corrupt);
    if (fw * fh > limits.maxFramePixels || fw > kMaxBitmapSide || fh > kMaxBitmapSide)
      return fail(GifError::TooLarge);
    const std::int64_t bytesLeft = std::int64_t(bytes.size() - src.pos);
    // A frame cannot decode to more pixels than the remaining bytes allow. For example, 100 bytes
    // left and a limit of 8192 allow at most 101 * 8192 = 827392 pixels; the +1 keeps a frame at
    // the very end from having a limit of 0.
    if (fw * fh > (bytesLeft + 1) * limits.maxPixelsPerFileByte) return fail(GifError::TooLarge);
    totalPixels += fw * fh;
    if (totalPixels > limits.maxTotalPixels) return fail(GifError::TooLarge);

    Bitmap frame;
    // Allocation failure surfaces as a thrown exception and becomes OutOfMemory.
    try {
      frame = Bitmap(int(fw), int(fh), PixelFormat::Pf8);
      line.resize(std::size_t(fw));
    } catch (const std::exception&) {
      return fail(GifError::OutOfMemory);
    }
    // The frame's local colour table takes precedence over the global one.
    frame.setPalette(paletteOf(desc.ColorMap ? desc.ColorMap : gif->SColorMap));
    // Lines arrive in interlace order and are stored at their real rows.
    for (int y : rowOrder(int(fh), desc.Interlace)) {
      if (DGifGetLine(gif.get(), line.data(), int(fw)) == GIF_ERROR) return fail(broken());
      std::memcpy(frame.scanLine(y), line.data(), line.size());
    }
    RawFrame f;
    f.indices = std::move(frame);
    f.left = desc.Left;
    f.top = desc.Top;
    f.disposal = disposal;
    f.transparent = transparent;
    f.delay = delay;
    extentW = std::max(extentW, std::int64_t(desc.Left) + fw);
    extentH = std::max(extentH, std::int64_t(desc.Top) + fh);
    raw.push_back(std::move(f));
    // A graphic control extension applies to one frame only.
    disposal = GifDisposal::None;
    transparent = -1;
    delay = 0;
  }
  if (raw.empty()) return fail(GifError::NoFrames);

  // A screen given as 0 wide or high takes the extent of the frames.
  std::int64_t w = sw, h = sh;
  if (w == 0 || h == 0) {
    w = extentW;
    h = extentH;
  }
  // The same checks as before, now on the settled screen size, which may come from the frame
  // extent.
  if (w > kMaxBitmapSide || h > kMaxBitmapSide || w * h > limits.maxFramePixels ||
      w * h * std::int64_t(raw.size()) > limits.maxStripPixels)
    return fail(GifError::TooLarge);
  result.image.width = int(w);
  result.image.height = int(h);
  try {
    // delays[K] belongs to frames[K].
    for (const RawFrame& f : raw) result.image.delays.push_back(f.delay);
    result.image.frames = composite(raw, int(w), int(h));
  } catch (const std::exception&) {
    return fail(GifError::OutOfMemory);
  }
  return result;
}

// Read failure gives CannotOpen without touching giflib.
GifResult decodeGifFile(const std::string& path, const GifLimits& limits) {
  auto bytes = readWholeFile(path);
  if (!bytes) {
    GifResult r;
    r.error = GifError::CannotOpen;
    return r;
  }
  return decodeGif(*bytes, limits);
}

const char* gifErrorText(GifError e) {
  switch (e) {
    case GifError::None: return "no error";
    case GifError::CannotOpen: return "cannot open the file";
    case GifError::NotGif: return "not a GIF file";
    case GifError::Corrupt: return "corrupt GIF data";
    case GifError::TooLarge: return "picture too large";
    case GifError::TooManyFrames: return "too many frames";
    case GifError::NoFrames: return "the GIF holds no frames";
    case GifError::OutOfMemory: return "out of memory";
    case GifError::Truncated: return "the GIF data is cut short";
  }
  // Reached only for values outside the enumerators.
  return "unknown error";
}

}  // namespace quorlen
