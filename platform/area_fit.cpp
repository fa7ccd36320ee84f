/*
 * Computes proportion-keeping fitted sizes and resamples pictures by exact integer area averaging.
 * The AreaResampler constructor precomputes the horizontal taps of each destination column and,
 * for each source row, the destination rows it feeds. addRow collapses one source row horizontally
 * into rowSums_ and adds it, weighted, into acc_; result then divides every sum once. feedRows
 * adapts any Bitmap format to addRow, and resampleArea and fitPictureInside chain these steps for
 * a whole bitmap.
 */
#include "platform/area_fit.h"

#include <algorithm>
#include <cstring>

namespace quorlen {

namespace {

// (n + d / 2) / d: the area average's one rounding.
inline std::uint8_t roundedQuotient(std::uint64_t n, std::uint64_t d) {
  // Callers keep n at most 255 × d, so the quotient fits a byte; for example n = 5, d = 2 gives 3.
  return std::uint8_t((n + d / 2) / d);
}

// Taps of destination pixel i along one axis: source pixel j overlaps [i * s, (i + 1) * s) in
// units of 1 / d source pixels by `weight`; the weights of one destination pixel add up to s.
template <class F>
void forEachTap(int s, int d, F&& f) {
  // For s = 3, d = 2: destination 0 takes source 0 with weight 2 and source 1 with weight 1, and
  // destination 1 takes source 1 with weight 1 and source 2 with weight 2, each summing to 3. The
  // products are 64-bit.
  const std::int64_t S = s, D = d;
  for (std::int64_t i = 0; i < D; ++i) {
    const std::int64_t lo = i * S, hi = (i + 1) * S;
    for (std::int64_t j = lo / D; j < S && j * D < hi; ++j) {
      const std::int64_t a = std::max(lo, j * D), b = std::min(hi, (j + 1) * D);
      if (b > a) f(int(i), int(j), std::uint32_t(b - a));
    }
  }
}

}  // namespace

Size fitInside(int sw, int sh, int maxW, int maxH, bool enlarge) {
  if (sw <= 0 || sh <= 0 || maxW <= 0 || maxH <= 0) return Size{};
  if (!enlarge && sw <= maxW && sh <= maxH) return Size{sw, sh};
  const std::int64_t w = sw, h = sh;
  Size out;
  // Cross-multiplying compares the aspect ratios without dividing. For 200 x 100 into 64 x 64, the
  // width becomes 64 and the height becomes 13000 / 400 = 32.
  if (w * maxH >= h * maxW) {
    out.width = maxW;
    out.height = int((2 * h * maxW + w) / (2 * w));
  } else {
    out.height = maxH;
    out.width = int((2 * w * maxH + h) / (2 * h));
  }
  // An extreme ratio such as 1000 x 1 into 64 x 64 would give height 0 without this clamp.
  out.width = std::clamp(out.width, 1, maxW);
  out.height = std::clamp(out.height, 1, maxH);
  return out;
}

Point centredIn(int W, int H, int w, int h) { return Point{W / 2 - w / 2, H / 2 - h / 2}; }

AreaResampler::AreaResampler(int sw, int sh, int dw, int dh, bool withAlpha)
    : sw_(std::max(0, sw)),
      sh_(std::max(0, sh)),
      dw_(std::max(0, dw)),
      dh_(std::max(0, dh)),
      alpha_(withAlpha),
      copy_(sw == dw && sh == dh),
      sums_(withAlpha ? 7 : 3) {
  // A zero side anywhere makes dw_ and dh_ 0, which addRow treats as nothing to do and result as
  // an empty bitmap.
  if (sw_ == 0 || sh_ == 0 || dw_ == 0 || dh_ == 0) {
    dw_ = dh_ = 0;
    copy_ = false;
    return;
  }
  if (copy_) {
    copied_ = Bitmap(dw_, dh_, PixelFormat::Pf32);
    return;
  }
  tapStart_.reserve(std::size_t(dw_) + 1);
  // Taps arrive grouped by destination column in order, so tapStart_ records only where each
  // column's run begins; the trailing loop appends the end offset.
  forEachTap(sw_, dw_, [&](int i, int j, std::uint32_t w) {
    while (tapStart_.size() <= std::size_t(i)) tapStart_.push_back(std::uint32_t(tapSrc_.size()));
    tapSrc_.push_back(j);
    tapWeight_.push_back(w);
  });
  while (tapStart_.size() <= std::size_t(dw_)) tapStart_.push_back(std::uint32_t(tapSrc_.size()));

  // The vertical taps turned around: for each source row, the destination rows it feeds.
  std::vector<std::uint32_t> count(std::size_t(sh_) + 1, 0);
  // A counting sort: it counts taps per source row, builds prefix sums into rowStart_, then places
  // each tap at its row's next free slot in fill.
  forEachTap(sh_, dh_, [&](int, int j, std::uint32_t) { ++count[std::size_t(j) + 1]; });
  rowStart_.assign(std::size_t(sh_) + 1, 0);
  for (std::size_t j = 0; j < std::size_t(sh_); ++j) rowStart_[j + 1] = rowStart_[j] + count[j + 1];
  rowTargets_.resize(rowStart_.back());
  std::vector<std::uint32_t> fill(rowStart_.begin(), rowStart_.end() - 1);
  forEachTap(sh_, dh_, [&](int i, int j, std::uint32_t w) {
    rowTargets_[fill[std::size_t(j)]++] = Target{i, w};
  });

  acc_.assign(std::size_t(dw_) * std::size_t(dh_) * std::size_t(sums_), 0);
  rowSums_.assign(std::size_t(dw_) * std::size_t(sums_), 0);
}

void AreaResampler::addRow(int y, const std::uint8_t* row, int bytesPerPixel) {
  if (y < 0 || y >= sh_ || dw_ == 0) return;
  const std::size_t bpp = std::size_t(bytesPerPixel);
  // The scan stops for good once a non-zero alpha byte is seen; result uses this to decide whether
  // colours are alpha-weighted.
  if (alpha_ && !anyAlpha_) {
    for (int x = 0; x < sw_; ++x)
      if (row[std::size_t(x) * bpp + 3] != 0) {
        anyAlpha_ = true;
        break;
      }
  }
  if (copy_) {
    std::uint8_t* out = copied_.scanLine(y);
    for (int x = 0; x < sw_; ++x, out += 4, row += bpp) {
      out[0] = row[0];
      out[1] = row[1];
      out[2] = row[2];
      out[3] = alpha_ ? row[3] : 0;
    }
    return;
  }
  const std::size_t K = std::size_t(sums_);
  std::uint64_t* sums = rowSums_.data();
  for (int x = 0; x < dw_; ++x, sums += K) {
    std::uint64_t s[7] = {};
    for (std::uint32_t t = tapStart_[std::size_t(x)]; t < tapStart_[std::size_t(x) + 1]; ++t) {
      const std::uint8_t* p = row + std::size_t(tapSrc_[t]) * bpp;
      const std::uint64_t w = tapWeight_[t];
      s[0] += p[0] * w;
      s[1] += p[1] * w;
      s[2] += p[2] * w;
      if (alpha_) {
        // Colours are multiplied by alpha times weight, so transparent source pixels add nothing
        // to slots 3 to 5, and slot 6 holds the weighted alpha.
        const std::uint64_t aw = p[3] * w;
        s[3] += p[0] * aw;
        s[4] += p[1] * aw;
        s[5] += p[2] * aw;
        s[6] += aw;
      }
    }
    for (std::size_t k = 0; k < K; ++k) sums[k] = s[k];
  }
  const std::size_t rowValues = std::size_t(dw_) * K;
  // The horizontally reduced row is added to each destination row it overlaps, scaled by the
  // vertical weight.
  for (std::uint32_t t = rowStart_[std::size_t(y)]; t < rowStart_[std::size_t(y) + 1]; ++t) {
    std::uint64_t* acc = acc_.data() + std::size_t(rowTargets_[t].row) * rowValues;
    const std::uint64_t w = rowTargets_[t].weight;
    for (std::size_t k = 0; k < rowValues; ++k) acc[k] += rowSums_[k] * w;
  }
}

Bitmap AreaResampler::result() const {
  if (dw_ == 0 || dh_ == 0) return Bitmap();
  if (copy_) return copied_;
  Bitmap out(dw_, dh_, PixelFormat::Pf32);
  // A pixel's horizontal weights add up to sw and its vertical ones to sh, so every sum carries
  // the factor sw × sh.
  const std::uint64_t T = std::uint64_t(sw_) * std::uint64_t(sh_);
  const std::size_t K = std::size_t(sums_);
  const bool weighted = alpha_ && anyAlpha_;
  for (int y = 0; y < dh_; ++y) {
    const std::uint64_t* acc = acc_.data() + std::size_t(y) * std::size_t(dw_) * K;
    std::uint8_t* o = out.scanLine(y);
    for (int x = 0; x < dw_; ++x, acc += K, o += 4) {
      if (!weighted) {
        o[0] = roundedQuotient(acc[0], T);
        o[1] = roundedQuotient(acc[1], T);
        o[2] = roundedQuotient(acc[2], T);
        o[3] = 0;
        continue;
      }
      const std::uint64_t A = acc[6];
      const std::uint8_t a = roundedQuotient(A, T);
      // A rounded alpha of 0 gives transparent black even when A is not 0, and it also avoids
      // dividing by A = 0.
      if (a == 0) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      o[0] = roundedQuotient(acc[3], A);
      o[1] = roundedQuotient(acc[4], A);
      o[2] = roundedQuotient(acc[5], A);
      o[3] = a;
    }
  }
  return out;
}

void feedRows(const Bitmap& source, AreaResampler& r) {
  const int bits = source.bits();
  // Device bitmaps also report 32 bits and are passed with their fourth byte.
  if (bits == 32 || bits == 24) {
    for (int y = 0; y < source.height(); ++y) r.addRow(y, source.scanLine(y), bits / 8);
    return;
  }
  // Palette and 16-bit pixels become B, G, R through the bitmap's own format change.
  Bitmap wide = source;
  wide.setFormat(PixelFormat::Pf24);
  for (int y = 0; y < wide.height(); ++y) r.addRow(y, wide.scanLine(y), 3);
}

Bitmap resampleArea(const Bitmap& source, int dw, int dh) {
  if (source.empty() || source.format() == PixelFormat::None) return Bitmap();
  AreaResampler r(source.width(), source.height(), dw, dh, source.bits() == 32);
  feedRows(source, r);
  return r.result();
}

Bitmap fitPictureInside(const Bitmap& source, int maxSide) {
  // enlarge is false, so a picture within maxSide keeps its size and takes the resampler's copy
  // path; an empty source yields 0 x 0 and an empty bitmap.
  const Size s = fitInside(source.width(), source.height(), maxSide, maxSide, false);
  return resampleArea(source, s.width, s.height);
}

}  // namespace quorlen
