#!/usr/bin/env python3
# Writes text.wmf: a placeable metafile (1440 units per inch, 160 x 60 pixels at 96 dpi) with a
# pale background and two lines of text drawn by TextOut records in Arial and Times New Roman,
# as word processors write them. Usage: make_text_wmf.py OUT.wmf
import struct, sys

def rec(fn, words):
    return struct.pack('<IH', 3 + len(words), fn) + b''.join(struct.pack('<H', w & 0xFFFF) for w in words)

def font(height, weight, face):
    raw = struct.pack('<hhhhh', height, 0, 0, 0, weight) + bytes([0, 0, 0, 0, 0, 0, 2, 0])
    raw += face.encode('ascii') + b'\0'
    if len(raw) % 2: raw += b'\0'
    return rec(0x02FB, list(struct.unpack('<%dH' % (len(raw) // 2), raw)))

def textout(x, y, s):
    b = s.encode('ascii')
    if len(b) % 2: b += b'\0'
    return rec(0x0521, [len(s)] + list(struct.unpack('<%dH' % (len(b) // 2), b)) + [y, x])

W, H = 2400, 900  # 160 x 60 pixels at 1440 units per inch
body = [
    rec(0x020B, [0, 0]), rec(0x020C, [H, W]),          # window origin and extent
    rec(0x0102, [1]),                                   # SetBkMode(TRANSPARENT)
    rec(0x02FC, [0, 0xFFFF, 0x00E0, 0]), rec(0x012D, [0]),  # pale yellow brush, object 0
    rec(0x02FA, [5, 0, 0, 0, 0]), rec(0x012D, [1]),         # null pen, object 1
    rec(0x041B, [H, W, 0, 0]),                          # Rectangle: the whole frame
    font(-360, 400, 'Arial'), rec(0x012D, [2]),         # object 2
    rec(0x0209, [0x0080, 0x0000]),                      # SetTextColor(navy)
    textout(90, 60, 'Quorlen'),
    font(-300, 700, 'Times New Roman'), rec(0x012D, [3]),  # object 3
    rec(0x0209, [0x0000, 0x0080]),                      # SetTextColor(maroon)
    textout(90, 480, 'Icons 16'),
    rec(0x0000, []),
]
recs = b''.join(body)
hdr = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, W, H, 1440, 0)
cs = 0
for i in range(0, 20, 2):
    cs ^= struct.unpack('<H', hdr[i:i + 2])[0]
hdr += struct.pack('<H', cs)
meta = struct.pack('<HHHIHIH', 1, 9, 0x300, (18 + len(recs)) // 2, 4, 20, 0)
open(sys.argv[1], 'wb').write(hdr + meta + recs)
