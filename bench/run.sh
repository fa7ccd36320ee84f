#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/, or $QUORLEN_BENCH_BUILD) and runs them: the
# platform's and the editor's pixel work with their ratios to memcpy (x_memcpy,
# ratio_to_memcpy), and a whole convert against decoding the PNG (ratio_to_decode).
# Extra arguments go to every program, e.g. bench/run.sh --benchmark_filter=Halftone
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORLEN_BENCH_BUILD:-$here/build-bench}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 bench_platform bench_editor bench_convert >/dev/null
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
for b in bench_platform bench_editor bench_convert; do
  "$build/bench/$b" --benchmark_min_time=0.5 "$@"
done
