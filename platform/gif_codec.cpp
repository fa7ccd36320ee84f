#include "platform/gif_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "platform/file_io.h"

namespace quorlen {

namespace {

struct MemorySource {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* buf, int len) {
  auto* src = static_cast<MemorySource*>(gif->UserData);
  if (len <= 0) return 0;
  std::size_t n = std::min<std::size_t>(std::size_t(len), src->bytes.size() - src->pos);
  if (n) std::memcpy(buf, src->bytes.data() + src->pos, n);
  src->pos += n;
  return int(n);
}

struct GifCloser {
  void operator()(GifFileType* g) const {
    int err = 0;
    DGifCloseFile(g, &err);
  }
};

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
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int p = 0; p < 4; ++p)
    for (int y = kStart[p]; y < height; y += kStep[p]) order.push_back(y);
  return order;
}

}  // namespace

GifResult decodeGif(std::span<const std::uint8_t> bytes, const GifLimits& limits) {
  GifResult result;
  auto fail = [&result](GifError e) {
    result.error = e;
    result.image = GifImage{};
    return result;
  };
  if (bytes.size() < 6 || std::memcmp(bytes.data(), "GIF", 3) != 0) return fail(GifError::NotGif);

  MemorySource src{bytes, 0};
  int openErr = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, readFromMemory, &openErr));
  if (!gif) return fail(openErr == D_GIF_ERR_NOT_ENOUGH_MEM ? GifError::OutOfMemory
                                                            : GifError::Corrupt);

  const std::int64_t sw = gif->SWidth, sh = gif->SHeight;
  if (sw < 0 || sh < 0 || sw * sh > limits.maxFramePixels) return fail(GifError::TooLarge);
  result.image.width = int(sw);
  result.image.height = int(sh);

  std::int64_t totalPixels = 0;
  std::vector<std::uint8_t> line;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      // A file that ends after complete frames without its trailer is still usable.
      if (!result.image.frames.empty()) break;
      return fail(GifError::Corrupt);
    }
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return fail(GifError::Corrupt);
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return fail(GifError::Corrupt);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return fail(GifError::Corrupt);

    // giflib keeps every descriptor it reads; the frame cap bounds that list too.
    if (int(result.image.frames.size()) >= limits.maxFrames) return fail(GifError::TooManyFrames);
    if (sw * sh * (std::int64_t(result.image.frames.size()) + 1) > limits.maxStripPixels)
      return fail(GifError::TooLarge);
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail(GifError::Corrupt);

    const GifImageDesc& desc = gif->Image;
    const std::int64_t fw = desc.Width, fh = desc.Height;
    if (fw <= 0 || fh <= 0) return fail(GifError::Corrupt);
    if (fw * fh > limits.maxFramePixels || fw > kMaxBitmapSide || fh > kMaxBitmapSide)
      return fail(GifError::TooLarge);
    const std::int64_t bytesLeft = std::int64_t(bytes.size() - src.pos);
    if (fw * fh > (bytesLeft + 1) * limits.maxPixelsPerFileByte) return fail(GifError::TooLarge);
    totalPixels += fw * fh;
    if (totalPixels > limits.maxTotalPixels) return fail(GifError::TooLarge);

    Bitmap frame;
    try {
      frame = Bitmap(int(fw), int(fh), PixelFormat::Pf8);
      line.resize(std::size_t(fw));
    } catch (const std::exception&) {
      return fail(GifError::OutOfMemory);
    }
    frame.setPalette(paletteOf(desc.ColorMap ? desc.ColorMap : gif->SColorMap));
    for (int y : rowOrder(int(fh), desc.Interlace)) {
      if (DGifGetLine(gif.get(), line.data(), int(fw)) == GIF_ERROR)
        return fail(GifError::Corrupt);
      std::memcpy(frame.scanLine(y), line.data(), line.size());
    }
    result.image.frames.push_back(std::move(frame));
  }
  if (result.image.frames.empty()) return fail(GifError::NoFrames);
  return result;
}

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
  }
  return "unknown error";
}

}  // namespace quorlen
