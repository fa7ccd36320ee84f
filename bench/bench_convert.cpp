// A whole picture-to-icon convert (what quorlen-cli convert does, up to the icon file's bytes)
// against decoding the same PNG alone, in the same run: the convert's own work on top of the
// decoder is what the ratio shows.
//
//   bench_convert [PICTURE.png] [benchmark flags]
//
// Without a PNG a 512 x 512 photo-like picture (smooth gradients with grain) is made in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor/convert_road.h"
#include "iconfile/ico_writer.h"
#include "platform/file_io.h"
#include "platform/icon.h"
#include "platform/png_codec.h"

namespace {

using namespace quorlen;

std::vector<std::uint8_t> g_png;
std::string g_pngPath;

double cpuNs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

std::vector<std::uint8_t> makePhotoPng() {
  Bitmap bm(512, 512, PixelFormat::Pf32);
  std::mt19937 rng(5);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      std::uint8_t* p = bm.scanLine(y) + x * 4;
      const double u = x / 512.0, v = y / 512.0;
      const int grain = int(rng() % 9) - 4;
      auto chan = [&](double f) { return std::uint8_t(std::clamp(int(f * 255) + grain, 0, 255)); };
      p[0] = chan(0.5 + 0.5 * std::sin(6 * u + 2 * v));
      p[1] = chan(0.5 + 0.5 * std::cos(4 * v - 3 * u));
      p[2] = chan(u * v);
      p[3] = 255;
    }
  return encodePngRgba(bm);
}

std::vector<std::uint8_t> wholeConvert(int side) {
  PictureResult picture = LoadPictureFile(g_pngPath);
  ConvertOptions o;
  o.width = o.height = side;
  ConvertResult r = ConvertPicture(*picture.bitmap, o);
  const std::optional<Icon> icon = Icon::create(r.xorBmp, r.andBmp);
  return IconFileBytes(*icon, iconDepthOf(r.xorBmp));
}

// The fastest iteration of `op` in CPU time (other work on a shared machine only adds time).
template <class Op>
double timeOp(benchmark::State& state, Op&& op) {
  double best = 1e300;
  for (auto _ : state) {
    const double t0 = cpuNs();
    op();
    best = std::min(best, cpuNs() - t0);
  }
  return best;
}

// Decoding alone: the file read and the PNG decode.
double decodeOnceNs() {
  double best = 1e300;
  for (int i = 0; i < 5; ++i) {
    const double t0 = cpuNs();
    auto bytes = readWholeFile(g_pngPath);
    auto img = decodePng(*bytes);
    benchmark::DoNotOptimize(img->rgba.data());
    best = std::min(best, cpuNs() - t0);
  }
  return best;
}

// `ms`: the fastest run.
void BM_DecodePng(benchmark::State& state) {
  const double ns = timeOp(state, [] {
    auto bytes = readWholeFile(g_pngPath);
    auto img = decodePng(*bytes);
    benchmark::DoNotOptimize(img->rgba.data());
  });
  state.counters["ms"] = ns / 1e6;
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

// ratio_to_decode: the whole convert's best CPU time over the best decode time in this run.
void BM_WholeConvert(benchmark::State& state) {
  const int side = int(state.range(0));
  const double ns = timeOp(state, [side] {
    auto bytes = wholeConvert(side);
    benchmark::DoNotOptimize(bytes.data());
  });
  state.counters["ms"] = ns / 1e6;
  state.counters["ratio_to_decode"] = ns / decodeOnceNs();
}
BENCHMARK(BM_WholeConvert)->Arg(48)->Arg(256)->ArgName("size")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A first argument that is not a flag names the PNG.
  if (argc > 1 && argv[1][0] != '-') {
    g_pngPath = argv[1];
    for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
    --argc;
  } else {
    g_png = makePhotoPng();
    g_pngPath = "/tmp/quorlen-bench-convert-" + std::to_string(::getpid()) + ".png";
    writeFileAtomic(g_pngPath, g_png, false);
  }
  if (!readWholeFile(g_pngPath) || !decodePngFile(g_pngPath)) {
    std::fprintf(stderr, "bench_convert: cannot decode '%s'\n", g_pngPath.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_png.empty()) std::remove(g_pngPath.c_str());
  return 0;
}
