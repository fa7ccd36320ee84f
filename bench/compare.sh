#!/usr/bin/env bash
# Whole-process timings of quorlen-cli against ImageMagick and icoutils on the same files.
# Builds quorlen-cli in Release (its own build folder), makes the input files, runs every
# command several times with hyperfine and prints one line per case: both medians and the
# ratio quorlen / peer (below 1: quorlen is faster). Then runs the in-process check
# (bench_convert: a whole convert against decoding the same PNG alone), the start-up of the
# windowed program against a minimal Qt Widgets program, and the peak memory of a whole
# picture -> wizard -> icon run at 256 x 256 (QUORLEN_COMPARE_GUI=0 skips these two and Qt).
#
#   bench/compare.sh              # 10 runs per command
#   RUNS=30 bench/compare.sh
#
# Needs: cmake, ninja, imagemagick (convert), icoutils (icotool, wrestool), hyperfine and
# binutils-mingw-w64-x86-64 (windres and ld make the test DLL) - all installed by scripts/setup.sh.
set -euo pipefail
here=${QUORLEN_SOURCE:-$(cd "$(dirname "$0")/.." && pwd)}
build=${QUORLEN_COMPARE_BUILD:-$here/build-compare}
runs=${RUNS:-10}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorlen-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

for tool in convert icotool wrestool hyperfine x86_64-w64-mingw32-windres x86_64-w64-mingw32-ld python3; do
  command -v "$tool" >/dev/null || { echo "compare: '$tool' is missing (run scripts/setup.sh)" >&2; exit 1; }
done

gui=${QUORLEN_COMPARE_GUI:-1}
targets=(quorlen-cli bench_convert)
if [ "$gui" = 1 ]; then targets+=(startup_probe startup_minimal memory_probe); gui_flag=ON; else gui_flag=OFF; fi
echo "== building Release in $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLEN_GUI=$gui_flag \
  -DQUORLEN_TESTS=OFF >/dev/null
ninja -C "$build" -j2 "${targets[@]}" >/dev/null
q="$build/cli/quorlen-cli"

echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(uname -sr)"
echo "== load average: $(cut -d' ' -f1-3 /proc/loadavg); $runs runs per command, medians of wall time"
echo "== peers: $(convert -version | head -1 | cut -d' ' -f2-3), icoutils $(icotool --version | head -1 | awk '{print $NF}'), $(hyperfine --version)"

cd "$work"
# A 512x512 photo-like picture: a blurred plasma fractal, 8 bits per channel, no alpha.
convert -size 512x512 -seed 7 plasma:fractal -blur 0x1 -depth 8 photo.png
# A 20-image icon file joined from single-image icons of the picture.
sizes=(16 20 24 32 40 48 64 72 96 128)
for s in "${sizes[@]}"; do
  "$q" convert --force --size "$s" photo.png "s$s.ico"
  "$q" convert --force --size "$s" --depth 8 photo.png "p$s.ico"
done
singles=()
for s in "${sizes[@]}"; do singles+=("s$s.ico" "p$s.ico"); done
"$q" join twenty.ico "${singles[@]}"
# A DLL with 1800 icon images: 600 icon groups of 16, 32 and 48 pixels, made with windres.
"$q" join three.ico s16.ico s32.ico s48.ico
for i in $(seq 1 600); do echo "$i ICON \"three.ico\""; done >many.rc
x86_64-w64-mingw32-windres --preprocessor=cpp many.rc -O coff -o many.o
x86_64-w64-mingw32-ld -shared --dll -e 0 -o many.dll many.o
dll_images=$(wrestool -l --type=3 many.dll | wc -l)
q_dll_images=$("$q" list many.dll | wc -l)
mkdir -p xq xw
# A real library: Wine's shell32.dll (1840 icon images, 18 of them 16 x 16 monochrome ones of 176
# bytes). From an installed libwine, from $QUORLEN_WINE_DLLS, or unpacked from the libwine package
# (apt-get download, nothing installed); left out when none of these is possible.
shell32=${QUORLEN_WINE_DLLS:-/usr/lib/x86_64-linux-gnu/wine/x86_64-windows}/shell32.dll
if [ ! -f "$shell32" ] && command -v apt-get >/dev/null &&
  (mkdir -p wine && cd wine && apt-get download -q libwine >/dev/null 2>&1); then
  dpkg-deb --fsys-tarfile wine/libwine_*.deb |
    tar -x -C wine ./usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shell32.dll 2>/dev/null || true
  shell32=$work/wine/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shell32.dll
fi

# "MEDIAN_WALL MEAN_CPU" seconds of a command (hyperfine, no shell in between); CPU is user +
# system time, which other work on a shared machine disturbs less than the wall clock.
median() {
  hyperfine -N --runs "$runs" --warmup 2 --style none --export-json m.json "$@" >/dev/null 2>&1 ||
    hyperfine --runs "$runs" --warmup 2 --style none --export-json m.json "$@" >/dev/null
  python3 -c 'import json;r=json.load(open("m.json"))["results"][0];print(r["median"],r["user"]+r["system"])'
}
# line CASE GOAL "QUORLEN_WALL QUORLEN_CPU" "PEER_WALL PEER_CPU" [QUORLEN_DIVISOR PEER_DIVISOR]
line() {
  python3 - "$@" <<'EOF'
import sys
case, goal = sys.argv[1], float(sys.argv[2])
qw, qc = map(float, sys.argv[3].split())
pw, pc = map(float, sys.argv[4].split())
qd = float(sys.argv[5]) if len(sys.argv) > 5 else 1.0
pd = float(sys.argv[6]) if len(sys.argv) > 6 else 1.0
unit = "per image" if len(sys.argv) > 5 else "whole run"
r, rc = (qw / qd) / (pw / pd), (qc / qd) / (pc / pd)
ok = "met" if r <= goal else "NOT met"
print(f"{case:<46} quorlen {qw/qd*1e3:9.3f} ms  peer {pw/pd*1e3:9.3f} ms  ratio {r:6.2f}"
      f"  (cpu {qc/qd*1e3:8.3f} / {pc/pd*1e3:8.3f} ms = {rc:5.2f})  goal <= {sys.argv[2]} {ok}, {unit}")
EOF
}

echo
line "512 PNG -> 48x48 32-bit icon" 0.5 \
  "$(median "$q convert --force --size 48 photo.png q48.ico")" \
  "$(median "convert photo.png -resize 48x48 m48.ico")"
if "$q" convert --force --size 256 --size 48 --size 32 --size 24 --size 16 photo.png multi.ico 2>/dev/null &&
  [ "$("$q" list multi.ico | wc -l)" -eq 5 ]; then
  line "512 PNG -> 256/48/32/24/16 icon" 0.25 \
    "$(median "$q convert --force --size 256 --size 48 --size 32 --size 24 --size 16 photo.png multi.ico")" \
    "$(median "convert photo.png -define icon:auto-resize=256,48,32,24,16 mmulti.ico")"
else
  echo "512 PNG -> 256/48/32/24/16 icon              pending: quorlen-cli convert takes one --size only"
fi
if [ -f "$shell32" ]; then
  line "list shell32.dll ($("$q" list "$shell32" | wc -l) of $(wrestool -l --type=3 "$shell32" | wc -l) images)" 0.5 \
    "$(median "$q list $shell32")" "$(median "wrestool -l --type=3 $shell32")"
else
  echo "list shell32.dll                                skipped: no libwine (set QUORLEN_WINE_DLLS)"
fi
line "list DLL icon images ($q_dll_images of $dll_images)" 0.5 \
  "$(median "$q list many.dll")" "$(median "wrestool -l --type=3 many.dll")"
line "extract DLL icon images ($q_dll_images of $dll_images)" 0.5 \
  "$(median "$q extract many.dll xq")" "$(median "wrestool -x --type=3 -R -o xw many.dll")" \
  "$q_dll_images" "$dll_images"
line "list a 20-image icon file" 1 "$(median "$q list twenty.ico")" "$(median "icotool -l twenty.ico")"

echo
echo "== in process: whole convert of the 512x512 PNG against decoding it alone (goal <= 1.5)"
"$build/bench/bench_convert" "$work/photo.png" --benchmark_min_time=0.5 2>/dev/null | grep -E '^BM_|ratio'

[ "$gui" = 1 ] || exit 0
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/xdg"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
# median of five in-process start-up times (main() to the window shown) of a probe
inproc() { for i in 1 2 3 4 5; do "$1" | awk '{print $4}'; done | sort -n | sed -n 3p; }
echo
line "start-up to the main window shown (vs minimal Qt)" 1.5 \
  "$(median "$build/bench/startup_probe")" "$(median "$build/bench/startup_minimal")"
echo "   in process, main() to shown (median of 5): quorlen $(inproc "$build/bench/startup_probe") ms," \
  "minimal $(inproc "$build/bench/startup_minimal") ms"
echo
echo "== peak memory, picture -> wizard -> 256x256 32-bit icon (goal <= 120 MB)"
"$build/bench/memory_probe" photo.png wizard.ico 2>/dev/null
