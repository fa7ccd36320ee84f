#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/fuzz_*.cpp) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz (or $QUORLEN_FUZZ_DIR), replays each target's seed
# corpus (fuzz/corpus/<target>/), then fuzzes each target for SECONDS (default 30), with the
# target's dictionary (fuzz/dict/<target>.dict) when there is one: the first half of that time
# from the seeds and the corpus earlier runs left, the second half from an empty corpus, so
# that the seeds cannot keep the fuzzer away from whole families of inputs they do not resemble.
# New inputs of the seeded half go to build-fuzz/corpus/<target>/, those of the empty-corpus
# half to build-fuzz/fresh/<target>/ (emptied before each run), crashes of both to
# build-fuzz/crashes/<target>/.
#
#   bash scripts/fuzz.sh            # 30 seconds per target: 15 from the seeds, 15 from nothing
#   bash scripts/fuzz.sh 3600       # an hour per target, half of it from an empty corpus
#   bash scripts/fuzz.sh 0          # replay the corpora only
set -euo pipefail
seconds=${1:-30}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORLEN_FUZZ_DIR:-$here/build-fuzz}

# fuzzer-no-link gives the libraries coverage counters, so that libFuzzer sees into the parsers and
# not only into the targets' own files.
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DQUORLEN_FUZZ=ON -DQUORLEN_GUI=OFF -DQUORLEN_TESTS=OFF -DQUORLEN_BENCH=OFF \
  -DQUORLEN_WERROR=${QUORLEN_WERROR:-OFF} >/dev/null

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
    dict=()
    [ -e "$here/fuzz/dict/$t.dict" ] && dict=(-dict="$here/fuzz/dict/$t.dict")
    seeded=$(( (seconds + 1) / 2 ))
    fresh_time=$(( seconds - seeded ))
    echo "fuzz: $t: fuzzing for $seeded s from the seeds"
    "$build/fuzz/$t" -max_total_time="$seeded" -max_len=65536 -print_final_stats=1 \
      -rss_limit_mb=2048 -timeout=10 "${dict[@]}" -artifact_prefix="$crashes/" "$work" "$seeds"
    if [ "$fresh_time" -gt 0 ]; then
      fresh=$build/fresh/$t
      rm -rf "$fresh"
      mkdir -p "$fresh"
      echo "fuzz: $t: fuzzing for $fresh_time s from an empty corpus"
      "$build/fuzz/$t" -max_total_time="$fresh_time" -max_len=65536 -print_final_stats=1 \
        -rss_limit_mb=2048 -timeout=10 "${dict[@]}" -artifact_prefix="$crashes/" "$fresh"
    fi
  fi
done
