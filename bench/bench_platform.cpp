// Timings of the platform's pixel work on icon-sized images. Every benchmark also reports
// `x_memcpy`: its time per iteration divided by the time of a memcpy of the same number of
// bytes, measured in the same run, so results compare across machines. Both are thread CPU
// times, so the ratios hold on a machine shared with other work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "iconfile/ico_writer.h"
#include "iconfile/icon_file_builder.h"
#include "iconfile/splitter.h"
#include "platform/bitmap.h"
#include "platform/draw.h"
#include "platform/file_io.h"
#include "platform/icon.h"

namespace {

using namespace quorlen;
double cpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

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
    const double t0 = cpuSeconds();
    for (int i = 0; i < reps; ++i) {
      std::memcpy(b.data(), a.data(), bytes);
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
    }
    best = std::min(best, (cpuSeconds() - t0) / reps);
  }
  return best;
}

// Runs `op` in the benchmark loop and sets the ratio counter against memcpy of `bytes`: the
// fastest iteration against the fastest copy, so work of other processes on a shared machine
// (which only ever adds time) bends the ratio as little as possible. `mean_us` is the mean.
template <class Op>
void runWithRatio(benchmark::State& state, std::size_t bytes, Op&& op) {
  const double copy = memcpySeconds(bytes);
  std::int64_t n = 0;
  double best = 1e9, total = 0;
  for (auto _ : state) {
    const double t0 = cpuSeconds();
    op();
    const double t = cpuSeconds() - t0;
    best = std::min(best, t);
    total += t;
    ++n;
  }
  state.counters["x_memcpy"] = best / copy;
  state.counters["mean_us"] = total / double(std::max<std::int64_t>(n, 1)) * 1e6;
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

// A private folder under /tmp for the benchmarks that write files, removed at exit.
const std::string& scratchDir() {
  static const struct Dir {
    std::string path;
    Dir() {
      char tmpl[] = "/tmp/quorlen-bench-XXXXXX";
      path = std::string(::mkdtemp(tmpl)) + "/";
    }
    ~Dir() { std::filesystem::remove_all(path); }
  } dir;
  return dir.path;
}

// WriteIconFile of a 256 x 256 32-bit icon to disk (through a temporary file, flushed, renamed).
void BM_WriteIconFile32(benchmark::State& state) {
  Bitmap colour = noise(256, 256, PixelFormat::Pf32);
  Bitmap mask(256, 256, PixelFormat::Pf8);
  const std::string path = scratchDir() + "write.ico";
  const std::size_t bytes = IconFileBytes(*Icon::create(colour, mask), 32).size();
  runWithRatio(state, bytes, [&] { benchmark::DoNotOptimize(WriteIconFile(colour, mask, path)); });
}

// ExtractIcons on a 10-image icon file (16 to 256 pixels, 32 bits): one single-image file
// written per image. The ratio is to copying the icon file's bytes.
void BM_ExtractIcons10(benchmark::State& state) {
  const std::string dir = scratchDir();
  const int sides[10] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
  IconFileBuilder ten;
  std::vector<Icon> icons;
  for (int k = 0; k < 10; ++k) {
    Bitmap colour = noise(sides[k], sides[k], PixelFormat::Pf32, unsigned(k + 3));
    Bitmap mask(sides[k], sides[k], PixelFormat::Pf8);
    icons.push_back(*Icon::create(colour, mask));
  }
  for (const Icon& icon : icons) ten.addIcon(icon, 32);
  const std::vector<std::uint8_t> file = ten.bytes();
  const std::string path = dir + "ten.ico", work = dir + "work/";
  writeFileAtomic(path, file, false);
  std::filesystem::create_directories(work);
  runWithRatio(state, file.size(), [&] {
    std::vector<std::string> files, descs;
    benchmark::DoNotOptimize(ExtractIcons(path, files, descs, work));
    for (const auto& f : files) std::filesystem::remove(f);
  });
}

BENCHMARK(BM_HalftoneShrink256to48);
BENCHMARK(BM_HalftoneEnlarge48to256);
BENCHMARK(BM_DefaultShrink256to48);
BENCHMARK(BM_DefaultEnlarge48to256);
BENCHMARK(BM_ConvertTo8Bits);
BENCHMARK(BM_ConvertTo4Bits);
BENCHMARK(BM_IconFileBytes32);
BENCHMARK(BM_WriteIconFile32);
BENCHMARK(BM_ExtractIcons10);

}  // namespace

BENCHMARK_MAIN();
