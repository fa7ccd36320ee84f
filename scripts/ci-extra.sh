#!/usr/bin/env bash
# The checks CI runs after the README's test command: the whole test suite built with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, then every fuzz target's corpus
# replayed and each target fuzzed briefly (half of the time from its seeds, half from an empty
# corpus).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

asan=${QUORLEN_ASAN_DIR:-$here/build-asan}
cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORLEN_SANITIZE=ON -DQUORLEN_BENCH=OFF \
  -DQUORLEN_WERROR=${QUORLEN_WERROR:-OFF}
cmake --build "$asan" -j2
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$here/tests/lsan.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$asan" --output-on-failure -j2 --timeout 900

if [ -f scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh "${QUORLEN_FUZZ_SECONDS:-40}"
fi
