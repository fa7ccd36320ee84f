#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/fuzz_*.cpp) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz (or $QUORLEN_FUZZ_DIR), replays each target's seed
# corpus (fuzz/corpus/<target>/), then fuzzes each target for SECONDS (default 30), with the
# target's dictionary (fuzz/dict/<target>.dict) when there is one.
# New inputs go to build-fuzz/corpus/<target>/, crashes to build-fuzz/crashes/<target>/.
#
#   bash scripts/fuzz.sh            # 30 seconds per target
#   bash scripts/fuzz.sh 3600       # an hour per target
#   bash scripts/fuzz.sh 0          # replay the corpora only
set -euo pipefail
seconds=${1:-30}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORLEN_FUZZ_DIR:-$here/build-fuzz}

# fuzzer-no-link gives the libraries coverage counters, so that libFuzzer sees into the parsers and
# not only into the targets' own files.
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DQUORLEN_FUZZ=ON -DQUORLEN_GUI=OFF -DQUORLEN_TESTS=OFF -DQUORLEN_BENCH=OFF >/dev/null

targets=()
for src in "$here"/fuzz/fuzz_*.cpp; do
  [ -e "$src" ] || continue
  targets+=("$(basename "$src" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets"
  exit 0
fi
cmake --build "$build" -j2 --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for t in "${targets[@]}"; do
  seeds=$here/fuzz/corpus/$t
  work=$build/corpus/$t
  crashes=$build/crashes/$t
  mkdir -p "$seeds" "$work" "$crashes"
  echo "fuzz: $t: replaying $(ls "$seeds" | wc -l) seeds"
  "$build/fuzz/$t" -runs=0 "$seeds"
  if [ "$seconds" -gt 0 ]; then
    echo "fuzz: $t: fuzzing for $seconds s"
    dict=()
    [ -e "$here/fuzz/dict/$t.dict" ] && dict=(-dict="$here/fuzz/dict/$t.dict")
    "$build/fuzz/$t" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
      -rss_limit_mb=2048 -timeout=10 "${dict[@]}" -artifact_prefix="$crashes/" "$work" "$seeds"
  fi
done
