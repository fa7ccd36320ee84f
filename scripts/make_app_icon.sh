#!/usr/bin/env bash
# Makes the application's own icon for the desktop's hicolor theme.
#
#   bash scripts/make_app_icon.sh [QUORLEN_CLI]      (default: build/cli/quorlen-cli)
#
# 1. Draws the 256 x 256 source picture resources/desktop/icon-source.png (plain Python, zlib only,
#    deterministic): the main window's icon motif, a picture frame turning into an icon grid.
# 2. Turns it into a 32-bit icon at 16, 24, 32, 48, 64, 128 and 256 pixels with
#    `quorlen-cli convert --size N`, so every size is resampled by Quorlen's own road.
# 3. Unwraps each icon's single image into resources/desktop/icons/NxN/quorlen.png, laid out as
#    the hicolor theme wants it: with `quorlen-cli topng` when the program has that command, else
#    with icotool -x (icoutils), which copies the 32-bit pixels and alpha unchanged.
# The generated PNG files are committed; run this again after changing the drawing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build/cli/quorlen-cli}
out=$here/resources/desktop
sizes=(16 24 32 48 64 128 256)

if [ ! -x "$cli" ]; then
  echo "make_app_icon: $cli is not built (ninja -C build quorlen-cli)" >&2
  exit 1
fi

python3 - "$out/icon-source.png" <<'PY'
import math
import struct
import sys
import zlib

SIZE = 256
U = SIZE / 48.0  # the motif is laid out in the 48-pixel units of the window icon


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def rrect_dist(x0, y0, x1, y1, r):
    """Signed distance (pixels, negative inside) to a rounded rectangle given in motif units."""
    x0, y0, x1, y1, r = x0 * U, y0 * U, x1 * U, y1 * U, r * U
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def dist(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return dist


def convex_dist(points):
    """Signed distance, exact enough for a one-pixel edge, to a convex polygon (clockwise on screen)."""
    pts = [(px * U, py * U) for px, py in points]
    edges = []
    for i, (xa, ya) in enumerate(pts):
        xb, yb = pts[(i + 1) % len(pts)]
        nx, ny = yb - ya, xa - xb
        ln = math.hypot(nx, ny)
        edges.append((xa, ya, nx / ln, ny / ln))

    def dist(x, y):
        return max((x - xa) * nx + (y - ya) * ny for xa, ya, nx, ny in edges)
    return dist


def vgrad(top, bottom, y0, y1):
    y0, y1 = y0 * U, y1 * U

    def paint(_x, y):
        t = clamp((y - y0) / (y1 - y0))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return paint


def solid(c):
    return lambda _x, _y: c


# (distance, paint, opacity, edge softness in pixels); later layers lie on top.
layers = []
# Soft shadow below and to the right of the frame.
layers.append((rrect_dist(4.6, 5.2, 44.6, 45.2, 6), solid((0, 0, 0)), 0.30, 2.2 * U))
layers.append((rrect_dist(4, 4, 44, 44, 6), solid((25, 70, 120)), 1.0, 1.0))
layers.append((rrect_dist(5.5, 5.5, 42.5, 42.5, 5), vgrad((60, 170, 90), (40, 90, 190), 5, 43), 1.0, 1.0))
# A gentle sheen over the upper half of the frame.
layers.append((rrect_dist(5.5, 5.5, 42.5, 24, 5), vgrad((255, 255, 255), (255, 255, 255), 5, 24), 0.10, 1.0))
for gy in range(4):
    for gx in range(4):
        if gx + gy >= 3:
            layers.append((rrect_dist(10 + gx * 7.5, 10 + gy * 7.5, 15.5 + gx * 7.5, 15.5 + gy * 7.5, 1),
                           solid((255, 255, 255)), 0.35 + 0.15 * (gx + gy - 3), 1.0))
layers.append((convex_dist([(10, 10), (26, 10), (10, 26)]), solid((255, 255, 255)), 0.9, 1.0))

pixels = [[(0.0, 0.0, 0.0, 0.0)] * SIZE for _ in range(SIZE)]
for dist, paint, opacity, soft in layers:
    for py in range(SIZE):
        y = py + 0.5
        row = pixels[py]
        for px in range(SIZE):
            x = px + 0.5
            cover = clamp(0.5 - dist(x, y) / soft)
            if cover <= 0.0:
                continue
            a = opacity * cover
            r, g, b = paint(x, y)
            dr, dg, db, da = row[px]
            out_a = a + da * (1 - a)
            mix = lambda s, d: (s * a + d * da * (1 - a)) / out_a
            row[px] = (mix(r, dr), mix(g, dg), mix(b, db), out_a)

raw = b"".join(b"\x00" + bytes(v for (r, g, b, a) in row
                               for v in (round(r), round(g), round(b), round(255 * a)))
               for row in pixels)


def chunk(tag, data):
    body = tag + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


png = (b"\x89PNG\r\n\x1a\n"
       + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(raw, 9))
       + chunk(b"IEND", b""))
with open(sys.argv[1], "wb") as f:
    f.write(png)
PY

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
topng=no
if "$cli" topng --help >/dev/null 2>&1; then topng=yes; fi
for n in "${sizes[@]}"; do
  "$cli" convert --size "$n" --force "$out/icon-source.png" "$work/quorlen-$n.ico"
  dest=$out/icons/${n}x${n}
  mkdir -p "$dest"
  if [ $topng = yes ]; then
    "$cli" topng --force "$work/quorlen-$n.ico" "$dest/quorlen.png"
  else
    rm -rf "$work/x" && mkdir "$work/x"
    icotool -x -o "$work/x" "$work/quorlen-$n.ico"
    mv "$work"/x/*.png "$dest/quorlen.png"
  fi
  echo "make_app_icon: $dest/quorlen.png"
done
