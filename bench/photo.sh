#!/usr/bin/env bash
# A phone-sized photo to an icon, whole process: an 8000 x 6000 JPEG (48 megapixels) to a 48 x 48
# icon with quorlen-cli against ImageMagick's `convert IN -resize 48x48 OUT.ico`. Prints both
# medians (hyperfine), the ratio quorlen / ImageMagick (goal <= 0.2) and each program's peak
# resident memory (goal for quorlen <= 120 MB).
#
#   bench/photo.sh            # 10 runs per command
#   RUNS=5 bench/photo.sh
#
# Needs: cmake, ninja, imagemagick, hyperfine, python3 (scripts/setup.sh installs them).
set -euo pipefail
here=${QUORLEN_SOURCE:-$(cd "$(dirname "$0")/.." && pwd)}
build=${QUORLEN_COMPARE_BUILD:-$here/build-compare}
runs=${RUNS:-10}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorlen-photo.XXXXXX")
trap 'rm -rf "$work"' EXIT
for tool in convert hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "photo: '$tool' is missing (run scripts/setup.sh)" >&2; exit 1; }
done

echo "== building quorlen-cli (Release) in $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLEN_TESTS=OFF >/dev/null
ninja -C "$build" -j2 quorlen-cli >/dev/null
q="$build/cli/quorlen-cli"
echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== peer: $(convert -version | head -1 | cut -d' ' -f2-3), $runs runs per command, medians of wall time"

cd "$work"
# A plasma fractal enlarged to 8000 x 6000 with sensor-like noise, saved as a camera would
# (quality 90, 4:2:0): about 11 MB.
convert -size 512x512 -seed 7 plasma:fractal -blur 0x1 -depth 8 small.png
convert small.png -resize 8000x6000! -seed 7 -attenuate 0.4 +noise Gaussian -quality 90 \
  -sampling-factor 2x2 photo.jpg
echo "== input: $(identify -format '%wx%h %[size]' photo.jpg)"

median() {
  hyperfine -N --runs "$runs" --warmup 1 --style none --export-json m.json "$1" >/dev/null 2>&1
  python3 -c 'import json;r=json.load(open("m.json"))["results"][0];print(r["median"])'
}
# Peak resident memory (MB) of one run of a command.
peak() {
  python3 -c 'import resource,subprocess,sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print("%.1f" % (resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024))' "$@"
}

qt=$(median "$q convert --force --size 48 photo.jpg q.ico")
mt=$(median "convert photo.jpg -resize 48x48 m.ico")
qm=$(peak "$q" convert --force --size 48 photo.jpg q.ico)
mm=$(peak convert photo.jpg -resize 48x48 m.ico)
python3 - "$qt" "$mt" "$qm" "$mm" <<'PY'
import sys
qt, mt, qm, mm = map(float, sys.argv[1:])
r = qt / mt
print(f"8000x6000 JPEG -> 48x48 icon   quorlen {qt*1e3:8.1f} ms  ImageMagick {mt*1e3:8.1f} ms"
      f"  ratio {r:5.3f}  goal <= 0.2 {'met' if r <= 0.2 else 'NOT met'}")
print(f"peak memory                    quorlen {qm:8.1f} MB  ImageMagick {mm:8.1f} MB"
      f"  goal <= 120 MB {'met' if qm <= 120 else 'NOT met'}")
PY
