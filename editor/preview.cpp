#include "editor/preview.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/draw.h"
#include "platform/icon.h"
#include "platform/palette.h"
#include "platform/pixel_format.h"

namespace quorlen {

namespace {

// One run of view columns showing the same icon pixel.
struct Span {
  int x0, x1;
  enum Kind : std::uint8_t { Replace = 0, Xor = 1, Blend = 2 } kind;
  std::uint8_t c[3];
  std::uint8_t a;
};

// One icon pixel drawn onto target pixel `t` by the icon drawing rule: blended by the colour
// image's alpha (255 for a 24-bit image), or through the mask (255 = AND bit set). Returns
// non-zero when the pixel was not a plain replacement by the colour.
template <int CB>
inline unsigned DrawIconPixel(std::uint8_t* t, const std::uint8_t* c, std::uint8_t m, bool blend) {
  if (blend) {
    const unsigned a = CB == 4 ? c[3] : 255u;
    drawBlendedPixel(t, c, a);
    return unsigned(a != 255);
  }
  const unsigned masked = unsigned(m == 255);
  drawMaskedPixel(t, c, std::uint8_t(0u - masked));
  return masked;
}

// One icon row drawn 1:1 onto n target pixels, with the byte steps known at compile time.
// Returns non-zero when a pixel was not a plain replacement.
template <int CB, int TB>
unsigned DrawRowOneToOne(std::uint8_t* t, const std::uint8_t* c, const std::uint8_t* m, int n,
                         bool blend) {
  unsigned notReplace = 0;
  for (int i = 0; i < n; ++i, t += TB, c += CB) notReplace |= DrawIconPixel<CB>(t, c, m[i], blend);
  return notReplace;
}

// The icon drawing rule on a 24/32-bit target for a 24/32-bit colour image and an 8-bit mask: the
// same pixels the platform's icon drawing gives (a 32-bit target keeps its alpha bytes). Each icon
// row is turned once into runs of view columns (one per icon pixel); an opaque run is a plain fill,
// a transparent black run leaves the tile, and a view row that only shows opaque runs is a copy of
// the row above it when both show the same icon row.
void DrawIconRuns(Bitmap& vp, const Bitmap& colour, const Bitmap& mask, int x, int y, int w,
                  int h) {
  const std::size_t tb = std::size_t(vp.bits() / 8);
  const int iw = colour.width(), ih = colour.height();
  const Rect r{std::max(x, 0), std::max(y, 0), std::min(x + w, vp.width()),
               std::min(y + h, vp.height())};
  if (r.right <= r.left || r.bottom <= r.top) return;
  const bool blend = hasAlpha(colour);
  const std::size_t cb = std::size_t(colour.bits() / 8);

  // Column runs: view columns [x0, x1) sample icon column sx.
  struct Run {
    int x0, x1, sx;
  };
  std::vector<Run> runs;
  for (int tx = r.left; tx < r.right; ++tx) {
    const int sx = int(std::int64_t(tx - x) * iw / w);
    if (!runs.empty() && runs.back().sx == sx)
      runs.back().x1 = tx + 1;
    else
      runs.push_back(Run{tx, tx + 1, sx});
  }

  const bool oneColumnRuns = runs.size() == std::size_t(r.width());
  std::vector<Span> spans(runs.size());
  int spanRow = -1;
  bool rowOpaque = false;
  // A drawn row depends only on the icon row it shows and on what the target row held before
  // (the background). Several view rows show the same icon row when it is enlarged, and a tiled
  // background repeats its rows, so the target bytes of the first few drawn rows of each icon row
  // are kept: a later row with the same icon row and the same bytes before drawing gets a copy of
  // that drawn row instead of being drawn again.
  constexpr int kKeptRows = 4;
  const std::size_t rowBytes = std::size_t(r.width()) * tb;
  const std::size_t rowStart = std::size_t(r.left) * tb;
  // (Only an enlarged icon shows one icon row on several view rows.)
  std::vector<std::uint8_t> keptBefore(h > ih ? rowBytes * kKeptRows : 0);
  int keptRow[kKeptRows] = {};
  int keptCount = 0, keptSy = -1;
  for (int ty = r.top; ty < r.bottom; ++ty) {
    const int sy = int(std::int64_t(ty - y) * ih / h);
    std::uint8_t* row = vp.scanLine(ty);
    if (sy == spanRow && rowOpaque && ty > r.top) {
      std::memcpy(row + rowStart, vp.scanLine(ty - 1) + rowStart, rowBytes);
      continue;
    }
    if (sy != keptSy) {
      keptSy = sy;
      keptCount = 0;
    }
    bool copied = false;
    for (int k = 0; k < keptCount && !copied; ++k) {
      if (std::memcmp(keptBefore.data() + std::size_t(k) * rowBytes, row + rowStart, rowBytes) != 0)
        continue;
      std::memcpy(row + rowStart, vp.scanLine(keptRow[k]) + rowStart, rowBytes);
      copied = true;
    }
    if (copied) continue;
    const bool nextSameRow = ty + 1 < r.bottom && int(std::int64_t(ty + 1 - y) * ih / h) == sy;
    if (nextSameRow && keptCount < kKeptRows) {
      std::memcpy(keptBefore.data() + std::size_t(keptCount) * rowBytes, row + rowStart, rowBytes);
      keptRow[keptCount++] = ty;
    }
    if (oneColumnRuns) {
      // One view column per icon pixel: the kinds alternate at random on noisy icons, so every
      // pixel takes one branch-free rule, read straight from the icon row. With blending,
      // t = (c a + t (255 - a)) / 255 gives c for an opaque pixel and t for a transparent black
      // one, like the span cases below; without, t = (t & keep) ^ c with keep all ones for a
      // masked pixel (xor) and zero for an opaque one (replace).
      spanRow = sy;
      const std::uint8_t* crow = colour.scanLine(sy);
      const std::uint8_t* mrow = mask.scanLine(sy);
      if (w == iw) {
        // 1:1: view column tx shows icon column tx - x.
        const int n = r.width(), sx0 = r.left - x;
        std::uint8_t* t = row + rowStart;
        const std::uint8_t* c = crow + std::size_t(sx0) * cb;
        const std::uint8_t* mm = mrow + sx0;
        unsigned nr;
        if (cb == 4)
          nr = tb == 3 ? DrawRowOneToOne<4, 3>(t, c, mm, n, blend)
                       : DrawRowOneToOne<4, 4>(t, c, mm, n, blend);
        else
          nr = tb == 3 ? DrawRowOneToOne<3, 3>(t, c, mm, n, blend)
                       : DrawRowOneToOne<3, 4>(t, c, mm, n, blend);
        rowOpaque = nr == 0;
        continue;
      }
      unsigned notReplace = 0;
      for (const Run& run : runs) {
        const std::uint8_t* c = crow + std::size_t(run.sx) * cb;
        std::uint8_t* t = row + std::size_t(run.x0) * tb;
        notReplace |= cb == 4 ? DrawIconPixel<4>(t, c, mrow[run.sx], blend)
                              : DrawIconPixel<3>(t, c, mrow[run.sx], blend);
      }
      rowOpaque = notReplace == 0;
      continue;
    }
    if (sy != spanRow) {
      spanRow = sy;
      unsigned notReplace = 0;
      const std::uint8_t* crow = colour.scanLine(sy);
      const std::uint8_t* mrow = mask.scanLine(sy);
      for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::uint8_t* c = crow + std::size_t(runs[i].sx) * cb;
        Span& sp = spans[i];
        sp.x0 = runs[i].x0;
        sp.x1 = runs[i].x1;
        sp.c[0] = c[0];
        sp.c[1] = c[1];
        sp.c[2] = c[2];
        sp.a = cb == 4 ? c[3] : 255;
        // Computed without branches (Replace 0, Xor 1, Blend 2): noisy icons mix the kinds.
        const unsigned kind =
            blend ? 2u * unsigned(sp.a != 255) : unsigned(mrow[runs[i].sx] == 255);
        sp.kind = Span::Kind(kind);
        notReplace |= kind;
      }
      rowOpaque = notReplace == 0;
    }
    // A run of view columns shows one icon pixel: the rule's result for a replacement is the
    // colour wherever it falls, a transparent black pixel leaves the background, and a blend
    // depends only on the background pixel, which comes in runs of one colour.
    for (const Span& sp : spans) {
      std::uint8_t* t = row + std::size_t(sp.x0) * tb;
      const int n = sp.x1 - sp.x0;
      switch (sp.kind) {
        case Span::Replace:
          for (int i = 0; i < n; ++i, t += tb) drawMaskedPixel(t, sp.c, 0);
          break;
        case Span::Xor:
          if ((sp.c[0] | sp.c[1] | sp.c[2]) == 0) break;
          for (int i = 0; i < n; ++i, t += tb) drawMaskedPixel(t, sp.c, 0xFF);
          break;
        case Span::Blend: {
          if (sp.a == 0 && (sp.c[0] | sp.c[1] | sp.c[2]) == 0) break;
          // (A key above 24 bits never equals a pixel: the first one is always computed.)
          std::uint32_t key = ~0u;
          std::uint8_t o[3] = {};
          for (int i = 0; i < n; ++i, t += tb) {
            const std::uint32_t k =
                std::uint32_t(t[0]) | (std::uint32_t(t[1]) << 8) | (std::uint32_t(t[2]) << 16);
            if (k != key) {
              key = k;
              std::memcpy(o, t, 3);
              drawBlendedPixel(o, sp.c, sp.a);
            }
            std::memcpy(t, o, 3);
          }
          break;
        }
      }
    }
  }
}

}  // namespace

void TileBackground(Bitmap& picture, const Bitmap& tile) {
  TileBackgroundPart(picture, tile, Rect{0, 0, picture.width(), picture.height()});
}

void TileBackgroundPart(Bitmap& target, const Bitmap& tile, Rect view) {
  if (target.empty() || tile.empty()) return;
  const int tw = tile.width(), th = tile.height();
  const int w = std::min(target.width(), view.width());
  const int h = std::min(target.height(), view.height());
  const int bpp = target.bits() / 8;
  // Fast path: same byte layout, rows copied in runs of the tile's row.
  if ((bpp == 3 || bpp == 4) && tile.bits() == target.bits()) {
    if (w <= 0) return;
    const std::size_t rowBytes = std::size_t(w) * std::size_t(bpp);
    const std::size_t period = std::size_t(tw) * std::size_t(bpp);
    for (int y = 0; y < h; ++y) {
      std::uint8_t* row = target.scanLine(y);
      // Every th-th row shows the same tile row from the same column: copy it whole.
      if (y >= th) {
        std::memcpy(row, target.scanLine(y - th), rowBytes);
        continue;
      }
      const int vy = view.top + y;
      const int ty = ((vy % th) + th) % th;
      const std::uint8_t* trow = tile.scanLine(ty);
      // One period of the tile from the first column, then the row repeats what it already holds
      // in doubling copies.
      const int tx = ((view.left % tw) + tw) % tw;
      const std::size_t first = std::min(std::size_t(tw - tx) * bpp, rowBytes);
      std::memcpy(row, trow + std::size_t(tx) * bpp, first);
      std::size_t done = first;
      if (done < rowBytes) {
        const std::size_t rest = std::min(std::size_t(tx) * bpp, rowBytes - done);
        std::memcpy(row + done, trow, rest);
        done += rest;
      }
      std::size_t chunk = period;
      while (done < rowBytes) {
        const std::size_t n = std::min(chunk, rowBytes - done);
        std::memcpy(row + done, row + done - chunk, n);
        done += n;
        chunk = done - done % period;
      }
    }
    return;
  }
  for (int y = 0; y < h; ++y) {
    const int ty = (((view.top + y) % th) + th) % th;
    for (int x = 0; x < w; ++x) {
      const int tx = (((view.left + x) % tw) + tw) % tw;
      target.setPixel(x, y, tile.pixel(tx, ty));
    }
  }
}

bool DrawPreviewIcon(Bitmap& target, const Bitmap& mask, const Bitmap& colour, int left, int top,
                     int width, int height) {
  if (mask.empty() || colour.empty() || width <= 0 || height <= 0) return false;
  // The working images of the editor take the direct path; anything else goes through an icon.
  const int cb = colour.bits(), tb = target.bits();
  if ((cb == 24 || cb == 32) && (tb == 24 || tb == 32) && mask.format() == PixelFormat::Pf8 &&
      mask.width() == colour.width() && mask.height() == colour.height() &&
      mask.palette() == halftonePalette()) {
    DrawIconRuns(target, colour, mask, left, top, width, height);
    return true;
  }
  std::optional<Icon> icon = Icon::create(colour, mask);
  if (!icon || icon->empty()) return false;
  drawIcon(target, *icon, left, top, width, height);
  return true;
}

Bitmap DefaultBackgroundTile() {
  Bitmap tile(16, 16, PixelFormat::Pf24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      tile.setPixel(x, y, ((x / 8) + (y / 8)) % 2 == 0 ? 0xFFFFFF : 0xCCCCCC);
  return tile;
}

}  // namespace quorlen
