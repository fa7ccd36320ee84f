#!/usr/bin/env python3
"""Generates the capture window's cross picture into resources/capture/.

Plain Python (zlib only), deterministic, so the committed PNG can be rebuilt at any time:
    python3 scripts/make_capture_pictures.py
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "capture")


def write_png(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); writes an 8-bit RGBA PNG."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(bytes(pixel(x, y)))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def cross(x, y):
    """A 48 x 48 sight: a dark ring, a cross through the middle with a gap, a red centre dot."""
    cx = cy = 23.5
    dx, dy = x - cx, y - cy
    r2 = dx * dx + dy * dy
    if r2 <= 2.5 * 2.5:
        return (220, 0, 0, 255)
    if 15.5 * 15.5 <= r2 <= 17.5 * 17.5:
        return (20, 20, 20, 255)
    on_bar = (abs(dx) <= 1.0 or abs(dy) <= 1.0) and r2 >= 6 * 6
    if on_bar and max(abs(dx), abs(dy)) <= 23:
        return (20, 20, 20, 255)
    if (abs(dx) <= 2.0 or abs(dy) <= 2.0) and r2 >= 5 * 5 and max(abs(dx), abs(dy)) <= 24:
        return (255, 255, 255, 255)  # light halo so the cross shows on dark backgrounds
    return (0, 0, 0, 0)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_png("cross.png", 48, 48, cross)
