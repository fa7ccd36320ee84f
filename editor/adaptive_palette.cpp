/*
 * Builds palettes for the 1-, 4- and 8-bit depths from an image's visible pixels, and maps pixels
 * onto a palette with optional error diffusion. MedianCutPalette gathers the visible pixels into
 * one list and splits ranges of it (Boxes) by reordering the list in place. It then lets refine
 * move each entry toward the centre of its nearest pixels. QuantizeVisible pads the palette, maps
 * each visible pixel through a fixed lookup or a nearest search, and pushes each pixel's rounding
 * error on to its visible neighbours. QuantizeDepthItem picks the palette and runs
 * QuantizeVisible; all of them decide visibility through visible.
 */
#include "editor/adaptive_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "platform/palette.h"
#include "platform/pixel_format.h"

namespace quorlen {

namespace {

using Rgb = std::array<int, 3>;  // R, G, B

// An empty mask, or one that is not 8 bits, makes every pixel visible; otherwise mask byte 0 is
// visible and any other value hidden.
bool visible(const Bitmap& mask, int x, int y) {
  return mask.empty() || mask.bits() != 8 || mask.scanLine(y)[x] == 0;
}

Rgb rgbAt(const Bitmap& bm, int x, int y) {
  const Color c = bm.pixel(x, y);
  return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}

// Clamps each channel so a value outside 0..255 saturates rather than wrapping in the byte cast.
PaletteEntry entryOf(const Rgb& c) {
  PaletteEntry e;
  e.r = std::uint8_t(std::clamp(c[0], 0, 255));
  e.g = std::uint8_t(std::clamp(c[1], 0, 255));
  e.b = std::uint8_t(std::clamp(c[2], 0, 255));
  return e;
}

// Squared RGB distance; the largest possible value is 3 * 255 * 255 = 195075, well inside int.
int distance2(const Rgb& c, const PaletteEntry& e) {
  const int dr = c[0] - e.r, dg = c[1] - e.g, db = c[2] - e.b;
  return dr * dr + dg * dg + db * db;
}

// Only a strictly smaller distance replaces the best, so ties keep the lowest index; an empty
// palette yields 0.
unsigned nearest(const std::vector<PaletteEntry>& pal, const Rgb& c) {
  unsigned best = 0;
  int bestD = std::numeric_limits<int>::max();
  for (unsigned i = 0; i < pal.size(); ++i) {
    const int d = distance2(c, pal[i]);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// Boxes cover disjoint ranges of the pixel list; splitting reorders pixels only inside one box's
// range.
struct Box {
  std::size_t begin = 0, end = 0;  // a range of the pixel list
  double error = 0;                // summed squared distance to the box's mean
  int channel = 0;                 // the channel of the largest spread
};

// Per channel, sum2 - sum*sum/n is n times the variance: values 0 and 10 give 100 - 100/2 = 50.
// The box needs at least one pixel, as n divides.
void measure(const std::vector<Rgb>& px, Box& box) {
  double sum[3] = {}, sum2[3] = {};
  for (std::size_t i = box.begin; i < box.end; ++i)
    for (int c = 0; c < 3; ++c) {
      sum[c] += px[i][c];
      sum2[c] += double(px[i][c]) * px[i][c];
    }
  const double n = double(box.end - box.begin);
  box.error = 0;
  // Starting below zero makes channel 0 the choice even when all three errors are 0.
  double widest = -1;
  for (int c = 0; c < 3; ++c) {
    const double e = sum2[c] - sum[c] * sum[c] / n;
    box.error += e;
    if (e > widest) {
      widest = e;
      box.channel = c;
    }
  }
}

// Rounds half up by adding n/2 first: 10, 11, 11 gives (32 + 1) / 3 = 11.
Rgb meanOf(const std::vector<Rgb>& px, const Box& box) {
  long long sum[3] = {};
  for (std::size_t i = box.begin; i < box.end; ++i)
    for (int c = 0; c < 3; ++c) sum[c] += px[i][c];
  const long long n = (long long)(box.end - box.begin);
  return {int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n)};
}

// Rounds of moving each entry from `fixed` on to the centre of the pixels nearest to it: first
// their mean (least squared error), then their per-channel median, which keeps an entry on the
// colour most of its pixels have (a white area stays exactly white beside a few pale pixels).
void refine(const std::vector<Rgb>& px, std::vector<PaletteEntry>& pal, std::size_t fixed) {
  // Rounds 0 to 3 move entries to the mean of their pixels, rounds 4 and 5 to the median.
  for (int round = 0; round < 6; ++round) {
    const bool median = round >= 4;
    std::vector<std::array<long long, 4>> acc(pal.size(), {0, 0, 0, 0});
    std::vector<std::array<std::array<int, 256>, 3>> hist(median ? pal.size() : 0);
    for (const Rgb& c : px) {
      // Pixels go to their nearest entry, fixed entries included, so a fixed entry still claims
      // pixels though it never moves.
      const unsigned i = nearest(pal, c);
      auto& a = acc[i];
      a[0] += c[0];
      a[1] += c[1];
      a[2] += c[2];
      ++a[3];
      if (median)
        for (int k = 0; k < 3; ++k) ++hist[i][std::size_t(k)][std::size_t(c[std::size_t(k)])];
    }
    bool moved = false;
    // An entry that no pixel chose keeps its colour.
    for (std::size_t i = fixed; i < pal.size(); ++i) {
      const long long n = acc[i][3];
      if (n == 0) continue;
      Rgb centre{};
      for (int k = 0; k < 3; ++k) {
        if (!median) {
          centre[std::size_t(k)] = int((acc[i][std::size_t(k)] + n / 2) / n);
          continue;
        }
        long long seen = 0;
        int v = 0;
        while (v < 255 && (seen += hist[i][std::size_t(k)][std::size_t(v)]) * 2 < n) ++v;
        centre[std::size_t(k)] = v;
      }
      const PaletteEntry e = entryOf(centre);
      if (!(e == pal[i])) moved = true;
      pal[i] = e;
    }
    // A mean round that moved nothing sets round to 3, so the increment lands on 4, the first
    // median round.
    if (!moved && !median) round = 3;
  }
}

}  // namespace

std::vector<PaletteEntry> MedianCutPalette(const Bitmap& colour, const Bitmap& mask, int count) {
  std::vector<Rgb> px;
  bool anyHidden = false;
  // Collects the visible pixels row by row and notes whether any pixel is hidden.
  for (int y = 0; y < colour.height(); ++y)
    for (int x = 0; x < colour.width(); ++x) {
      if (visible(mask, x, y))
        px.push_back(rgbAt(colour, x, y));
      else
        anyHidden = true;
    }
  std::vector<PaletteEntry> pal;
  // No visible pixel: only the black entry, and only when something is hidden. A count of 0 or
  // less gives an empty palette.
  if (px.empty() || count <= 0) {
    if (anyHidden && count > 0) pal.push_back(PaletteEntry{});
    return pal;
  }

  // Few colours: the colours themselves (and black for the transparent pixels).
  std::unordered_set<int> distinct;
  // Black is inserted first, so it counts against `count`: count 2 with hidden pixels and one red
  // gives black and red.
  if (anyHidden) distinct.insert(0);
  for (const Rgb& c : px) {
    // Packs a colour as one int key, red in the high bits; the loop stops once the set exceeds
    // `count`.
    distinct.insert((c[0] << 16) | (c[1] << 8) | c[2]);
    if (int(distinct.size()) > count) break;
  }
  if (int(distinct.size()) <= count) {
    if (anyHidden) pal.push_back(PaletteEntry{});
    for (int v : distinct)
      if (!(anyHidden && v == 0)) pal.push_back(entryOf({v >> 16, (v >> 8) & 0xFF, v & 0xFF}));
    return pal;
  }

  std::vector<Box> boxes(1);
  boxes[0].end = px.size();
  measure(px, boxes[0]);
  while (int(boxes.size()) < count) {
    auto worst = std::max_element(boxes.begin(), boxes.end(),
                                  [](const Box& a, const Box& b) { return a.error < b.error; });
    // Stops early when the worst box is a single colour or a single pixel, leaving fewer than
    // `count` entries.
    if (worst->error <= 0 || worst->end - worst->begin < 2) break;
    Box& b = *worst;
    const int ch = b.channel;
    // For a box 0..5, mid is 2, so the lower box keeps two pixels and the upper three. nth_element
    // puts no lower pixel above the median on the chosen channel.
    const std::size_t mid = b.begin + (b.end - b.begin) / 2;
    std::nth_element(px.begin() + std::ptrdiff_t(b.begin), px.begin() + std::ptrdiff_t(mid),
                     px.begin() + std::ptrdiff_t(b.end),
                     [ch](const Rgb& l, const Rgb& r) { return l[ch] < r[ch]; });
    Box upper;
    upper.begin = mid;
    upper.end = b.end;
    // b must be remeasured before push_back, which can reallocate the vector and leave b and worst
    // dangling.
    b.end = mid;
    measure(px, b);
    measure(px, upper);
    boxes.push_back(upper);
  }
  for (const Box& b : boxes) pal.push_back(entryOf(meanOf(px, b)));
  refine(px, pal, 0);
  if (anyHidden) {
    // The entry nearest to black becomes black (first), and the others settle around it.
    const std::size_t k = nearest(pal, Rgb{0, 0, 0});
    std::swap(pal[0], pal[k]);
    pal[0] = PaletteEntry{};
    refine(px, pal, 1);
  }
  return pal;
}

Bitmap QuantizeVisible(const Bitmap& colour, const Bitmap& mask, int bits,
                       std::vector<PaletteEntry> palette, bool dither) {
  // Any bits other than 1 or 4 gives an 8-bit format, but the palette size below uses `bits` as
  // given.
  const PixelFormat f = bits == 1   ? PixelFormat::Pf1
                        : bits == 4 ? PixelFormat::Pf4
                                    : PixelFormat::Pf8;
  const int w = colour.width(), h = colour.height();
  Bitmap out(w, h, f);
  // Pads with default entries, or drops extras, to exactly 2^bits.
  palette.resize(std::size_t(1) << bits);
  out.setPalette(palette);
  // The bitmap's own palette is read back so the chosen indices refer to what it stores.
  const std::vector<PaletteEntry>& pal = out.palette();
  // The fixed palettes map through their lookups; any other by a search.
  const bool standard = out.standardPalette();
  auto index = [&](const Rgb& c) -> unsigned {
    if (!standard) return nearest(pal, c);
    switch (bits) {
      case 1: return nearestMonochrome(c[0], c[1], c[2]);
      case 4: return nearestStandard16(c[0], c[1], c[2]);
      default: return nearestHalftone(c[0], c[1], c[2]);
    }
  };
  // Hidden pixels take the first default entry, or index 0 when there is none.
  const auto black = std::find(pal.begin(), pal.end(), PaletteEntry{});
  const unsigned blackIndex = black == pal.end() ? 0 : unsigned(black - pal.begin());

  // Error rows in 1/16 units: this row and the next, one pixel of margin on each side.
  std::vector<std::array<int, 3>> cur(std::size_t(w) + 2, {0, 0, 0}), next = cur;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    // The next row starts clean, since it takes this row's downward shares.
    std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
    for (int x = 0; x < w; ++x) {
      if (!visible(mask, x, y)) {
        indices[std::size_t(x)] = std::uint8_t(blackIndex);
        continue;
      }
      Rgb c = rgbAt(colour, x, y);
      // Adds the stored error divided by 16 (truncated toward zero), then clamps.
      if (dither)
        for (int k = 0; k < 3; ++k)
          c[k] = std::clamp(c[k] + cur[std::size_t(x) + 1][k] / 16, 0, 255);
      const unsigned i = index(c);
      indices[std::size_t(x)] = std::uint8_t(i);
      if (!dither) continue;
      // The error is measured from the adjusted, clamped colour to the chosen entry.
      const Rgb err = {c[0] - pal[i].r, c[1] - pal[i].g, c[2] - pal[i].b};
      // Right 7, below-left 3, below 5, below-right 1; shares of hidden neighbours go to the
      // visible ones.
      struct Share {
        int dx, dy, weight;
      };
      const Share shares[4] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
      // Sums the weights of the in-image, visible neighbours; ny is never negative, so only the
      // bottom edge needs testing.
      int total = 0;
      for (const Share& s : shares) {
        const int nx = x + s.dx, ny = y + s.dy;
        if (nx >= 0 && nx < w && ny < h && visible(mask, nx, ny)) total += s.weight;
      }
      // A pixel with no visible neighbour drops its error.
      if (total == 0) continue;
      for (const Share& s : shares) {
        const int nx = x + s.dx, ny = y + s.dy;
        if (nx < 0 || nx >= w || ny >= h || !visible(mask, nx, ny)) continue;
        auto& slot = (s.dy == 0 ? cur : next)[std::size_t(nx) + 1];
        // With all four neighbours visible, total is 16 and each gets weight/16 of the error. With
        // only the right one visible (total 7), an error of 32 stores 512, i.e. all 32.
        for (int k = 0; k < 3; ++k) slot[k] += err[k] * 16 * s.weight / total;
      }
    }
    packIndices(bits, indices.data(), w, out.scanLine(y));
    // The next row's errors become current; the old row is cleared at the top of the loop.
    std::swap(cur, next);
  }
  return out;
}

// Item 0 is 1 bit, 1 is 4, any other 8.
void QuantizeDepthItem(Bitmap& colour, const Bitmap& mask, int item,
                       const PaletteOptions& options) {
  const int bits = item == 0 ? 1 : item == 1 ? 4 : 8;
  std::vector<PaletteEntry> pal;
  if (options.adaptive)
    pal = MedianCutPalette(colour, mask, 1 << bits);
  else
    pal = bits == 1 ? monochromePalette() : bits == 4 ? standard16Palette() : halftonePalette();
  colour = QuantizeVisible(colour, mask, bits, std::move(pal), options.dither);
}

// Only the overlapping area of the two images counts, with visibility taken from the mask at the
// same coordinates; no visible pixel gives 0.
double MeanVisibleColourError(const Bitmap& a, const Bitmap& b, const Bitmap& mask) {
  double sum = 0;
  long long n = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      if (!visible(mask, x, y)) continue;
      const Rgb p = rgbAt(a, x, y), q = rgbAt(b, x, y);
      const double dr = p[0] - q[0], dg = p[1] - q[1], db = p[2] - q[2];
      sum += std::sqrt(dr * dr + dg * dg + db * db);
      ++n;
    }
  return n == 0 ? 0 : sum / double(n);
}

}  // namespace quorlen
