#!/usr/bin/env bash
# An SVG drawing to a 7-size icon, whole process: `quorlen-cli convert` with seven --size options
# (each size rendered from the drawing) against the peer road, rsvg-convert run once per size and
# ImageMagick's `convert` joining the seven PNG files into one icon. Prints both medians
# (hyperfine, wall time) and the ratio quorlen / peers (goal <= 0.5).
#
#   bench/svg_icon.sh               # the test drawing tests/data/svg/gradient-stroke.svg
#   RUNS=5 bench/svg_icon.sh DRAWING.svg
#
# Needs: cmake, ninja, librsvg2-bin, imagemagick, hyperfine, python3 (scripts/setup.sh).
set -euo pipefail
here=${QUORLEN_SOURCE:-$(cd "$(dirname "$0")/.." && pwd)}
build=${QUORLEN_COMPARE_BUILD:-$here/build-compare}
runs=${RUNS:-10}
drawing=$(realpath "${1:-$here/tests/data/svg/gradient-stroke.svg}")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorlen-svg.XXXXXX")
trap 'rm -rf "$work"' EXIT
for tool in rsvg-convert convert hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "svg_icon: '$tool' is missing (run scripts/setup.sh)" >&2; exit 1; }
done

echo "== building quorlen-cli and quorlen-svg-render (Release) in $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLEN_TESTS=OFF >/dev/null
ninja -C "$build" -j2 quorlen-cli quorlen-svg-render >/dev/null
q="$build/cli/quorlen-cli"
echo "== machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== input: $drawing; $runs runs per command, medians of wall time"

sizes=(256 128 64 48 32 24 16)
cd "$work"
{
  echo '#!/bin/sh'
  echo 'set -e'
  for n in "${sizes[@]}"; do echo "rsvg-convert -w $n -h $n -o $n.png '$drawing'"; done
  echo "convert ${sizes[*]/%/.png} peer.ico"
} > peer.sh
chmod +x peer.sh
args=()
for n in "${sizes[@]}"; do args+=(--size "$n"); done

median() {
  hyperfine -N --runs "$runs" --warmup 1 --style none --export-json m.json "$1" >/dev/null 2>&1
  python3 -c 'import json;r=json.load(open("m.json"))["results"][0];print(r["median"])'
}
ours=$(median "$q convert --force --quiet ${args[*]} $drawing $work/ours.ico")
peer=$(median "$work/peer.sh")
python3 - "$ours" "$peer" <<'PY'
import sys
ours, peer = map(float, sys.argv[1:])
print(f"quorlen-cli convert, 7 sizes:           {ours * 1000:8.1f} ms")
print(f"rsvg-convert x 7 + ImageMagick convert: {peer * 1000:8.1f} ms")
print(f"ratio quorlen / peers: {ours / peer:.2f} (goal <= 0.5)")
PY
