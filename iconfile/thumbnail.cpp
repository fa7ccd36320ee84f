/*
 * Builds a thumbnail from a file's raw bytes. MakeThumbnail sniffs whether the bytes are an
 * animated cursor, an icon or cursor file, or a module, and each path gathers spans of image
 * blocks inside the same buffer. fromBlocks measures each block from its own header and ranks the
 * blocks for the requested size. It decodes them in that order until one gives a non-empty icon,
 * then renders, sizes and scales that icon. The blocks are spans into the caller's bytes, so the
 * buffer must stay alive while they are used.
 */
#include "iconfile/thumbnail.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "iconfile/icon_groups.h"
#include "iconfile/splitter.h"
#include "platform/area_fit.h"
#include "platform/byte_reader.h"
#include "platform/color.h"
#include "platform/draw.h"
#include "platform/icon_loader.h"

namespace quorlen {
namespace {

// Size of the smallest bitmap info header accepted; the header's own first field must also be at
// least this.
constexpr std::uint64_t kBitmapHeaderBytes = 40;
// Icon groups looked at for one with an image in the module.
constexpr std::size_t kMaxGroupsTried = 16;

// The thumbnail of the image blocks offered, tried best first.
ThumbnailResult fromBlocks(const std::vector<std::span<const std::uint8_t>>& blocks, int size) {
  ThumbnailResult result;
  // An empty list is NoIcon rather than Unreadable, because there was nothing to try.
  if (blocks.empty()) {
    result.error = ThumbnailError::NoIcon;
    return result;
  }
  std::vector<ImageMeasure> measures;
  measures.reserve(blocks.size());
  for (const auto& block : blocks) measures.push_back(MeasureIconImage(block));
  // Blocks measured with width or height 0 are left out of the order, so a list holding only such
  // blocks ends as Unreadable without any decode.
  const std::vector<std::size_t> order = RankImagesForSize(measures, size);
  // At most kMaxThumbnailDecodeAttempts (8) ranked blocks are decoded; a ninth candidate is never
  // tried, even if it would decode.
  for (std::size_t k = 0; k < order.size() && k < kMaxThumbnailDecodeAttempts; ++k) {
    const std::optional<Icon> icon = decodeIconImage(blocks[order[k]]);
    // A block that fails to decode, or gives an empty icon, passes the turn to the next best one.
    if (!icon || icon->empty()) continue;
    const Bitmap picture = IconPicture(*icon);
    // The picture's own size decides the target, so a decoded size that differs from the measured
    // one is still fitted correctly.
    const ThumbnailSize t = ThumbnailSizeFor(picture.width(), picture.height(), size);
    result.picture = ScaleThumbnail(picture, t.width, t.height);
    return result;
  }
  result.error = ThumbnailError::Unreadable;
  return result;
}

std::vector<std::span<const std::uint8_t>> iconFileBlocks(std::span<const std::uint8_t> bytes) {
  std::vector<std::span<const std::uint8_t>> blocks;
  // Each directory entry becomes a span at its offset and size within the same buffer.
  for (const IconImageRef& ref : ScanIconDirectory(bytes))
    blocks.push_back(bytes.subspan(ref.offset, ref.size));
  return blocks;
}

ThumbnailResult moduleThumbnail(std::span<const std::uint8_t> bytes, int size) {
  ThumbnailResult result;
  std::vector<std::span<const std::uint8_t>> blocks;
  const ModuleIconGroups groups(bytes);
  // The first group that names an image the module holds.
  for (std::size_t i = 0; i < groups.count() && i < kMaxGroupsTried && blocks.empty(); ++i) {
    const std::optional<IconGroup> group = groups.group(i);
    if (!group) continue;
    for (const IconGroupEntry& e : group->entries)
      if (e.image) blocks.push_back(bytes.subspan(e.image->offset, e.image->size));
  }
  // Only a module with no groups at all falls back to its loose icon images. When groups exist but
  // none yields a block, blocks stays empty and fromBlocks reports NoIcon.
  if (groups.count() == 0) {
    // No groups: every icon image of the module is offered.
    for (const ModuleResource& image :
         FindModuleResources(bytes, kIconImageResourceType, kMaxExecutableIcons)) {
      // A resource starting past the end is skipped, and one running past it is cut at the end.
      // Example: with 100 bytes, offset 90 and size 30 give a 10-byte block.
      if (image.offset > bytes.size()) continue;
      blocks.push_back(bytes.subspan(
          image.offset, std::min<std::uint64_t>(image.size, bytes.size() - image.offset)));
    }
    if (blocks.empty()) {
      IconResourceScanner scan;
      // With no image found, the scanner decides the error: bytes without a recognised signature
      // are NotRecognised, while any other outcome goes on to fromBlocks, which reports NoIcon for
      // the empty list.
      if (scan.ScanIconResources(bytes) == ScanStatus::NoSignature) {
        result.error = ThumbnailError::NotRecognised;
        return result;
      }
    }
  }
  return fromBlocks(blocks, size);
}

ThumbnailResult aniThumbnail(std::span<const std::uint8_t> bytes, int size) {
  ThumbnailResult result;
  const AniReadResult read = ReadAniFile(bytes);
  if (!read.ani) {
    result.error = ThumbnailError::BadAnimation;
    // A refused animation keeps the reader's own reason in aniError.
    result.aniError = read.error;
    return result;
  }
  const AniFile& ani = *read.ani;
  if (ani.steps.empty()) {
    result.error = ThumbnailError::NoIcon;
    return result;
  }
  // Only the frame the first step names is used, as the still picture for the whole animation.
  const std::span<const std::uint8_t> frame =
      AniFrameBytes(bytes, ani.frames[ani.steps.front().frame]);
  // A frame that is not an icon or cursor file counts as having no icon.
  if (!HasIconFileHeader(frame)) {
    result.error = ThumbnailError::NoIcon;
    return result;
  }
  return fromBlocks(iconFileBlocks(frame), size);
}

}  // namespace

ThumbnailSource SniffThumbnailSource(std::span<const std::uint8_t> bytes) {
  // The animated-cursor test comes first. Bytes that match neither test are handled as a module,
  // so unknown data ends in moduleThumbnail.
  if (IsAniFile(bytes)) return ThumbnailSource::AnimatedCursor;
  if (HasIconFileHeader(bytes)) return ThumbnailSource::IconFile;
  return ThumbnailSource::Module;
}

ImageMeasure MeasureIconImage(std::span<const std::uint8_t> block) {
  ImageMeasure m;
  // An over-large PNG still returns at once, with width and height 0, so it is never parsed as a
  // bitmap and ranking drops it.
  if (auto png = ReadPngBlockInfo(block)) {
    if (png->width <= std::uint32_t(kMaxBitmapSide) &&
        png->height <= std::uint32_t(kMaxBitmapSide)) {
      m.width = int(png->width);
      m.height = int(png->height);
      m.depth = std::min<int>(png->bitCount, 32);
    }
    return m;
  }
  ByteReader r(block);
  if (!r.has(0, kBitmapHeaderBytes) || *r.u32(0) < kBitmapHeaderBytes) return m;
  // The stored height counts colour and mask rows, so it is halved: a 32 x 64 header measures 32 x
  // 32. A negative stored height stays negative after halving and is rejected below.
  const std::int32_t width = *r.i32(4), height = *r.i32(8) / 2;
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return m;
  m.width = width;
  m.height = height;
  // The bit count field of the bitmap header.
  m.depth = *r.u16(14);
  return m;
}

std::vector<std::size_t> RankImagesForSize(std::span<const ImageMeasure> images, int size) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < images.size(); ++i)
    if (images[i].width > 0 && images[i].height > 0) order.push_back(i);
  auto side = [&](std::size_t i) { return std::max(images[i].width, images[i].height); };
  auto area = [&](std::size_t i) { return std::int64_t(images[i].width) * images[i].height; };
  // A stable sort keeps directory order among images that compare equal.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // An image is big when its larger side reaches size. Big images come first, smallest first,
    // then the rest, largest first. Example at size 48 with sides 32, 48, 64 and 256: the order is
    // 48, 64, 256, 32.
    const bool bigA = side(a) >= size, bigB = side(b) >= size;
    if (bigA != bigB) return bigA;
    if (side(a) != side(b)) return bigA ? side(a) < side(b) : side(a) > side(b);
    if (area(a) != area(b)) return area(a) > area(b);
    return images[a].depth > images[b].depth;
  });
  return order;
}

ThumbnailSize ThumbnailSizeFor(int w, int h, int size) {
  const int side = std::max(w, h);
  if (side > size) {
    // Rounded to nearest in integers: (v * size + side / 2) / side.
    auto scaled = [&](int v) {
      // Example: 256 x 128 at size 48 gives (256*48+128)/256 = 48 and (128*48+128)/256 = 24, so
      // the thumbnail is 48 x 24. A thin side never drops below 1.
      return std::max(1, int((std::int64_t(v) * size + side / 2) / side));
    };
    return {scaled(w), scaled(h)};
  }
  // An image at most half the size is doubled: 16 x 16 at size 32 becomes 32 x 32. A 20 x 20 image
  // at size 32 stays as it is, because 40 would not fit.
  if (2 * std::int64_t(side) <= size) return {2 * w, 2 * h};
  return {w, h};
}

Bitmap IconPicture(const Icon& icon) {
  if (icon.empty()) return {};
  const int w = icon.width(), h = icon.height();
  Bitmap out(w, h, PixelFormat::Pf32);
  if (icon.alphaBlended()) {
    // Fully transparent pixels become transparent black, whatever colour they carry.
    const Bitmap& colour = icon.colour();
    for (int y = 0; y < h; ++y) {
      // Each row copies w*4 bytes, so the colour image is read as 4 bytes per pixel.
      std::memcpy(out.scanLine(y), colour.scanLine(y), std::size_t(w) * 4);
      std::uint8_t* p = out.scanLine(y);
      for (int x = 0; x < w; ++x, p += 4)
        if (p[3] == 0) p[0] = p[1] = p[2] = 0;
    }
    return out;
  }
  // Drawn over black and over white: where both backgrounds stay as they were, the icon is
  // transparent; elsewhere it shows what it draws over white.
  Bitmap black(w, h, PixelFormat::Pf24), white(w, h, PixelFormat::Pf24);
  fillRect(black, Rect{0, 0, w, h}, rgb(0, 0, 0));
  fillRect(white, Rect{0, 0, w, h}, rgb(255, 255, 255));
  // The same icon is drawn on both backgrounds, so each pixel can be compared over black and over
  // white.
  drawIcon(black, icon, 0, 0, w, h);
  drawIcon(white, icon, 0, 0, w, h);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* b = black.scanLine(y);
    const std::uint8_t* wh = white.scanLine(y);
    std::uint8_t* o = out.scanLine(y);
    for (int x = 0; x < w; ++x, b += 3, wh += 3, o += 4) {
      // A pixel is clear only if black stays black and white stays white. A masked-out black pixel
      // does both. An inverted pixel turns black to white and white to black, so it is stored as
      // opaque black.
      const bool clear =
          b[0] == 0 && b[1] == 0 && b[2] == 0 && wh[0] == 255 && wh[1] == 255 && wh[2] == 255;
      if (clear) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      o[0] = wh[0];
      o[1] = wh[1];
      o[2] = wh[2];
      o[3] = 255;
    }
  }
  return out;
}

Bitmap ScaleThumbnail(const Bitmap& picture32, int w, int h) {
  const int sw = picture32.width(), sh = picture32.height();
  if (w == sw && h == sh) return picture32;
  // If either side shrinks, the whole picture goes through the area average, even when the other
  // side grows.
  if (w < sw || h < sh) return resampleArea(picture32, w, h);
  Bitmap out(w, h, PixelFormat::Pf32);
  for (int y = 0; y < h; ++y) {
    // Nearest source row and column by integer division. Example: doubling 16 to 32 maps x 0 and 1
    // to 0, and x 31 to 15.
    const std::uint8_t* row = picture32.scanLine(int(std::int64_t(y) * sh / h));
    std::uint8_t* o = out.scanLine(y);
    for (int x = 0; x < w; ++x)
      std::memcpy(o + std::size_t(x) * 4, row + std::size_t(std::int64_t(x) * sw / w) * 4, 4);
  }
  return out;
}

ThumbnailResult MakeThumbnail(std::span<const std::uint8_t> bytes, int size) {
  // The sniffed kind chooses how blocks are gathered; a module falls through to moduleThumbnail
  // below.
  switch (SniffThumbnailSource(bytes)) {
    case ThumbnailSource::AnimatedCursor: return aniThumbnail(bytes, size);
    case ThumbnailSource::IconFile: return fromBlocks(iconFileBlocks(bytes), size);
    case ThumbnailSource::Module: break;
  }
  return moduleThumbnail(bytes, size);
}

}  // namespace quorlen
