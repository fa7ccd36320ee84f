// Timings of the editor's per-event pixel work, each with its ratio to copying the same number
// of bytes with memcpy in the same run ("ratio_to_memcpy": how many copies of the data one
// operation costs; the fastest operation against the fastest copy, so other work on a shared
// machine bends it as little as possible; "mean_us" is the mean time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "editor/alpha_adjust.h"
#include "editor/depth.h"
#include "editor/flood_fill.h"
#include "editor/paint.h"
#include "editor/preview.h"
#include "editor/size_page.h"
#include "editor/transparency.h"

namespace quorlen {
namespace {

// Thread CPU time: the ratios stay meaningful on a machine shared with other work.
struct Clock {
  static double Now() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
  }
};

// CPU nanoseconds of one memcpy of `bytes`, the best of several batches.
double MemcpyNs(std::size_t bytes) {
  std::vector<std::uint8_t> a(bytes, 1), b(bytes, 2);
  double best = 1e300;
  for (int batch = 0; batch < 7; ++batch) {
    const int reps = 64;
    const auto t0 = Clock::Now();
    for (int i = 0; i < reps; ++i) {
      std::memcpy(b.data(), a.data(), bytes);
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
    }
    const double ns = (Clock::Now() - t0) / reps;
    best = std::min(best, ns);
  }
  return best;
}

// Times `op` per iteration in CPU time (only the op, not `reset`), and reports the ratio of
// its fastest run to memcpy.
template <class Op, class Reset>
void Measure(benchmark::State& state, std::size_t bytes, Op&& op, Reset&& reset) {
  double total = 0, best = 1e300;
  std::int64_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    state.ResumeTiming();
    const auto t0 = Clock::Now();
    op();
    const double t = Clock::Now() - t0;
    total += t;
    best = std::min(best, t);
    ++n;
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
  state.counters["ratio_to_memcpy"] = best / MemcpyNs(bytes);
  state.counters["mean_us"] = total / double(std::max<std::int64_t>(n, 1)) / 1e3;
}
template <class Op>
void Measure(benchmark::State& state, std::size_t bytes, Op&& op) {
  double total = 0, best = 1e300;
  std::int64_t n = 0;
  for (auto _ : state) {
    const auto t0 = Clock::Now();
    op();
    const double t = Clock::Now() - t0;
    total += t;
    best = std::min(best, t);
    ++n;
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
  state.counters["ratio_to_memcpy"] = best / MemcpyNs(bytes);
  state.counters["mean_us"] = total / double(std::max<std::int64_t>(n, 1)) / 1e3;
}

// A 256 x 256 32-bit picture of noise around a few colours, with some pure white.
Bitmap NoisyIcon(unsigned seed = 7) {
  Bitmap b(256, 256, PixelFormat::Pf32);
  std::mt19937 rng(seed);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      std::uint8_t* p = b.scanLine(y) + x * 4;
      const unsigned r = rng();
      if (r % 5 == 0) {
        p[0] = p[1] = p[2] = 255;
      } else {
        p[0] = std::uint8_t(r >> 8);
        p[1] = std::uint8_t(r >> 16);
        p[2] = std::uint8_t(r >> 24);
      }
      p[3] = 255;
    }
  return b;
}

void BM_ApplyTransparencyAndPreview(benchmark::State& state) {
  const Bitmap view = NoisyIcon();
  const Bitmap region = MakeMask(256, 256, 0);
  const Bitmap tile = DefaultBackgroundTile();
  Bitmap xorBmp(256, 256, PixelFormat::Pf32), andBmp, image3(256, 256, PixelFormat::Pf24);
  const TransparencyChoice t{true, 0xFFFFFF, 12};
  Measure(state, std::size_t(256) * 256 * 4, [&] {
    ApplyTransparency(view, region, t, xorBmp, andBmp);
    RenderTransparencyView(image3, tile, xorBmp, andBmp);
    benchmark::DoNotOptimize(image3.data());
  });
}
BENCHMARK(BM_ApplyTransparencyAndPreview)->Unit(benchmark::kMicrosecond);

void BM_PaintMoveRedraw15X(benchmark::State& state) {
  // alpha:1 every pixel blended over the tile (the worst case); alpha:0 an opaque 24-bit icon
  // with a transparent quarter.
  Bitmap colour = NoisyIcon();
  Bitmap mask = MakeMask(256, 256, 0);
  if (state.range(0) != 0) {
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) colour.scanLine(y)[x * 4 + 3] = std::uint8_t(x);
  } else {
    colour.setFormat(PixelFormat::Pf24);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        if (x < 128 && y < 128) {
          mask.scanLine(y)[x] = 255;
          std::memset(colour.scanLine(y) + x * 3, 0, 3);
        }
  }
  const Bitmap tile = DefaultBackgroundTile();
  Bitmap viewport;
  int step = 0;
  Measure(state, std::size_t(600) * 400 * 3, [&] {
    // The scroll box shows 600 x 400 of the 3840 x 3840 view; the pointer moves each event.
    const Rect visible{1500, 1700, 2100, 2100};
    const int ix = 110 + (step & 31), iy = 120;
    ++step;
    const HoverFootprint f = FootprintFor(ix, iy, 2, BrushShape::Square, 15);
    DrawZoomedIcon(colour, mask, tile, 15, visible, &f, viewport);
    benchmark::DoNotOptimize(viewport.data());
  });
}
BENCHMARK(BM_PaintMoveRedraw15X)->Arg(1)->Arg(0)->ArgName("alpha")->Unit(benchmark::kMicrosecond);

void BM_FillUniform256(benchmark::State& state) {
  static FloodFiller filler;
  Bitmap colour(256, 256, PixelFormat::Pf32);
  Bitmap mask = MakeMask(256, 256, 0);
  int k = 0;
  // Alternating brush colours: every fill recolours the whole image.
  Measure(state, std::size_t(256) * 256 * 4, [&] {
    filler.FillArea(mask, colour, false, 1, (k++ & 1) ? 0x123456 : 0x654321, 255, 100, 100);
    benchmark::DoNotOptimize(colour.data());
  });
  state.counters["seeds"] = filler.LastSeedCount();
}
BENCHMARK(BM_FillUniform256)->Unit(benchmark::kMicrosecond);

// A pixel inside the similar half of the noisy picture (field > 0 there).
constexpr int kNoisySeedX = 10, kNoisySeedY = 10;

void BM_FillNoisyHalfSimilar256(benchmark::State& state) {
  static FloodFiller filler;
  // Noisy greys; about half the pixels lie within the similarity of the clicked colour. The
  // similar half forms large winding areas (a smooth field decides which half a pixel is in),
  // so the fill walks a big irregular region instead of a small random cluster.
  Bitmap base(256, 256, PixelFormat::Pf32);
  std::mt19937 rng(11);
  int similar = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      std::uint8_t* p = base.scanLine(y) + x * 4;
      const double field = std::sin(x / 9.0) + std::sin(y / 7.0) + 0.5 * std::sin((x + y) / 5.0);
      const bool near = field > 0;
      similar += near;
      const int v = near ? 100 + int(rng() % 19) - 9 : 200 + int(rng() % 40);
      p[0] = p[1] = p[2] = std::uint8_t(v);
      p[3] = 255;
    }
  state.counters["similar_share"] = similar / 65536.0;
  const Bitmap baseMask = MakeMask(256, 256, 0);
  Bitmap colour, mask;
  Measure(
      state, std::size_t(256) * 256 * 4,
      [&] {
        filler.FillArea(mask, colour, false, 20, 0x0000FF, 255, kNoisySeedX, kNoisySeedY);
        benchmark::DoNotOptimize(colour.data());
      },
      [&] {
        colour = base;
        mask = baseMask;
      });
  state.counters["seeds"] = filler.LastSeedCount();
}
BENCHMARK(BM_FillNoisyHalfSimilar256)->Unit(benchmark::kMicrosecond);

void BM_AdjustAlpha256(benchmark::State& state) {
  const Bitmap saved = NoisyIcon();
  const Bitmap mask = MakeMask(256, 256, 0);
  const Bitmap region = MakeMask(256, 256, 0);
  Bitmap colour = saved;
  // One recompute: the saved copy back, then the adjustment.
  Measure(state, std::size_t(256) * 256 * 4, [&] {
    colour = saved;
    AdjustAlpha(colour, mask, region, kAlphaDefaultBackground, 0x7F7F7F, kAlphaDefaultTolerance);
    benchmark::DoNotOptimize(colour.data());
  });
}
BENCHMARK(BM_AdjustAlpha256)->Unit(benchmark::kMicrosecond);

void BM_MakeWorkingImages(benchmark::State& state) {
  Bitmap src = NoisyIcon();
  Bitmap srcMask;
  DetectSourceAlpha(src, srcMask, true);
  Bitmap view;
  ComposeSource(src, srcMask, 0xFFFFFF, view);
  SizeChoice c{200, 200, true, state.range(0) != 0, 0, 0};
  Bitmap xorBmp(0, 0, PixelFormat::Pf32), andBmp;
  Measure(state, std::size_t(256) * 256 * 4, [&] {
    MakeWorkingImages(src, srcMask, view, c, xorBmp, andBmp);
    benchmark::DoNotOptimize(xorBmp.data());
  });
}
BENCHMARK(BM_MakeWorkingImages)->Arg(1)->Arg(0)->ArgName("smooth")->Unit(benchmark::kMicrosecond);

void BM_FinishDepth(benchmark::State& state) {
  const Bitmap saved = NoisyIcon();
  const Bitmap savedMask = MakeMask(256, 256, 0);
  Bitmap colour, mask;
  const int item = int(state.range(0));
  Measure(
      state, std::size_t(256) * 256 * 4,
      [&] {
        FinishDepth(colour, mask, item, 255, 0xFFFFFF);
        benchmark::DoNotOptimize(colour.data());
      },
      [&] {
        colour = saved;
        mask = savedMask;
      });
}
BENCHMARK(BM_FinishDepth)->Arg(1)->Arg(2)->ArgName("item")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorlen

BENCHMARK_MAIN();
