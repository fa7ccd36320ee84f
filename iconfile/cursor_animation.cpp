/*
 * Converts cursors between three forms through the in-memory CursorAnimation of frames with copied
 * image blocks plus steps. Single icon/cursor files and scanned .ani files are copied into it. X
 * cursor files map to and from it by grouping images by nominal size. AniFromCursor turns it back
 * into writer input by re-serializing each frame as an icon or cursor file. Timing crosses between
 * jiffies (1/60 s) in steps and milliseconds in X cursor delays.
 */
#include "iconfile/cursor_animation.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "iconfile/cursor_file.h"
#include "iconfile/dib_block.h"
#include "iconfile/icon_export.h"
#include "iconfile/splitter.h"
#include "platform/byte_reader.h"
#include "platform/icon_loader.h"

namespace quorlen {
namespace {

std::vector<std::uint8_t> copyOf(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

// An opaque or clear 32-bit cursor of an X cursor image: the block and its entry.
CursorImage cursorImageOf(const XcursorImage& x) {
  const Icon icon = IconFromXcursorImage(x);
  // The hot spot is clamped to the last column and row of the image.
  const Point spot{int(std::min(x.xhot, x.width - 1)), int(std::min(x.yhot, x.height - 1))};
  return {cursorEntry(icon.width(), icon.height(), 0, spot), IconImageBlock(icon, 32)};
}

std::uint32_t nominalOf(const Icon& icon) {
  return std::uint32_t(std::max(icon.width(), icon.height()));
}

}  // namespace

std::uint32_t JiffiesToMilliseconds(std::uint32_t jiffies) {
  // Rounds to the nearest millisecond, e.g. 7 jiffies gives (7000 + 30) / 60 = 117 ms, and
  // saturates at the 32-bit maximum.
  return std::uint32_t(
      std::min<std::uint64_t>((std::uint64_t(jiffies) * 1000 + 30) / 60, 0xFFFFFFFFu));
}

std::uint32_t MillisecondsToJiffies(std::uint32_t ms) {
  if (ms == 0) return 0;
  // A nonzero time never becomes 0 jiffies: 5 ms gives (300 + 500) / 1000 = 0, which is raised to
  // 1. Only 0 ms stays 0.
  return std::uint32_t(std::max<std::uint64_t>(1, (std::uint64_t(ms) * 60 + 500) / 1000));
}

CursorAnimation CursorFromIconFile(std::span<const std::uint8_t> file) {
  CursorAnimation c;
  CursorFrame frame;
  frame.cursor = IsCursorFileBytes(file);
  const ByteReader r(file);
  // Entries that share one block are taken only while the copies stay within the file's size
  // (a real file holds each image once).
  std::uint64_t taken = 0;
  for (const IconImageRef& ref : ScanIconDirectory(file)) {
    if (ref.size == 0) continue;
    taken += ref.size;
    // Unlike ReadAniCursor, which fails, this keeps the images taken so far and drops the rest.
    if (taken > file.size()) break;
    frame.images.push_back({entryFieldsOf(*r.slice(ref.entryOffset, kIconEntryBytes)),
                            copyOf(*r.slice(ref.offset, ref.size))});
  }
  // A file with no usable image yields no frames and no steps; otherwise there is one step showing
  // frame 0 at rate 0.
  if (frame.images.empty()) return c;
  c.frames.push_back(std::move(frame));
  c.steps.push_back({0, 0});
  return c;
}

CursorAnimation CursorFromAni(std::span<const std::uint8_t> bytes, const AniCursor& ani) {
  CursorAnimation c;
  const ByteReader r(bytes);
  for (const AniCursorFrame& f : ani.frames) {
    CursorFrame frame;
    frame.cursor = f.cursor;
    for (const AniFrameImage& image : f.images)
      frame.images.push_back({image.entry, copyOf(*r.slice(image.offset, image.size))});
    c.frames.push_back(std::move(frame));
  }
  c.steps = ani.ani.steps;
  c.title = ani.ani.title;
  c.artist = ani.ani.artist;
  return c;
}

CursorAnimation CursorFromXcursor(const XcursorFile& x) {
  // The images of each nominal size, in table order, sizes in the order they first appear.
  std::vector<std::uint32_t> sizes;
  std::vector<std::vector<const XcursorImage*>> bySize;
  for (const XcursorImage& image : x.images) {
    auto at = std::find(sizes.begin(), sizes.end(), image.nominalSize);
    if (at == sizes.end()) {
      sizes.push_back(image.nominalSize);
      bySize.emplace_back();
      at = sizes.end() - 1;
    }
    bySize[std::size_t(at - sizes.begin())].push_back(&image);
  }
  // Each size gives one image per frame, and a size with fewer images repeats its last one.
  // Example: size 32 with 3 images and size 48 with 1 give 3 frames, each holding its own 32 image
  // and the same 48 image.
  std::size_t frames = 0;
  for (const auto& s : bySize) frames = std::max(frames, s.size());
  CursorAnimation c;
  for (std::size_t k = 0; k < frames; ++k) {
    CursorFrame frame;
    for (const auto& s : bySize)
      frame.images.push_back(cursorImageOf(*s[std::min(k, s.size() - 1)]));
    c.frames.push_back(std::move(frame));
    // Timing follows the first-seen size's images only; a single frame gets rate 0.
    const std::uint32_t rate =
        frames > 1 ? MillisecondsToJiffies(bySize[0][std::min(k, bySize[0].size() - 1)]->delay) : 0;
    c.steps.push_back({std::uint32_t(k), rate});
  }
  return c;
}

Icon IconFromXcursorImage(const XcursorImage& image) {
  const int w = int(image.width), h = int(image.height);
  Bitmap colour(w, h, PixelFormat::Pf32);
  Bitmap mask(w, h, PixelFormat::Pf8);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* c = colour.scanLine(y);
    std::uint8_t* m = mask.scanLine(y);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t px = image.pixels[std::size_t(y) * image.width + std::size_t(x)];
      const unsigned a = px >> 24;
      std::uint8_t* o = c + 4 * x;
      // Fully clear pixels become zero colour and are set in the mask (255); every other pixel is
      // marked 0 in the mask.
      if (a == 0) {
        o[0] = o[1] = o[2] = o[3] = 0;
        m[x] = 255;
        continue;
      }
      // Back from premultiplied, rounded to the nearest; exact for opaque pixels.
      for (int k = 0; k < 3; ++k) {
        // k 0 is the lowest byte, which goes to the bitmap's first byte. Example: v 64 at alpha
        // 128 gives (16320 + 64) / 128 = 128.
        const unsigned v = (px >> (8 * k)) & 0xFF;
        o[k] = std::uint8_t(std::min(255u, (v * 255 + a / 2) / a));
      }
      o[3] = std::uint8_t(a);
      m[x] = 0;
    }
  }
  return Icon::create(colour, mask).value_or(Icon());
}

XcursorImage XcursorImageFromIcon(const Icon& icon, Point hotspot, std::uint32_t delayMs) {
  XcursorImage x;
  x.width = std::uint32_t(icon.width());
  x.height = std::uint32_t(icon.height());
  x.nominalSize = nominalOf(icon);
  x.xhot = std::uint32_t(std::clamp(hotspot.x, 0, std::max(icon.width() - 1, 0)));
  x.yhot = std::uint32_t(std::clamp(hotspot.y, 0, std::max(icon.height() - 1, 0)));
  x.delay = delayMs;
  // A colour image whose alpha is 0 everywhere shows by its mask alone.
  const Bitmap rgba = IconRgba(icon, icon.alphaBlended() ? 32 : 24);
  x.pixels.resize(std::size_t(x.width) * x.height);
  for (int y = 0; y < rgba.height(); ++y) {
    const std::uint8_t* p = rgba.scanLine(y);
    for (int k = 0; k < rgba.width(); ++k) {
      const std::uint8_t* q = p + 4 * k;
      const unsigned a = q[3];
      // Premultiplies, rounding to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      auto pre = [a](unsigned v) { return (v * a + 127) / 255; };
      x.pixels[std::size_t(y) * x.width + std::size_t(k)] =
          (a << 24) | (pre(q[2]) << 16) | (pre(q[1]) << 8) | pre(q[0]);
    }
  }
  return x;
}

std::vector<std::uint8_t> CursorFrameFileBytes(const CursorFrame& frame) {
  IconFileBuilder file(frame.cursor ? IconFileType::Cursor : IconFileType::Icon);
  for (const CursorImage& image : frame.images) file.add(image.entry, image.block);
  return file.bytes();
}

bool XcursorFromCursor(const CursorAnimation& cursor, XcursorFile& out, std::size_t& badFrame) {
  struct Decoded {
    Icon icon;
    Point hotspot;
  };
  std::vector<std::vector<Decoded>> frames;
  std::set<std::uint32_t> sizes;
  for (std::size_t k = 0; k < cursor.frames.size(); ++k) {
    std::vector<Decoded> images;
    for (const CursorImage& image : cursor.frames[k].images) {
      std::optional<Icon> icon = decodeIconImage(image.block);
      if (!icon || icon->empty()) {
        // Stops at the first image that does not decode and reports its frame; `out` is not
        // touched before this point.
        badFrame = k;
        return false;
      }
      const Point spot = cursor.frames[k].cursor ? HotspotOf(image.entry) : Point{};
      sizes.insert(nominalOf(*icon));
      images.push_back({std::move(*icon), spot});
    }
    frames.push_back(std::move(images));
  }
  out = XcursorFile();
  // With one step or none, every image gets delay 0.
  const bool still = cursor.steps.size() <= 1;
  // Sizes come out in ascending order from the set. Each size carries one image per valid step, so
  // every size shows the whole animation.
  for (std::uint32_t size : sizes) {
    for (const AniStep& step : cursor.steps) {
      if (step.frame >= frames.size()) continue;
      // The frame's image of this size, or the one nearest to it (an X cursor shows every
      // step at every size), labelled with this size.
      const Decoded* best = nullptr;
      auto distance = [size](const Decoded& d) {
        const std::int64_t n = nominalOf(d.icon);
        // Twice the gap, minus 1 when the image is larger, so a larger image wins a tie. For size
        // 32, images of 24 and 40 score 16 and 15, and 40 is chosen.
        return 2 * std::abs(n - std::int64_t(size)) - (n > std::int64_t(size) ? 1 : 0);
      };
      for (const Decoded& d : frames[step.frame])
        if (!best || distance(d) < distance(*best)) best = &d;
      if (!best) continue;
      XcursorImage image = XcursorImageFromIcon(best->icon, best->hotspot,
                                                still ? 0 : JiffiesToMilliseconds(step.rate));
      image.nominalSize = size;
      out.images.push_back(std::move(image));
    }
  }
  return true;
}

AniContent AniFromCursor(const CursorAnimation& cursor) {
  AniContent a;
  for (const CursorFrame& f : cursor.frames) a.frames.push_back(CursorFrameFileBytes(f));
  // displayRate stays 0, so the writer takes the first step's rate and writes a "rate" chunk only
  // when rates differ.
  a.steps = cursor.steps;
  a.title = cursor.title;
  a.artist = cursor.artist;
  return a;
}

}  // namespace quorlen
