#!/usr/bin/env python3
"""Generates the main window's pictures into resources/app/.

The seven 48 x 48 button pictures (RGBA), the 400 x 400 green-to-blue display background (RGB,
24 bits) and the window icon. Plain Python (zlib only) and deterministic, so the committed PNG
files can be rebuilt at any time:
    python3 scripts/make_pictures.py
Shapes are described by distance functions and drawn with 4 x 4 supersampling, so edges are
smooth at this small size.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "app")
SS = 4  # samples per pixel side


def write_png(name, width, height, rows, alpha):
    """rows: list of bytes per row (RGBA when alpha, else RGB)."""
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    colour_type = 6 if alpha else 2
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


# Shapes: functions (x, y) -> True when the point is inside. Coordinates in pixels, 0..48.

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        dx = max(x0 + r - x, 0, x - (x1 - r))
        dy = max(y0 + r - y, 0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            xa, ya = points[i]
            xb, yb = points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                c = not c
        return c
    return inside


def segment(xa, ya, xb, yb, w):
    """A thick line with round ends."""
    dx, dy = xb - xa, yb - ya
    ll = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / ll)) if ll else 0.0
        px, py = xa + t * dx - x, ya + t * dy - y
        return px * px + py * py <= (w / 2) ** 2
    return inside


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


# Paints: functions (x, y) -> (r, g, b). A vertical gradient gives the glyphs some depth.

def vgrad(top, bottom, y0=4, y1=44):
    def paint(_x, y):
        t = max(0.0, min(1.0, (y - y0) / float(y1 - y0)))
        return tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom))
    return paint


def solid(c):
    return lambda _x, _y: c


def render(layers, size=48, shadow=True):
    """layers: list of (shape, paint, opacity). Returns RGBA rows; a soft shadow under it all."""
    acc = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]
    if shadow:
        union_all = union(*[s for s, _, _ in layers])
        for py in range(size):
            for px in range(size):
                cov = 0
                for sy in range(SS):
                    for sx in range(SS):
                        x = px + (sx + 0.5) / SS - 1.2
                        y = py + (sy + 0.5) / SS - 1.6
                        cov += union_all(x, y)
                a = 0.28 * cov / (SS * SS)
                acc[py][px] = (0.0, 0.0, 0.0, a)
    for shape, paint, opacity in layers:
        for py in range(size):
            for px in range(size):
                cov = 0
                for sy in range(SS):
                    for sx in range(SS):
                        cov += shape(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                if not cov:
                    continue
                a = opacity * cov / (SS * SS)
                r, g, b = paint(px + 0.5, py + 0.5)
                dr, dg, db, da = acc[py][px]
                # "over" with straight alpha
                out_a = a + da * (1 - a)
                if out_a <= 0:
                    continue
                mix = lambda s, d: (s * a + d * da * (1 - a)) / out_a
                acc[py][px] = (mix(r, dr), mix(g, dg), mix(b, db), out_a)
    rows = []
    for row in acc:
        rows.append(bytes(v for (r, g, b, a) in row
                          for v in (int(round(r)), int(round(g)), int(round(b)), int(round(255 * a)))))
    return rows


def outlined(shape, inset_shape, edge, fill):
    """A shape drawn as an edge colour with a fill inside (two layers)."""
    return [(shape, edge, 1.0), (inset_shape, fill, 1.0)]


DARK = (40, 52, 70)


def glyph_load():
    # An open folder with a green arrow coming out of it.
    back = rrect(5, 12, 41, 40, 3)
    tab = rrect(5, 9, 19, 16, 2)
    front = polygon([(9, 21), (45, 21), (40, 41), (4, 41)])
    front_in = polygon([(10.4, 22.3), (43.2, 22.3), (38.9, 39.6), (5.8, 39.6)])
    arrow = union(polygon([(30, 2), (40.5, 12), (34, 12), (34, 20), (26, 20), (26, 12), (19.5, 12)]))
    arrow_in = polygon([(30, 3.9), (38, 11), (32.8, 11), (32.8, 18.8), (27.2, 18.8), (27.2, 11), (22, 11)])
    return (outlined(union(back, tab), union(rrect(6.2, 13.2, 39.8, 38.8, 2), rrect(6.2, 10.2, 17.8, 15, 1.5)),
                     solid((150, 100, 20)), vgrad((240, 190, 80), (205, 140, 40)))
            + outlined(front, front_in, solid((160, 105, 20)), vgrad((255, 218, 120), (240, 170, 50)))
            + outlined(arrow, arrow_in, solid((25, 110, 45)), vgrad((120, 220, 120), (40, 160, 70))))


def glyph_capture():
    # A dashed selection frame over a picture, with a crosshair.
    layers = []
    pic = rrect(6, 10, 38, 38, 2)
    layers += outlined(pic, rrect(7.5, 11.5, 36.5, 36.5, 1.5), solid((70, 90, 120)),
                       vgrad((150, 205, 250), (230, 245, 255), 11, 37))
    hill = polygon([(7.5, 36.5), (17, 24), (24, 31), (29, 26), (36.5, 36.5)])
    layers.append((hill, vgrad((90, 180, 80), (50, 130, 60), 24, 37), 1.0))
    layers.append((circle(29, 17, 3.5), solid((250, 200, 60)), 1.0))
    dashes = []
    for i in range(4, 45, 6):
        dashes.append(segment(i, 4, min(i + 3, 44), 4, 2))
        dashes.append(segment(i, 44, min(i + 3, 44), 44, 2))
        dashes.append(segment(4, i, 4, min(i + 3, 44), 2))
        dashes.append(segment(44, i, 44, min(i + 3, 44), 2))
    layers.append((union(*dashes), solid((200, 40, 40)), 1.0))
    cross = union(ring(36, 36, 8, 6), segment(36, 25, 36, 31, 2), segment(36, 41, 36, 47, 2),
                  segment(25, 36, 31, 36, 2), segment(41, 36, 47, 36, 2))
    layers.append((cross, solid(DARK), 1.0))
    return layers


def glyph_modify():
    # A pencil drawn across a small icon grid.
    layers = []
    cells = []
    for gy in range(3):
        for gx in range(3):
            cells.append(((gx + gy) % 2, rrect(5 + gx * 9, 5 + gy * 9, 13 + gx * 9, 13 + gy * 9, 1)))
    for odd, c in cells:
        layers.append((c, solid((120, 170, 235) if odd else (70, 120, 210)), 1.0))
    body = polygon([(16, 38), (38, 16), (44, 22), (22, 44)])
    tip = polygon([(16, 38), (22, 44), (10, 47), (13, 41)])
    lead = polygon([(11.5, 45), (13.4, 42.6), (14.9, 44.2), (10, 47)])
    band = polygon([(35, 19), (38, 16), (44, 22), (41, 25)])
    layers += [(body, vgrad((255, 205, 70), (235, 150, 30), 16, 44), 1.0),
               (segment(17.5, 39.5, 39.5, 17.5, 1.2), solid((200, 120, 20)), 1.0),
               (tip, solid((245, 215, 170)), 1.0),
               (lead, solid(DARK), 1.0),
               (band, solid((225, 90, 110)), 1.0)]
    return layers


def glyph_save():
    # A floppy disk.
    body = rrect(6, 5, 42, 43, 3)
    body_in = rrect(7.5, 6.5, 40.5, 41.5, 2)
    label = rrect(12, 6.5, 36, 20, 1)
    shutter = rrect(14, 27, 34, 41.5, 1.5)
    slot = rrect(27, 29.5, 31, 38, 0.5)
    return (outlined(body, body_in, solid((20, 50, 110)), vgrad((70, 120, 210), (40, 80, 170)))
            + [(label, vgrad((255, 255, 255), (220, 228, 240), 6, 20), 1.0),
               (segment(15, 11, 33, 11, 1.2), solid((150, 170, 200)), 1.0),
               (segment(15, 15, 33, 15, 1.2), solid((150, 170, 200)), 1.0),
               (shutter, vgrad((215, 220, 228), (170, 178, 190), 27, 42), 1.0),
               (slot, solid((60, 70, 90)), 1.0)])


def glyph_help():
    # A blue disc with a white question mark.
    disc = circle(24, 24, 20)
    disc_in = circle(24, 24, 18.5)
    hook = minus(ring(24, 18, 8, 4.2), polygon([(24, 18), (8, 30), (24, 34)]))
    stem = union(rrect(22, 22.5, 26, 30, 1.5), polygon([(24, 24.2), (29.5, 23.2), (26, 28)]))
    dot = circle(24, 35, 2.6)
    return (outlined(disc, disc_in, solid((25, 70, 150)), vgrad((90, 160, 240), (30, 95, 200)))
            + [(ring(24, 24, 17.5, 16), solid((255, 255, 255)), 0.25),
               (union(hook, stem, dot), solid((255, 255, 255)), 1.0)])


def glyph_about():
    # A green disc with a white "i".
    disc = circle(24, 24, 20)
    disc_in = circle(24, 24, 18.5)
    dot = circle(24, 14.5, 3)
    stem = union(rrect(21.5, 20, 26.5, 34.5, 1), rrect(18.5, 20, 26.5, 23, 1), rrect(18.5, 32, 29.5, 35, 1))
    return (outlined(disc, disc_in, solid((20, 110, 60)), vgrad((110, 210, 130), (35, 150, 80)))
            + [(ring(24, 24, 17.5, 16), solid((255, 255, 255)), 0.25),
               (union(dot, stem), solid((255, 255, 255)), 1.0)])


def glyph_home():
    # A house with a red roof and a door.
    roof = polygon([(24, 4), (45, 23), (40, 23), (24, 9), (8, 23), (3, 23)])
    walls = rrect(10, 20, 38, 43, 1)
    walls_in = rrect(11.5, 21, 36.5, 41.5, 0.5)
    door = rrect(20, 29, 28, 41.5, 1)
    window = rrect(30, 25, 35, 30, 0.5)
    chimney = rrect(32, 7, 37, 17, 0.5)
    return ([(chimney, solid((150, 70, 50)), 1.0)]
            + outlined(walls, walls_in, solid((140, 110, 80)), vgrad((250, 238, 210), (225, 205, 170), 20, 43))
            + [(door, vgrad((150, 95, 50), (110, 65, 30), 29, 42), 1.0),
               (circle(26, 35.5, 0.9), solid((250, 210, 90)), 1.0),
               (window, solid((130, 190, 245)), 1.0),
               (roof, vgrad((230, 80, 60), (180, 45, 35), 4, 23), 1.0)])


def window_icon():
    # The program's own icon: a picture frame turning into an icon grid.
    layers = outlined(rrect(4, 4, 44, 44, 6), rrect(5.5, 5.5, 42.5, 42.5, 5), solid((25, 70, 120)),
                      vgrad((60, 170, 90), (40, 90, 190), 5, 43))
    for gy in range(4):
        for gx in range(4):
            if gx + gy >= 3:
                layers.append((rrect(10 + gx * 7.5, 10 + gy * 7.5, 15.5 + gx * 7.5, 15.5 + gy * 7.5, 1),
                               solid((255, 255, 255)), 0.35 + 0.15 * (gx + gy - 3)))
    layers.append((polygon([(10, 10), (26, 10), (10, 26)]), solid((255, 255, 255)), 0.9))
    return layers


def background():
    """400 x 400, green at the top shading to blue at the bottom, with a soft diagonal sheen."""
    top, bottom = (34, 150, 74), (28, 72, 178)
    rows = []
    for y in range(400):
        t = y / 399.0
        t = t * t * (3 - 2 * t)  # smoothstep: calmer at both ends
        base = [a + (b - a) * t for a, b in zip(top, bottom)]
        row = bytearray()
        for x in range(400):
            d = (x + 0.6 * y) / 640.0
            sheen = 14 * math.sin(d * math.pi * 2.2) + 6 * math.sin((x - y) / 57.0)
            row += bytes(max(0, min(255, int(round(c + sheen)))) for c in base)
        rows.append(bytes(row))
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    glyphs = {
        "load.png": glyph_load, "capture.png": glyph_capture, "modify.png": glyph_modify,
        "save.png": glyph_save, "help.png": glyph_help, "about.png": glyph_about,
        "home.png": glyph_home, "quorlen.png": window_icon,
    }
    for name, make in glyphs.items():
        write_png(name, 48, 48, render(make()), alpha=True)
    write_png("background.png", 400, 400, background(), alpha=False)


if __name__ == "__main__":
    main()
