#!/usr/bin/env python3
"""Generates the editor's swatch, cursor and picker pictures into resources/editor/.

Plain Python (zlib only), deterministic, so the committed PNG files can be rebuilt at any time:
    python3 scripts/make_editor_pictures.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "editor")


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


def hex_rgb(h):
    return ((h >> 16) & 255, (h >> 8) & 255, h & 255)


def checker(cell, c1, c2, soften):
    """Checkerboard of square cells; with `soften` the pixels on a cell edge take the mean tint."""
    a, b = hex_rgb(c1), hex_rgb(c2)
    mid = tuple((p + q) // 2 for p, q in zip(a, b))

    def px(x, y):
        if soften and (x % cell in (0, cell - 1) or y % cell in (0, cell - 1)):
            # Edge pixels move half way to the neighbouring tint.
            inner = a if ((x // cell) + (y // cell)) % 2 == 0 else b
            return tuple((p + q) // 2 for p, q in zip(inner, mid)) + (255,)
        c = a if ((x // cell) + (y // cell)) % 2 == 0 else b
        return c + (255,)
    return px


def texture_marble(x, y):
    v = math.sin((x + 1.7 * y) / 6.0 + 2.5 * math.sin(x / 11.0) * math.cos(y / 9.0))
    t = int(200 + 40 * v)
    return (t, t - 12, t - 30, 255)


def texture_weave(x, y):
    band = ((x // 4) + (y // 4)) % 2
    stripe = (x if band else y) % 4
    base = 150 + 20 * stripe
    return (base // 2, base, base - 40 if base > 40 else 0, 255)


def polyline_mask(points, width):
    """Distance test against a polyline: True where a pixel lies within width/2 of it."""
    def inside(x, y):
        px_, py_ = x + 0.5, y + 0.5
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((px_ - x0) * dx + (py_ - y0) * dy) / float(dx * dx + dy * dy)))
            qx, qy = x0 + t * dx, y0 + t * dy
            if (px_ - qx) ** 2 + (py_ - qy) ** 2 <= (width / 2.0) ** 2:
                return True
        return False
    return inside


def outlined(shape_fill, fill, outline=(0, 0, 0)):
    """A shape drawn in `fill` with a one-pixel black outline around it, transparent elsewhere."""
    def px(x, y):
        if shape_fill(x, y):
            return fill + (255,)
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if shape_fill(x + dx, y + dy):
                    return outline + (255,)
        return (0, 0, 0, 0)
    return px


def eyedropper(size, tip):
    """An eyedropper whose tip lies at `tip` and whose bulb points up and right."""
    tx, ty = tip
    s = size / 32.0
    tube = polyline_mask([(tx + 1, ty - 1), (tx + 17 * s, ty - 17 * s)], 3.2 * s)
    bulb_c = (tx + 21 * s, ty - 21 * s)

    def shape(x, y):
        if tube(x, y):
            return True
        return (x + 0.5 - bulb_c[0]) ** 2 + (y + 0.5 - bulb_c[1]) ** 2 <= (5.5 * s) ** 2
    return outlined(shape, (255, 255, 255))


def bucket(x, y):
    # A tilted paint bucket with a drop falling from its lip; the hot spot is the drop's tip (3, 29).
    cx, cy = 17.0, 14.0
    ang = math.radians(-35)
    u = (x + 0.5 - cx) * math.cos(ang) - (y + 0.5 - cy) * math.sin(ang)
    v = (x + 0.5 - cx) * math.sin(ang) + (y + 0.5 - cy) * math.cos(ang)
    body = abs(u) <= 8 and abs(v) <= 7
    drop = (x + 0.5 - 4) ** 2 + (y + 0.5 - 25) ** 2 <= 9 or (3 <= x <= 4 and 18 <= y <= 29)
    if drop:
        return (20, 60, 220, 255)
    if body:
        edge = abs(u) > 7 or abs(v) > 6
        return (0, 0, 0, 255) if edge else (235, 235, 235, 255)
    return (0, 0, 0, 0)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png("texture1.png", 79, 79, texture_marble)
    write_png("texture2.png", 79, 79, texture_weave)
    write_png("tint_checker32.png", 32, 32, checker(8, 0xCDF0F3, 0xFED7CB, False))
    write_png("tint_checker16.png", 16, 16, checker(8, 0xCDF0F3, 0xFED7CB, True))
    write_png("grey_checker16.png", 16, 16, checker(8, 0xFFFFFF, 0xCCCCCC, True))
    write_png("grey_checker32.png", 32, 32, checker(8, 0xFFFFFF, 0xCCCCCC, False))
    # Cursors: colour picker (hot spot at the tip, bottom left) and fill.
    write_png("cursor_getc.png", 32, 32, eyedropper(32, (2, 29)))
    write_png("cursor_fillc.png", 32, 32, bucket)
    # The picker pictures: Image8 (26 x 29) and the pickers laid over the 25 x 25 colour boxes.
    write_png("picker.png", 26, 29, eyedropper(26, (3, 25)))
    small = eyedropper(14, (1, 12))
    write_png("picker_small.png", 25, 25,
              lambda x, y: small(x - 10, y - 1) if x >= 10 and y <= 15 else (0, 0, 0, 0))


if __name__ == "__main__":
    main()
