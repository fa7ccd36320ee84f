// Timings of the platform's pixel work on icon-sized images. Every benchmark also reports
// `x_memcpy`: its time per iteration divided by the time of a memcpy of the same number of
// bytes, measured in the same run, so results compare across machines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "iconfile/ico_writer.h"
#include "platform/bitmap.h"
#include "platform/draw.h"
#include "platform/icon.h"

namespace {

using namespace quorlen;
using Clock = std::chrono::steady_clock;

Bitmap noise(int w, int h, PixelFormat f, unsigned seed = 1) {
  Bitmap bm(w, h, f);
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < bm.dataSize(); ++i) bm.data()[i] = std::uint8_t(rng());
  return bm;
}

// Seconds of one memcpy of `bytes` bytes (the best of several rounds, warm caches).
double memcpySeconds(std::size_t bytes) {
  std::vector<std::uint8_t> a(bytes, 1), b(bytes, 0);
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const int reps = 200;
    const auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) {
      std::memcpy(b.data(), a.data(), bytes);
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count() / reps);
  }
  return best;
}

// Runs `op` in the benchmark loop and sets the ratio counter against memcpy of `bytes`.
template <class Op>
void runWithRatio(benchmark::State& state, std::size_t bytes, Op&& op) {
  const double copy = memcpySeconds(bytes);
  std::int64_t n = 0;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    op();
    ++n;
  }
  const double per = std::chrono::duration<double>(Clock::now() - t0).count() / double(std::max<std::int64_t>(n, 1));
  state.counters["x_memcpy"] = per / copy;
  state.SetBytesProcessed(std::int64_t(bytes) * n);
}

void BM_HalftoneShrink256to48(benchmark::State& state) {
  const Bitmap src = noise(256, 256, PixelFormat::Pf32);
  Bitmap dst(48, 48, PixelFormat::Pf32);
  runWithRatio(state, src.dataSize(), [&] {
    stretch(src, dst, {0, 0, 48, 48}, StretchMode::Halftone);
    benchmark::DoNotOptimize(dst.data());
  });
}

void BM_HalftoneEnlarge48to256(benchmark::State& state) {
  const Bitmap src = noise(48, 48, PixelFormat::Pf32);
  Bitmap dst(256, 256, PixelFormat::Pf32);
  runWithRatio(state, dst.dataSize(), [&] {
    stretch(src, dst, {0, 0, 256, 256}, StretchMode::Halftone);
    benchmark::DoNotOptimize(dst.data());
  });
}

void BM_DefaultShrink256to48(benchmark::State& state) {
  const Bitmap src = noise(256, 256, PixelFormat::Pf32);
  Bitmap dst(48, 48, PixelFormat::Pf32);
  runWithRatio(state, src.dataSize(), [&] {
    stretch(src, dst, {0, 0, 48, 48}, StretchMode::Default);
    benchmark::DoNotOptimize(dst.data());
  });
}

void BM_DefaultEnlarge48to256(benchmark::State& state) {
  const Bitmap src = noise(48, 48, PixelFormat::Pf32);
  Bitmap dst(256, 256, PixelFormat::Pf32);
  runWithRatio(state, dst.dataSize(), [&] {
    stretch(src, dst, {0, 0, 256, 256}, StretchMode::Default);
    benchmark::DoNotOptimize(dst.data());
  });
}

void convertTo(benchmark::State& state, PixelFormat f) {
  const Bitmap src = noise(256, 256, PixelFormat::Pf24);
  runWithRatio(state, src.dataSize(), [&] {
    Bitmap copy = src;
    copy.setFormat(f);
    benchmark::DoNotOptimize(copy.data());
  });
}
void BM_ConvertTo8Bits(benchmark::State& state) { convertTo(state, PixelFormat::Pf8); }
void BM_ConvertTo4Bits(benchmark::State& state) { convertTo(state, PixelFormat::Pf4); }

void BM_IconFileBytes32(benchmark::State& state) {
  const Bitmap colour = noise(256, 256, PixelFormat::Pf32);
  Bitmap mask(256, 256, PixelFormat::Pf8);
  const Icon icon = *Icon::create(colour, mask);
  const std::size_t bytes = IconFileBytes(icon, 32).size();
  runWithRatio(state, bytes, [&] {
    auto out = IconFileBytes(icon, 32);
    benchmark::DoNotOptimize(out.data());
  });
}

BENCHMARK(BM_HalftoneShrink256to48);
BENCHMARK(BM_HalftoneEnlarge48to256);
BENCHMARK(BM_DefaultShrink256to48);
BENCHMARK(BM_DefaultEnlarge48to256);
BENCHMARK(BM_ConvertTo8Bits);
BENCHMARK(BM_ConvertTo4Bits);
BENCHMARK(BM_IconFileBytes32);

}  // namespace

BENCHMARK_MAIN();
