#!/usr/bin/env bash
# Makes the two resource-only Windows modules with two icon groups that the thumbnail tests read
# (tests/data/thumbnail/):
#   groups32.dll  PE32 module (i686)
#   groups64.dll  PE32+ module (x86_64)
# Both hold the numbered group 1 (16, 32 and 48 pixels, red) and the named group MAINICON
# (16 and 32 pixels, blue), written in that order, so the red images get the icon image ids 1-3
# and the blue ones 4-5. The resource directory lists named groups before numbered ones: the
# module's own icon is the blue MAINICON, although its images come last.
# Needs python3, the C preprocessor (cpp) and the mingw-w64 binutils (binutils-mingw-w64-i686,
# binutils-mingw-w64-x86-64).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/tests/data/thumbnail
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import struct, sys

def block(size, rgb):
    # 32 bits with alpha: an opaque disc on transparent corners, a soft ring at its edge.
    w = h = size
    rows = bytearray()
    c = (size - 1) / 2
    for y in range(h - 1, -1, -1):  # bottom row first
        for x in range(w):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5 / (size / 2)
            a = 255 if d < 0.8 else (128 if d < 0.95 else 0)
            rows += bytes((rgb[2], rgb[1], rgb[0], a))
    mstride = ((w + 31) // 32) * 4
    mask = bytes(mstride * h)
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, len(rows), 0, 0, 0, 0)
    return header + bytes(rows) + mask

def icon(path, sizes, rgb):
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    blocks = b""
    for s in sizes:
        b = block(s, rgb)
        data += struct.pack("<BBBBHHII", s & 255, s & 255, 0, 0, 1, 32, len(b), offset)
        offset += len(b)
        blocks += b
    open(path, "wb").write(data + blocks)

icon(sys.argv[1] + "/red.ico", [16, 32, 48], (220, 30, 30))
icon(sys.argv[1] + "/blue.ico", [16, 32], (30, 60, 220))
PY

printf '1 ICON "%s"\nMAINICON ICON "%s"\n' "$work/red.ico" "$work/blue.ico" > "$work/groups.rc"
x86_64-w64-mingw32-windres --preprocessor=cpp -i "$work/groups.rc" -o "$work/groups64.o"
x86_64-w64-mingw32-ld -shared -e 0 -s -o "$out/groups64.dll" "$work/groups64.o"
i686-w64-mingw32-windres --preprocessor=cpp -i "$work/groups.rc" -o "$work/groups32.o"
i686-w64-mingw32-ld -shared -e 0 -s -o "$out/groups32.dll" "$work/groups32.o"
ls -l "$out/groups32.dll" "$out/groups64.dll"
