#!/usr/bin/env bash
# Makes the small icon file and the two resource-only Windows modules the iconfile and cli tests
# read (tests/data/iconfile/):
#   multi.ico   16x16 1 bit (176-byte block), 16x16 4 bits, 32x32 8 bits, 48x48 32 bits as bitmaps
#               and 256x256 32 bits as a PNG stream
#   icons32.dll PE32 module (i686) with multi.ico as icon 1
#   icons64.dll PE32+ module (x86_64) with the same icon
# Needs python3, the C preprocessor (cpp) and the mingw-w64 binutils (binutils-mingw-w64-i686,
# binutils-mingw-w64-x86-64).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/tests/data/iconfile
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$out/multi.ico" <<'PY'
import struct, sys, zlib

def bmp_block(w, h, bits):
    if bits <= 8:
        n = 1 << bits
        palette = b"".join(struct.pack("<BBBB", (i * 37) & 255, (i * 91) & 255, (i * 53) & 255, 0)
                           for i in range(n))
    else:
        n, palette = 0, b""
    stride = ((bits * w + 31) // 32) * 4
    rows = bytearray()
    for y in range(h):
        row = bytearray(stride)
        for x in range(w):
            v = (x + 2 * y) % (1 << min(bits, 8))
            if bits <= 8:
                bit = x * bits
                row[bit // 8] |= v << (8 - bits - bit % 8)
            else:
                px = struct.pack("<BBBB", (x * 5) & 255, (y * 5) & 255, 128, 255 if x > y else 96)
                row[x * bits // 8:(x + 1) * bits // 8] = px[:bits // 8]
        rows += row
    mstride = ((w + 31) // 32) * 4
    mask = bytearray(mstride * h)
    for y in range(h):
        for x in range(w):
            if (x + y) % 7 == 0:
                mask[y * mstride + x // 8] |= 0x80 >> (x % 8)
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bits, 0, stride * h, 0, 0, n, 0)
    return header + palette + bytes(rows) + bytes(mask)

def png_block(w, h):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw += bytes(((x // 32) * 32, (y // 32) * 32, 200, 255 if (x // 16 + y // 16) % 2 else 128))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))

images = [(16, 1, bmp_block(16, 16, 1)), (16, 4, bmp_block(16, 16, 4)), (32, 8, bmp_block(32, 32, 8)),
          (48, 32, bmp_block(48, 48, 32)), (256, 32, png_block(256, 256))]
data = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
blocks = b""
for size, bits, block in images:
    colours = (1 << bits) if bits < 8 else 0
    data += struct.pack("<BBBBHHII", size & 255, size & 255, colours, 0, 1, bits, len(block), offset)
    offset += len(block)
    blocks += block
open(sys.argv[1], "wb").write(data + blocks)
PY

printf '1 ICON "%s"\n' "$out/multi.ico" > "$work/icons.rc"
x86_64-w64-mingw32-windres --preprocessor=cpp -i "$work/icons.rc" -o "$work/icons64.o"
x86_64-w64-mingw32-ld -shared -e 0 -s -o "$out/icons64.dll" "$work/icons64.o"
i686-w64-mingw32-windres --preprocessor=cpp -i "$work/icons.rc" -o "$work/icons32.o"
i686-w64-mingw32-ld -shared -e 0 -s -o "$out/icons32.dll" "$work/icons32.o"
ls -l "$out/multi.ico" "$out/icons32.dll" "$out/icons64.dll"
