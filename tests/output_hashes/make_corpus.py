#!/usr/bin/env python3
"""Writes the hand-made part of the output-hash corpus: BMP pictures of every stored form and
small icon and cursor files of the depths that the real fixtures lack. Every byte is laid out
here, field by field, so the files do not depend on the program they check. Run it from this
folder; it rewrites corpus/*.bmp, corpus/*.ico and corpus/*.cur."""
import math
import os
import struct

W, H = 37, 23  # odd sizes: rows need padding at every depth


def colour(x, y):
    """A picture with edges, gradients and a flat white corner (for the transparent key)."""
    if x < 6 and y < 5:
        return (255, 255, 255)
    r = (x * 255) // (W - 1)
    g = (y * 255) // (H - 1)
    b = ((x + y) * 97) % 256
    if (x - 24) ** 2 + (y - 11) ** 2 < 36:
        return (220, 30, 40)
    return (r, g, b)


def alpha(x, y):
    d = math.hypot(x - W / 2, y - H / 2) / (H / 2)
    return max(0, min(255, int(round(255 * (1.2 - d)))))


def stride(bits, w):
    return ((bits * w + 31) // 32) * 4


def file_header(total, off_bits):
    return b"BM" + struct.pack("<IHHI", total, 0, 0, off_bits)


def info_header(w, h, bits, compression=0, size_image=0, colours=0, size=40):
    return struct.pack("<IiiHHIIiiII", size, w, h, 1, bits, compression, size_image, 2835, 2835,
                       colours, 0)


def bmp(header, table, pixels):
    off = 14 + len(header) + len(table)
    return file_header(off + len(pixels), off) + header + table + pixels


def palette_bytes(entries):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in entries)


def indexed_rows(bits, index_of, w=W, h=H, top_down=False):
    out = bytearray()
    ys = range(h) if top_down else range(h - 1, -1, -1)
    for y in ys:
        row = bytearray(stride(bits, w))
        for x in range(w):
            i = index_of(x, y)
            if bits == 8:
                row[x] = i
            elif bits == 4:
                row[x // 2] |= (i & 15) << (0 if x & 1 else 4)
            else:
                row[x // 8] |= (i & 1) << (7 - (x & 7))
        out += row
    return bytes(out)


def rle8(index_of):
    out = bytearray()
    for y in range(H - 1, -1, -1):
        x = 0
        row = [index_of(x, y) for x in range(W)]
        while x < W:
            run = 1
            while x + run < W and run < 255 and row[x + run] == row[x]:
                run += 1
            if run >= 3:
                out += bytes([run, row[x]])
                x += run
                continue
            # An absolute run of at least three pixels, padded to 16 bits.
            n = min(W - x, 20)
            if n >= 3:
                out += bytes([0, n]) + bytes(row[x:x + n]) + (b"\0" if n & 1 else b"")
                x += n
            else:
                out += bytes([n, row[x]])
                x += n
        out += b"\0\0"
    out += b"\0\1"
    return bytes(out)


def rle4(index_of):
    out = bytearray()
    for y in range(H - 1, -1, -1):
        row = [index_of(x, y) & 15 for x in range(W)]
        # Eight pixels as an absolute run (four bytes, no padding), then encoded runs of two
        # alternating indices, up to 16 pixels each.
        out += bytes([0, 8]) + bytes((row[k] << 4) | row[k + 1] for k in range(0, 8, 2))
        x = 8
        while x < W:
            n = min(16, W - x)
            out += bytes([n, (row[x] << 4) | row[min(x + 1, W - 1)]])
            x += n
        out += b"\0\0"
    out += b"\0\1"
    return bytes(out)


def grey_ramp(n):
    return [(i * 255 // (n - 1), (i * 255 // (n - 1)) // 2, 255 - i * 255 // (n - 1)) for i in range(n)]


def write(name, data):
    with open(os.path.join("corpus", name), "wb") as f:
        f.write(data)


def bmp_files():
    pal2 = [(20, 30, 120), (250, 220, 60)]
    pal16 = grey_ramp(16)
    pal256 = [((i * 37) % 256, (i * 91) % 256, i) for i in range(256)]
    idx1 = lambda x, y: (x // 3 + y // 2) & 1
    idx4 = lambda x, y: (x + 2 * y) % 16
    idx8 = lambda x, y: (x * 7 + y * 11) % 256

    write("pal1.bmp", bmp(info_header(W, H, 1, colours=2), palette_bytes(pal2), indexed_rows(1, idx1)))
    write("pal4.bmp", bmp(info_header(W, H, 4, colours=16), palette_bytes(pal16), indexed_rows(4, idx4)))
    write("pal8.bmp", bmp(info_header(W, H, 8, colours=256), palette_bytes(pal256), indexed_rows(8, idx8)))
    # Runs: flat bands with a noisy stretch, so both encoded and absolute runs occur.
    band8 = lambda x, y: (y * 13) % 256 if x < 20 else idx8(x, y)
    data = rle8(band8)
    write("rle8.bmp", bmp(info_header(W, H, 8, compression=1, size_image=len(data), colours=256),
                          palette_bytes(pal256), data))
    data = rle4(idx4)
    write("rle4.bmp", bmp(info_header(W, H, 4, compression=2, size_image=len(data), colours=16),
                          palette_bytes(pal16), data))
    # 16 bits: plain 5-5-5, and 5-6-5 bit fields.
    rows555, rows565 = bytearray(), bytearray()
    for y in range(H - 1, -1, -1):
        r555, r565 = bytearray(stride(16, W)), bytearray(stride(16, W))
        for x in range(W):
            r, g, b = colour(x, y)
            struct.pack_into("<H", r555, 2 * x, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
            struct.pack_into("<H", r565, 2 * x, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
        rows555 += r555
        rows565 += r565
    write("rgb555.bmp", bmp(info_header(W, H, 16), b"", bytes(rows555)))
    write("rgb565.bmp", bmp(info_header(W, H, 16, compression=3), struct.pack("<III", 0xF800, 0x07E0, 0x001F),
                            bytes(rows565)))
    # 24 bits bottom-up and top-down; 32 bits with a soft alpha, and with alpha 0 everywhere.
    def rows(bits, top_down=False, with_alpha=True):
        out = bytearray()
        for y in (range(H) if top_down else range(H - 1, -1, -1)):
            row = bytearray(stride(bits, W))
            for x in range(W):
                r, g, b = colour(x, y)
                if bits == 24:
                    row[3 * x:3 * x + 3] = bytes([b, g, r])
                else:
                    row[4 * x:4 * x + 4] = bytes([b, g, r, alpha(x, y) if with_alpha else 0])
            out += row
        return bytes(out)
    write("rgb24.bmp", bmp(info_header(W, H, 24), b"", rows(24)))
    write("rgb24-topdown.bmp", bmp(info_header(W, -H, 24), b"", rows(24, top_down=True)))
    write("argb32.bmp", bmp(info_header(W, H, 32), b"", rows(32)))
    write("rgb32-alpha0.bmp", bmp(info_header(W, H, 32), b"", rows(32, with_alpha=False)))


def dib_block(w, h, bits, pixel, masked, table=None, compression=0, masks=b""):
    """An icon image block: header with the height doubled, colour table or masks, colour rows
    bottom-up, AND rows bottom-up."""
    colours = len(table) if table else 0
    rows = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride(bits, w))
        for x in range(w):
            v = pixel(x, y)
            if bits == 1:
                row[x // 8] |= (v & 1) << (7 - (x & 7))
            elif bits == 4:
                row[x // 2] |= (v & 15) << (0 if x & 1 else 4)
            elif bits == 8:
                row[x] = v
            elif bits == 16:
                struct.pack_into("<H", row, 2 * x, v)
            elif bits == 24:
                row[3 * x:3 * x + 3] = bytes(v)
            else:
                row[4 * x:4 * x + 4] = bytes(v)
        rows += row
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride(1, w))
        for x in range(w):
            if masked(x, y):
                row[x // 8] |= 1 << (7 - (x & 7))
        mask += row
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bits, compression, len(rows), 0, 0, colours, 0)
    return header + (palette_bytes(table) if table else b"") + masks + bytes(rows) + bytes(mask)


def icon_file(images, kind=1):
    """images: (block, width, height, planes_or_x, bits_or_y)"""
    out = bytearray(struct.pack("<HHH", 0, kind, len(images)))
    offset = 6 + 16 * len(images)
    for block, w, h, f1, f2 in images:
        out += struct.pack("<BBBBHHII", w & 255, h & 255, 0, 0, f1, f2, len(block), offset)
        offset += len(block)
    for block, *_ in images:
        out += block
    return bytes(out)


def icon_files():
    s = 19
    ring = lambda x, y: (x - 9) ** 2 + (y - 9) ** 2 > 81
    def c(x, y):
        r, g, b = colour(x * 2, y)
        return (r, g, b)
    b16 = dib_block(s, s, 16, lambda x, y: ((c(x, y)[0] >> 3) << 10) | ((c(x, y)[1] >> 3) << 5) | (c(x, y)[2] >> 3), ring)
    write("depth16.ico", icon_file([(b16, s, s, 1, 16)]))
    b24 = dib_block(s, s, 24, lambda x, y: (c(x, y)[2], c(x, y)[1], c(x, y)[0]) if not ring(x, y) else (0, 0, 0), ring)
    write("depth24.ico", icon_file([(b24, s, s, 1, 24)]))
    # A 32-bit image whose alpha is 0 everywhere: drawn by its mask.
    b32 = dib_block(s, s, 32, lambda x, y: (c(x, y)[2], c(x, y)[1], c(x, y)[0], 0), ring)
    write("alpha0.ico", icon_file([(b32, s, s, 1, 32)]))
    # A cursor of two images, hot spots in the planes and bit-count fields.
    arrow = lambda x, y: x <= y and x + y < 40
    cur4 = dib_block(32, 32, 4, lambda x, y: 15 if arrow(x, y) else 0, lambda x, y: not arrow(x, y),
                     table=[(0, 0, 0)] * 15 + [(255, 255, 255)])
    cur1 = dib_block(16, 16, 1, lambda x, y: 1 if x <= y else 0, lambda x, y: x > y,
                     table=[(0, 0, 0), (255, 255, 255)])
    write("arrow.cur", icon_file([(cur4, 32, 32, 3, 5), (cur1, 16, 16, 1, 2)], kind=2))


if __name__ == "__main__":
    os.makedirs("corpus", exist_ok=True)
    bmp_files()
    icon_files()
