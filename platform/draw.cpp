#include "platform/draw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/palette.h"
#include "platform/pixel_format.h"

namespace quorlen {
namespace {

// A block of pixels as `ch` byte channels per pixel, held in `v`. A source plane may instead
// borrow a bitmap's rows: `px` and `stride` are what the resampler reads.
struct Plane {
  int w = 0, h = 0, ch = 0;
  std::vector<std::uint8_t> v;
  const std::uint8_t* px = nullptr;
  std::size_t stride = 0;
  std::uint8_t* at(int x, int y) { return v.data() + (std::size_t(y) * w + x) * ch; }
  void own() {
    px = v.data();
    stride = std::size_t(w) * std::size_t(ch);
  }
};

// Where resampled rows go: w x h pixels, rows `stride` bytes apart.
struct OutRows {
  int w = 0, h = 0;
  std::uint8_t* px = nullptr;
  std::size_t stride = 0;
  std::uint8_t* row(int y) const { return px + std::size_t(y) * stride; }
};

// One source sample feeding a destination pixel along one axis.
struct Tap {
  int src;
  std::uint32_t weight;
};
struct AxisMap {
  std::vector<std::uint32_t> start;  // taps of destination i: [start[i], start[i + 1])
  std::vector<Tap> taps;
};

// Destination pixel i covers the source interval [i * s / d, (i + 1) * s / d). In units of
// 1 / d source pixels that is [i * s, (i + 1) * s) against source pixel j's [j * d, (j + 1) * d),
// so the overlaps are integers and add up to s for every destination pixel.
AxisMap mapAxis(int s, int d, StretchMode mode) {
  AxisMap m;
  m.start.reserve(std::size_t(d) + 1);
  m.taps.reserve(std::size_t(s) + std::size_t(d) * 2);
  const std::int64_t S = s, D = d;
  for (std::int64_t i = 0; i < D; ++i) {
    m.start.push_back(std::uint32_t(m.taps.size()));
    if (mode == StretchMode::Default) {
      if (d >= s) {
        m.taps.push_back({int(i * S / D), 1});
      } else {
        int a = int(i * S / D), b = int((i + 1) * S / D);
        for (int j = a; j < b; ++j) m.taps.push_back({j, 1});
      }
    } else {
      std::int64_t lo = i * S, hi = (i + 1) * S;
      for (std::int64_t j = lo / D; j < S && j * D < hi; ++j) {
        std::int64_t a = std::max(lo, j * D), b = std::min(hi, (j + 1) * D);
        if (b > a) m.taps.push_back({int(j), std::uint32_t(b - a)});
      }
    }
  }
  m.start.push_back(std::uint32_t(m.taps.size()));
  return m;
}

// (n + d / 2) / d with a multiply and a shift, exact for every n below 255 * d (the sums of
// an area average): with m = ceil(2^s / d) and 2^s >= 256 * d * d, the error n * (m * d - 2^s)
// stays under 2^s, so the floor is never off. For divisors up to 22 bits m is below 2^31
// (m <= 2^(s - bits + 1)), so 32-bit sums need only a 32 x 32 -> 64-bit multiply; larger
// divisors divide.
class RoundingDivider {
 public:
  explicit RoundingDivider(std::uint64_t d) : d_(d), half_(d / 2) {
    int bits = 0;
    while (bits < 64 && (d >> bits) != 0) ++bits;
    if (bits <= 22) {
      shift_ = 8 + 2 * bits;
      m_ = std::uint32_t(((std::uint64_t(1) << shift_) - 1) / d + 1);
    }
  }
  void row(const std::uint32_t* __restrict n, std::uint8_t* __restrict out,
           std::size_t count) const {
    if (!shift_) {
      for (std::size_t k = 0; k < count; ++k) out[k] = std::uint8_t((n[k] + half_) / d_);
      return;
    }
    const std::uint32_t half = std::uint32_t(half_), m = m_;
    const int s = shift_;
    for (std::size_t k = 0; k < count; ++k)
      out[k] = std::uint8_t((std::uint64_t(n[k] + half) * m) >> s);
  }
  void row(const std::uint64_t* __restrict n, std::uint8_t* __restrict out,
           std::size_t count) const {
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint64_t v = n[k] + half_;
      out[k] = std::uint8_t(shift_ ? (v * m_) >> shift_ : v / d_);
    }
  }

 private:
  std::uint64_t d_, half_;
  std::uint32_t m_ = 0;
  int shift_ = 0;
};

// acc[k] = src[k] * w, then acc[k] += src[k] * w: the inner loops of the vertical pass, kept
// apart so the compiler knows the rows do not overlap and vectorises them.
template <class In, class Out>
void mulRow(Out* __restrict acc, const In* __restrict src, Out w, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) acc[k] = Out(Out(src[k]) * w);
}
template <class In, class Out>
void macRow(Out* __restrict acc, const In* __restrict src, Out w, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) acc[k] = Out(acc[k] + Out(src[k]) * w);
}

// One output row of the vertical pass: acc[k] = sum over the taps of rows[tap][k] * weight
// over `n` contiguous values.
template <class In, class Out>
void verticalRow(const In* base, std::size_t stride, const AxisMap& my, int y, Out* acc,
                 std::size_t n) {
  const Tap* t = my.taps.data() + my.start[y];
  const Tap* end = my.taps.data() + my.start[y + 1];
  mulRow(acc, base + std::size_t(t->src) * stride, Out(t->weight), n);
  for (++t; t < end; ++t) macRow(acc, base + std::size_t(t->src) * stride, Out(t->weight), n);
}

// One output row of the horizontal pass: CH values per pixel, dw pixels.
template <int CH, class In, class Out>
void horizontalRow(const In* __restrict src, const AxisMap& mx, int dw, Out* __restrict acc) {
  const Tap* taps = mx.taps.data();
  for (int x = 0; x < dw; ++x) {
    Out a[CH] = {};
    for (std::uint32_t t = mx.start[x]; t < mx.start[x + 1]; ++t) {
      const In* p = src + std::size_t(taps[t].src) * CH;
      const Out w = Out(taps[t].weight);
      for (int c = 0; c < CH; ++c) a[c] = Out(a[c] + Out(p[c]) * w);
    }
    for (int c = 0; c < CH; ++c) acc[std::size_t(x) * CH + c] = a[c];
  }
}

// Default mode along one axis of a row: AND of the taps (shrink) or the tap itself (enlarge).
template <int CH>
void andRowHorizontal(const std::uint8_t* __restrict src, const AxisMap& mx, int dw,
                      std::uint8_t* __restrict dst) {
  const Tap* taps = mx.taps.data();
  if constexpr (CH == 4) {
    // Four channels at once as one 32-bit word.
    for (int x = 0; x < dw; ++x) {
      std::uint32_t a = 0xFFFFFFFFu;
      for (std::uint32_t t = mx.start[x]; t < mx.start[x + 1]; ++t) {
        std::uint32_t v;
        std::memcpy(&v, src + std::size_t(taps[t].src) * 4, 4);
        a &= v;
      }
      std::memcpy(dst + std::size_t(x) * 4, &a, 4);
    }
    return;
  }
  for (int x = 0; x < dw; ++x) {
    std::uint8_t a[CH];
    for (int c = 0; c < CH; ++c) a[c] = 0xFF;
    for (std::uint32_t t = mx.start[x]; t < mx.start[x + 1]; ++t) {
      const std::uint8_t* p = src + std::size_t(taps[t].src) * CH;
      for (int c = 0; c < CH; ++c) a[c] &= p[c];
    }
    for (int c = 0; c < CH; ++c) dst[std::size_t(x) * CH + c] = a[c];
  }
}

void andRowVertical(const std::uint8_t* base, std::size_t stride, const AxisMap& my, int y,
                    std::uint8_t* __restrict dst, std::size_t n) {
  const Tap* t = my.taps.data() + my.start[y];
  const Tap* end = my.taps.data() + my.start[y + 1];
  std::memcpy(dst, base + std::size_t(t->src) * stride, n);
  for (++t; t < end; ++t) {
    const std::uint8_t* __restrict src = base + std::size_t(t->src) * stride;
    // Eight bytes at a time as one word, then the bytes left over.
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
      std::uint64_t a, b;
      std::memcpy(&a, dst + k, 8);
      std::memcpy(&b, src + k, 8);
      a &= b;
      std::memcpy(dst + k, &a, 8);
    }
    for (; k < n; ++k) dst[k] &= src[k];
  }
}

// Resamples plane `in` to dw x dh: AND (shrink) / repeat (enlarge) in the default mode, the
// area-weighted mean rounded to nearest in the halftone mode. Separable in both modes; the
// pass that gathers pixels by their taps runs on the smaller of the two row counts, the other
// pass works on whole contiguous rows. CH is the number of byte channels per pixel; Acc holds a
// sum of in.w * in.h weighted bytes, Mid one axis's sum of 255 * (source side) (the first pass).
template <int CH, class Acc, class Mid>
void resampleInto(const Plane& in, const OutRows& out, const AxisMap& mx, const AxisMap& my,
                  StretchMode mode) {
  const int dw = out.w, dh = out.h;
  const std::size_t inVals = std::size_t(in.w) * CH, outVals = std::size_t(dw) * CH;
  const bool verticalFirst = dh <= in.h;
  if (mode == StretchMode::Default) {
    if (verticalFirst) {
      std::vector<std::uint8_t> row(inVals);
      for (int y = 0; y < dh; ++y) {
        andRowVertical(in.px, in.stride, my, y, row.data(), inVals);
        andRowHorizontal<CH>(row.data(), mx, dw, out.row(y));
      }
    } else {
      std::vector<std::uint8_t> tmp(outVals * std::size_t(in.h));
      for (int y = 0; y < in.h; ++y)
        andRowHorizontal<CH>(in.px + std::size_t(y) * in.stride, mx, dw,
                             tmp.data() + std::size_t(y) * outVals);
      for (int y = 0; y < dh; ++y) andRowVertical(tmp.data(), outVals, my, y, out.row(y), outVals);
    }
    return;
  }
  // Halftone: both passes keep exact sums; one rounding division by in.w * in.h at the end.
  const RoundingDivider divide(std::uint64_t(in.w) * std::uint64_t(in.h));
  std::vector<Acc> acc(outVals);
  auto finish = [&](int y) { divide.row(acc.data(), out.row(y), outVals); };
  if (verticalFirst) {
    std::vector<Mid> row(inVals);
    for (int y = 0; y < dh; ++y) {
      verticalRow(in.px, in.stride, my, y, row.data(), inVals);
      horizontalRow<CH>(row.data(), mx, dw, acc.data());
      finish(y);
    }
  } else {
    std::vector<Mid> tmp(outVals * std::size_t(in.h));
    for (int y = 0; y < in.h; ++y)
      horizontalRow<CH>(in.px + std::size_t(y) * in.stride, mx, dw,
                        tmp.data() + std::size_t(y) * outVals);
    for (int y = 0; y < dh; ++y) {
      // An enlarged row lying inside one source row repeats the row above when that one lay
      // inside the same source row.
      const std::uint32_t t = my.start[std::size_t(y)];
      if (y > 0 && my.start[std::size_t(y) + 1] == t + 1 && t == my.start[std::size_t(y) - 1] + 1 &&
          my.taps[t].src == my.taps[t - 1].src) {
        std::memcpy(out.row(y), out.row(y - 1), outVals);
        continue;
      }
      verticalRow(tmp.data(), outVals, my, y, acc.data(), outVals);
      finish(y);
    }
  }
}

template <int CH>
void resampleCh(const Plane& in, const OutRows& out, const AxisMap& mx, const AxisMap& my,
                StretchMode mode) {
  // The first pass sums one axis (at most 255 * that side); 16 bits hold it for sides up to
  // 257. The whole sum, 255 * in.w * in.h plus rounding, needs 32 bits or more.
  const int firstSide = out.h <= in.h ? in.h : in.w;
  const bool small = std::uint64_t(in.w) * std::uint64_t(in.h) * 256 < (std::uint64_t(1) << 32);
  if (firstSide <= 257) {
    if (small)
      resampleInto<CH, std::uint32_t, std::uint16_t>(in, out, mx, my, mode);
    else
      resampleInto<CH, std::uint64_t, std::uint16_t>(in, out, mx, my, mode);
  } else {
    if (small)
      resampleInto<CH, std::uint32_t, std::uint32_t>(in, out, mx, my, mode);
    else
      resampleInto<CH, std::uint64_t, std::uint64_t>(in, out, mx, my, mode);
  }
}

void resampleTo(const Plane& in, const OutRows& out, StretchMode mode) {
  const AxisMap mx = mapAxis(in.w, out.w, mode), my = mapAxis(in.h, out.h, mode);
  switch (in.ch) {
    case 1: resampleCh<1>(in, out, mx, my, mode); break;
    case 3: resampleCh<3>(in, out, mx, my, mode); break;
    default: resampleCh<4>(in, out, mx, my, mode); break;
  }
}

Plane resample(const Plane& in, int dw, int dh, StretchMode mode) {
  Plane out;
  out.w = dw;
  out.h = dh;
  out.ch = in.ch;
  out.v.resize(std::size_t(dw) * dh * in.ch);
  resampleTo(in, OutRows{dw, dh, out.v.data(), std::size_t(dw) * std::size_t(in.ch)}, mode);
  return out;
}

Rect intersect(Rect a, Rect b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

Rect boundsOf(const Bitmap& bm) { return Rect{0, 0, bm.width(), bm.height()}; }

// Calls f(row, x) for every pixel of `r` clipped to the target.
template <class F>
void forEachPixel(Bitmap& target, Rect r, F&& f) {
  r = intersect(r, boundsOf(target));
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint8_t* row = target.scanLine(y);
    for (int x = r.left; x < r.right; ++x) f(row, x, y);
  }
}

// Whether pixel (x, y) lies in the ellipse inscribed in r: its centre is tested against the
// ellipse in doubled coordinates, so every test stays in integers.
bool inEllipse(Rect r, int x, int y) {
  const std::int64_t w = r.width(), h = r.height();
  const std::int64_t dx = 2 * std::int64_t(x) + 1 - (std::int64_t(r.left) + r.right);
  const std::int64_t dy = 2 * std::int64_t(y) + 1 - (std::int64_t(r.top) + r.bottom);
  return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

}  // namespace

void stretchPart(const Bitmap& src, Rect srcRect, Bitmap& target, Rect dst, StretchMode mode,
                 bool invert) {
  const int sw = srcRect.width(), sh = srcRect.height();
  const int dw = dst.width(), dh = dst.height();
  if (src.empty() || target.empty() || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const Rect visible = intersect(dst, boundsOf(target));
  if (visible.width() <= 0 || visible.height() <= 0) return;

  // Raw mode works on the stored bytes (or palette indices); colour mode on B, G, R, A values.
  const PixelFormat sf = src.format(), tf = target.format();
  const bool samePalette = src.palette() == target.palette();
  bool raw = sameLayout(sf, tf) &&
             (src.bits() >= 24 || (mode == StretchMode::Default && isIndexed(sf) && samePalette));
  Plane in;
  in.w = sw;
  in.h = sh;
  in.ch = raw ? std::max(1, src.bytesPerPixel()) : 4;
  // Source pixels outside the source bitmap read as 0.
  const Rect srcInside = intersect(srcRect, boundsOf(src));
  const bool rawBytes = raw && !isIndexed(sf);
  const bool resampled = sw != dw || sh != dh;
  // A whole source whose stored pixels are the plane's channels is read where it lies.
  const bool borrow = resampled && srcInside == srcRect && srcRect == boundsOf(src) &&
                      (rawBytes || (!raw && src.bits() == 32));
  if (borrow) {
    in.px = src.scanLine(0);
    in.stride = src.stride();
  } else {
    in.v.assign(std::size_t(sw) * sh * in.ch, 0);
    in.own();
  }
  // Gather: the stored bytes, the palette indices, or B, G, R, A with A = 0 where the source has
  // no alpha.
  for (int y = srcInside.top; y < srcInside.bottom && !borrow; ++y) {
    const std::uint8_t* row = src.scanLine(y);
    std::uint8_t* p = in.at(srcInside.left - srcRect.left, y - srcRect.top);
    const int n = srcInside.width();
    if (rawBytes)
      std::memcpy(p, row + std::size_t(srcInside.left) * in.ch, std::size_t(n) * in.ch);
    else if (raw)
      for (int i = 0; i < n; ++i)
        p[i] = std::uint8_t(readIndex(src.bits(), row, srcInside.left + i));
    else
      readRow(src, y, srcInside.left, n, 0, p);
  }

  if (resampled && rawBytes && !invert && visible == dst && &src != &target) {
    // The whole destination lies in the target, in the same byte layout, and the target is
    // not the source: resample straight into it.
    resampleTo(
        in,
        OutRows{dw, dh, target.scanLine(dst.top) + std::size_t(dst.left) * std::size_t(in.ch),
                target.stride()},
        mode);
    return;
  }
  Plane out = resampled ? resample(in, dw, dh, mode) : std::move(in);

  // Scatter the visible part, inverted first when asked.
  const IndexMapper mapper(target);
  const int tbits = target.bits();
  const unsigned indexAll = isIndexed(tf) ? (1u << tbits) - 1 : 0xFF;
  for (int y = visible.top; y < visible.bottom; ++y) {
    std::uint8_t* row = target.scanLine(y);
    std::uint8_t* p = out.at(visible.left - dst.left, y - dst.top);
    const int n = visible.width();
    if (invert)
      for (std::size_t k = 0; k < std::size_t(n) * std::size_t(out.ch); ++k)
        p[k] = std::uint8_t(~p[k]);
    if (rawBytes)
      std::memcpy(row + std::size_t(visible.left) * out.ch, p, std::size_t(n) * out.ch);
    else if (raw)
      for (int i = 0; i < n; ++i) writeIndex(tbits, row, visible.left + i, p[i] & indexAll);
    else
      writeRow(target, y, visible.left, n, p, true, mapper);
  }
}

void stretch(const Bitmap& src, Bitmap& target, Rect dst, StretchMode mode, bool invert) {
  stretchPart(src, boundsOf(src), target, dst, mode, invert);
}

void blockCopy(const Bitmap& src, Bitmap& target, int x, int y) {
  if (src.empty() || target.empty()) return;
  const Rect r = intersect(Rect{x, y, x + src.width(), y + src.height()}, boundsOf(target));
  if (r.width() <= 0 || r.height() <= 0) return;
  const PixelFormat sf = src.format(), tf = target.format();
  if (sameLayout(sf, tf) && src.bits() >= 16) {
    const std::size_t bpp = std::size_t(src.bytesPerPixel());
    for (int ty = r.top; ty < r.bottom; ++ty)
      std::memcpy(target.scanLine(ty) + std::size_t(r.left) * bpp,
                  src.scanLine(ty - y) + std::size_t(r.left - x) * bpp,
                  std::size_t(r.width()) * bpp);
    return;
  }
  if (sameLayout(sf, tf) && src.palette() == target.palette()) {
    const int bits = src.bits();
    for (int ty = r.top; ty < r.bottom; ++ty) {
      const std::uint8_t* s = src.scanLine(ty - y);
      std::uint8_t* d = target.scanLine(ty);
      for (int tx = r.left; tx < r.right; ++tx) writeIndex(bits, d, tx, readIndex(bits, s, tx - x));
    }
    return;
  }
  const IndexMapper mapper(target);
  std::vector<std::uint8_t> row(std::size_t(r.width()) * 4);
  for (int ty = r.top; ty < r.bottom; ++ty) {
    readRow(src, ty - y, r.left - x, r.width(), 0, row.data());
    writeRow(target, ty, r.left, r.width(), row.data(), true, mapper);
  }
}

void blockAnd(const Bitmap& src, Bitmap& target, int x, int y) {
  if (src.empty() || target.empty()) return;
  const Rect r = intersect(Rect{x, y, x + src.width(), y + src.height()}, boundsOf(target));
  if (r.width() <= 0 || r.height() <= 0) return;
  const PixelFormat sf = src.format(), tf = target.format();
  if (sameLayout(sf, tf) && (src.bits() >= 16 || src.palette() == target.palette())) {
    const int bits = src.bits();
    for (int ty = r.top; ty < r.bottom; ++ty) {
      const std::uint8_t* s = src.scanLine(ty - y);
      std::uint8_t* d = target.scanLine(ty);
      if (bits >= 16) {
        const std::size_t bpp = std::size_t(src.bytesPerPixel());
        const std::uint8_t* sp = s + std::size_t(r.left - x) * bpp;
        std::uint8_t* dp = d + std::size_t(r.left) * bpp;
        for (std::size_t k = 0; k < std::size_t(r.width()) * bpp; ++k) dp[k] &= sp[k];
      } else {
        for (int tx = r.left; tx < r.right; ++tx)
          writeIndex(bits, d, tx, readIndex(bits, d, tx) & readIndex(bits, s, tx - x));
      }
    }
    return;
  }
  // Different formats meet through colour values. A source without alpha ANDs a 32-bit
  // target's alpha byte as black (0) or white (255) by its colour, so a black mask pixel clears
  // the whole pixel and a white one keeps it.
  const IndexMapper mapper(target);
  const std::size_t n = std::size_t(r.width());
  std::vector<std::uint8_t> s(n * 4), t(n * 4);
  for (int ty = r.top; ty < r.bottom; ++ty) {
    readRow(src, ty - y, r.left - x, r.width(), 0, s.data());
    readRow(target, ty, r.left, r.width(), 0, t.data());
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t* sp = &s[4 * i];
      if (!is32(sf)) sp[3] = (sp[0] | sp[1] | sp[2]) == 0 ? 0 : 0xFF;
      for (std::size_t c = 0; c < 4; ++c) t[4 * i + c] &= sp[c];
    }
    writeRow(target, ty, r.left, r.width(), t.data(), true, mapper);
  }
}

void fillRect(Bitmap& target, Rect r, Color c, int alpha) {
  if (target.empty()) return;
  const IndexMapper mapper(target);
  const Bgra v{std::uint8_t(blueOf(c)), std::uint8_t(greenOf(c)), std::uint8_t(redOf(c)),
               std::uint8_t(alpha < 0 ? 0 : alpha & 0xFF)};
  const PixelLayout l = layoutOf(target.format());
  if (isIndexed(l)) {
    const unsigned idx = mapper(v.r, v.g, v.b);
    forEachPixel(target, r,
                 [&](std::uint8_t* row, int x, int) { writeIndex(target.bits(), row, x, idx); });
    return;
  }
  forEachPixel(target, r, [&](std::uint8_t* row, int x, int) {
    writePixel(l, row, x, v, alpha >= 0, mapper);
  });
}

void frameRect(Bitmap& target, Rect r, Color c, int penWidth) {
  if (penWidth <= 0 || r.width() <= 0 || r.height() <= 0) return;
  const int pw = penWidth;
  if (2 * pw >= r.width() || 2 * pw >= r.height()) {
    fillRect(target, r, c);
    return;
  }
  fillRect(target, Rect{r.left, r.top, r.right, r.top + pw}, c);
  fillRect(target, Rect{r.left, r.bottom - pw, r.right, r.bottom}, c);
  fillRect(target, Rect{r.left, r.top + pw, r.left + pw, r.bottom - pw}, c);
  fillRect(target, Rect{r.right - pw, r.top + pw, r.right, r.bottom - pw}, c);
}

void fillEllipse(Bitmap& target, Rect r, Color c) {
  if (target.empty() || r.width() <= 0 || r.height() <= 0) return;
  const IndexMapper mapper(target);
  const Bgra v{std::uint8_t(blueOf(c)), std::uint8_t(greenOf(c)), std::uint8_t(redOf(c)), 0};
  const PixelLayout l = layoutOf(target.format());
  forEachPixel(target, r, [&](std::uint8_t* row, int x, int y) {
    if (inEllipse(r, x, y)) writePixel(l, row, x, v, false, mapper);
  });
}

void invertRect(Bitmap& target, Rect r) {
  const PixelLayout l = layoutOf(target.format());
  forEachPixel(target, r, [&](std::uint8_t* row, int x, int) { invertPixel(l, row, x); });
}

void invertEllipse(Bitmap& target, Rect r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  forEachPixel(target, r, [&](std::uint8_t* row, int x, int y) {
    if (inEllipse(r, x, y)) invertPixel(layoutOf(target.format()), row, x);
  });
}

void invertFrame(Bitmap& target, Rect r, int penWidth) {
  if (penWidth <= 0 || r.width() <= 0 || r.height() <= 0) return;
  const int pw = penWidth;
  if (2 * pw >= r.width() || 2 * pw >= r.height()) {
    invertRect(target, r);
    return;
  }
  // Four bands that do not overlap, so every outline pixel is inverted exactly once.
  invertRect(target, Rect{r.left, r.top, r.right, r.top + pw});
  invertRect(target, Rect{r.left, r.bottom - pw, r.right, r.bottom});
  invertRect(target, Rect{r.left, r.top + pw, r.left + pw, r.bottom - pw});
  invertRect(target, Rect{r.right - pw, r.top + pw, r.right, r.bottom - pw});
}

void drawLine(Bitmap& target, Point p0, Point p1, Color c, int width) {
  if (target.empty()) return;
  width = std::max(1, width);
  const int before = (width - 1) / 2;
  // Bresenham over every point of the line, each one stamped as a width x width square.
  int x = p0.x, y = p0.y;
  const int dx = std::abs(p1.x - p0.x), dy = -std::abs(p1.y - p0.y);
  const int sx = p0.x < p1.x ? 1 : -1, sy = p0.y < p1.y ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (width == 1)
      target.setPixel(x, y, c);
    else
      fillRect(target, Rect{x - before, y - before, x - before + width, y - before + width}, c);
    if (x == p1.x && y == p1.y) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace quorlen
