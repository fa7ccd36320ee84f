#include "platform/palette.h"

#include <array>
#include <algorithm>
#include <cstdlib>

namespace quorlen {
namespace {

constexpr int kCubeLevels[6] = {0, 51, 102, 153, 204, 255};
constexpr int kGreyCount = 40;

int greyLevel(int k) { return (k + 1) * 255 / (kGreyCount + 1); }  // k = 0..39, all inside 1..254

// Index of a cube colour (levels li) in the halftone palette.
int cubeIndex(int lr, int lg, int lb) {
  int n = lr * 36 + lg * 6 + lb;  // 0..215; 0 is black, 215 white
  if (n == 0) return 0;
  if (n == 215) return 255;
  return n;  // 1..214
}

std::vector<PaletteEntry> makeHalftone() {
  std::vector<PaletteEntry> p(256);
  for (int lr = 0; lr < 6; ++lr)
    for (int lg = 0; lg < 6; ++lg)
      for (int lb = 0; lb < 6; ++lb) {
        PaletteEntry e;
        e.r = std::uint8_t(kCubeLevels[lr]);
        e.g = std::uint8_t(kCubeLevels[lg]);
        e.b = std::uint8_t(kCubeLevels[lb]);
        p[cubeIndex(lr, lg, lb)] = e;
      }
  for (int k = 0; k < kGreyCount; ++k) {
    auto v = std::uint8_t(greyLevel(k));
    p[215 + k] = PaletteEntry{v, v, v, 0};
  }
  return p;
}

// Per-channel nearest cube level (a 256-entry lookup).
const std::array<std::uint8_t, 256>& cubeLevelOf() {
  static const auto table = [] {
    std::array<std::uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
      int best = 0;
      for (int l = 1; l < 6; ++l)
        if (std::abs(kCubeLevels[l] - v) < std::abs(kCubeLevels[best] - v)) best = l;
      t[v] = std::uint8_t(best);
    }
    return t;
  }();
  return table;
}

// Nearest grey-ramp index for a grey value 0..255*3 (sum of the channels): a lookup too.
const std::array<std::uint8_t, 766>& greyIndexOfSum() {
  static const auto table = [] {
    std::array<std::uint8_t, 766> t{};
    for (int s = 0; s < 766; ++s) {
      int best = 0;
      long bestD = -1;
      for (int k = 0; k < kGreyCount; ++k) {
        long d = std::abs(3L * greyLevel(k) - s);
        if (bestD < 0 || d < bestD) {
          bestD = d;
          best = k;
        }
      }
      t[s] = std::uint8_t(215 + best);
    }
    return t;
  }();
  return table;
}

long dist2(const PaletteEntry& e, int r, int g, int b) {
  long dr = e.r - r, dg = e.g - g, db = e.b - b;
  return dr * dr + dg * dg + db * db;
}

// Exact nearest-entry lookup for a small palette. The colour space is cut into 8x8x8 cells;
// for each cell the entries that can be nearest to some colour in it are found once (an entry
// whose least distance to the cell exceeds another entry's greatest distance never is). Most
// cells have a single candidate, the rest a short list searched in index order. The cells with
// a list are cut again into 4x4x4 cells over the list's entries, where most have a single one:
// a byte per fine cell answers directly, and only the rest search their coarse cell's list.
class NearestLookup {
 public:
  explicit NearestLookup(const std::vector<PaletteEntry>& pal)
      : pal_(pal), cell_(32 * 32 * 32), fine_(64 * 64 * 64, kNoSingle) {
    std::vector<std::uint8_t> all(pal_.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = std::uint8_t(i);
    for (int cr = 0; cr < 32; ++cr)
      for (int cg = 0; cg < 32; ++cg)
        for (int cb = 0; cb < 32; ++cb) {
          const int lo[3] = {cr * 8, cg * 8, cb * 8};
          const std::vector<std::uint8_t> cand = candidates(all.data(), all.size(), lo, 7);
          std::uint32_t& c = cell_[std::size_t((cr << 10) | (cg << 5) | cb)];
          if (cand.size() == 1) {
            c = 0x80000000u | cand[0];
          } else {
            c = std::uint32_t(list_.size());
            list_.push_back(std::uint8_t(cand.size()));
            list_.insert(list_.end(), cand.begin(), cand.end());
          }
          for (int k = 0; k < 8; ++k) {
            const int fr = cr * 2 + (k >> 2), fg = cg * 2 + ((k >> 1) & 1), fb = cb * 2 + (k & 1);
            const int flo[3] = {fr * 4, fg * 4, fb * 4};
            const std::vector<std::uint8_t> fc =
                cand.size() == 1 ? cand : candidates(cand.data(), cand.size(), flo, 3);
            if (fc.size() == 1) fine_[std::size_t((fr << 12) | (fg << 6) | fb)] = fc[0];
          }
        }
  }

  std::uint8_t operator()(int r, int g, int b) const {
    const std::uint8_t f = fine_[std::size_t(((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2))];
    return f != kNoSingle ? f : search(r, g, b);
  }

 private:
  static constexpr std::uint8_t kNoSingle = 0xFF;  // palettes here have fewer than 255 entries

  // The entries of `from` that can be nearest to a colour of the cell whose low corner is `lo`
  // and whose side is span + 1.
  std::vector<std::uint8_t> candidates(const std::uint8_t* from, std::size_t n, const int lo[3],
                                       int span) const {
    long bestMax = -1;
    for (std::size_t i = 0; i < n; ++i) {
      const long m = farthest(pal_[from[i]], lo, span);
      if (bestMax < 0 || m < bestMax) bestMax = m;
    }
    std::vector<std::uint8_t> cand;
    for (std::size_t i = 0; i < n; ++i)
      if (nearestIn(pal_[from[i]], lo, span) <= bestMax) cand.push_back(from[i]);
    return cand;
  }

  std::uint8_t search(int r, int g, int b) const {
    const std::uint32_t c = cell_[std::size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))];
    if (c & 0x80000000u) return std::uint8_t(c & 0xFF);
    const std::uint8_t* p = list_.data() + c;
    std::uint8_t best = p[1];
    long bestD = dist2(pal_[best], r, g, b);
    for (int k = 2; k <= p[0]; ++k) {
      const long d = dist2(pal_[p[k]], r, g, b);
      if (d < bestD) {
        bestD = d;
        best = p[k];
      }
    }
    return best;
  }

  static long axisNear(int v, int lo, int span) {
    return v < lo ? lo - v : v > lo + span ? v - lo - span : 0;
  }
  static long axisFar(int v, int lo, int span) {
    return std::max(std::abs(v - lo), std::abs(v - lo - span));
  }
  static long nearestIn(const PaletteEntry& e, const int lo[3], int span) {
    const long a = axisNear(e.r, lo[0], span), b = axisNear(e.g, lo[1], span),
               c = axisNear(e.b, lo[2], span);
    return a * a + b * b + c * c;
  }
  static long farthest(const PaletteEntry& e, const int lo[3], int span) {
    const long a = axisFar(e.r, lo[0], span), b = axisFar(e.g, lo[1], span),
               c = axisFar(e.b, lo[2], span);
    return a * a + b * b + c * c;
  }

  std::vector<PaletteEntry> pal_;
  std::vector<std::uint32_t> cell_;
  std::vector<std::uint8_t> list_;
  std::vector<std::uint8_t> fine_;
};

}  // namespace

const std::vector<PaletteEntry>& halftonePalette() {
  static const std::vector<PaletteEntry> p = makeHalftone();
  return p;
}

const std::vector<PaletteEntry>& standard16Palette() {
  static const std::vector<PaletteEntry> p = [] {
    const std::uint32_t rgbs[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                    0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    std::vector<PaletteEntry> v(16);
    for (int i = 0; i < 16; ++i)
      v[i] = PaletteEntry{std::uint8_t(rgbs[i] & 0xFF), std::uint8_t((rgbs[i] >> 8) & 0xFF),
                          std::uint8_t(rgbs[i] >> 16), 0};
    return v;
  }();
  return p;
}

const std::vector<PaletteEntry>& monochromePalette() {
  static const std::vector<PaletteEntry> p = {PaletteEntry{0, 0, 0, 0},
                                              PaletteEntry{255, 255, 255, 0}};
  return p;
}

namespace {

// Per-channel tables for the halftone palette. cube[c][v] packs channel c's share of the
// nearest cube index (low 16 bits) with its squared distance to that cube level (high 16
// bits), so one sum of three entries gives both the index and the distance. Also squares of
// differences and the grey level of each ramp entry.
struct HalftoneTables {
  std::array<std::array<std::uint32_t, 256>, 3> cube{};  // [0] red, [1] green, [2] blue
  std::array<std::uint32_t, 511> square{};               // (d - 255)^2
  std::array<std::uint8_t, 256> greyOf{};                // palette index 215..254 -> its level
  HalftoneTables() {
    const auto& lv = cubeLevelOf();
    const int share[3] = {36, 6, 1};
    for (int v = 0; v < 256; ++v) {
      const int d = v - kCubeLevels[lv[v]];
      for (int c = 0; c < 3; ++c)
        cube[c][v] = std::uint32_t(lv[v] * share[c]) | (std::uint32_t(d * d) << 16);
    }
    for (int d = 0; d < 511; ++d) square[d] = std::uint32_t((d - 255) * (d - 255));
    for (int k = 0; k < kGreyCount; ++k) greyOf[215 + k] = std::uint8_t(greyLevel(k));
  }
};

const HalftoneTables& halftoneTables() {
  static const HalftoneTables t;
  return t;
}

// The closer of the nearest cube colour and the nearest ramp grey, ties to the lower index.
// The ramp is looked at only when it can be as close: every grey lies at least
// (max - min)^2 / 2 away from a colour whose channels spread from min to max.
inline std::uint8_t halftoneIndex(const HalftoneTables& t,
                                  const std::array<std::uint8_t, 766>& greyIdx, int r, int g,
                                  int b) {
  const std::uint32_t packed = t.cube[0][r] + t.cube[1][g] + t.cube[2][b];
  int ci = int(packed & 0xFFFF);
  if (ci == 215) ci = 255;  // white sits at the end of the palette; black is 0 either way
  const std::uint32_t dc = packed >> 16;
  const int hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
  if (std::uint32_t((hi - lo) * (hi - lo)) > 2 * dc) return std::uint8_t(ci);
  const int gi = greyIdx[r + g + b];
  const int gv = t.greyOf[gi];
  const std::uint32_t dg = t.square[r - gv + 255] + t.square[g - gv + 255] + t.square[b - gv + 255];
  if (dg < dc || (dg == dc && gi < ci)) return std::uint8_t(gi);
  return std::uint8_t(ci);
}

}  // namespace

std::uint8_t nearestHalftone(int r, int g, int b) {
  // The palette is the union of a separable cube (nearest = per-channel nearest level) and a
  // grey ramp (nearest = the ramp entry nearest to the mean); the answer is the closer of the
  // two candidates, ties to the lower index.
  return halftoneIndex(halftoneTables(), greyIndexOfSum(), r, g, b);
}

namespace {
const NearestLookup& standard16Lookup() {
  static const NearestLookup lookup(standard16Palette());
  return lookup;
}
}  // namespace

std::uint8_t nearestStandard16(int r, int g, int b) { return standard16Lookup()(r, g, b); }

std::uint8_t nearestMonochrome(int r, int g, int b) {
  long dBlack = long(r) * r + long(g) * g + long(b) * b;
  long dWhite = long(255 - r) * (255 - r) + long(255 - g) * (255 - g) + long(255 - b) * (255 - b);
  return dWhite < dBlack ? 1 : 0;
}

std::uint8_t nearestInPalette(const std::vector<PaletteEntry>& pal, int r, int g, int b) {
  int best = 0;
  long bestD = -1;
  for (std::size_t i = 0; i < pal.size() && i < 256; ++i) {
    long d = dist2(pal[i], r, g, b);
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = int(i);
    }
  }
  return std::uint8_t(best);
}

}  // namespace quorlen
