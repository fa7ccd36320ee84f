#!/usr/bin/env bash
# The quality suite's figures as a Markdown table: every picture of tests/data/quality made into
# icons at 16, 32, 48 and 256 by quorlen-cli with its defaults, compared with ImageMagick's careful
# result (`-background none -resize WxH -gravity center -extent WxH`) laid over black and white
# (normalised RMSE), beside ImageMagick's own ICO output of that result and ImageMagick's box
# filter. Runs the suite's test program from the build folder (bash scripts/setup.sh builds it).
#
#   bench/quality.sh > table.md
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORLEN_BUILD_DIR:-$here/build}
test=$build/tests/quality/quorlen_quality_tests
[ -x "$test" ] || { echo "quality: $test is not built (run scripts/setup.sh)" >&2; exit 1; }
table=$(mktemp "${TMPDIR:-/tmp}/quorlen-quality.XXXXXX")
trap 'rm -f "$table"' EXIT
QUORLEN_QUALITY_TABLE="$table" "$test" >/dev/null || true
echo "| Picture | Size | Quorlen over black | over white | ImageMagick ICO over black | over white | box filter over black | over white |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
cat "$table"
