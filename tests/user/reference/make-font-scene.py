#!/usr/bin/env python3
"""Draws font-scene.png, the expected client area of the three-label dialog in DialogTest.cpp.

The picture is made from the rules alone, not by the program: glyphs are read straight from the FNT
resources of sserife.fon (package fonts-wine), positions are dialog units mapped one by one with
MulDiv at the 8-point font's base units (6 x 13), text is black on the 3-D face, two colours only.
Run once: python3 make-font-scene.py /usr/share/wine/fonts/sserife.fon font-scene.png
"""
import struct
import sys
import zlib

FACE = (0xC0, 0xC0, 0xC0)
INK = (0, 0, 0)


def fnt_resources(data):
    ne = struct.unpack_from('<H', data, 0x3C)[0]
    assert data[ne:ne + 2] == b'NE'
    table = ne + struct.unpack_from('<H', data, ne + 0x24)[0]
    shift = struct.unpack_from('<H', data, table)[0]
    pos = table + 2
    while True:
        type_id, count = struct.unpack_from('<HH', data, pos)
        pos += 8
        if type_id == 0:
            return
        for _ in range(count):
            offset, length = struct.unpack_from('<HH', data, pos)
            pos += 12
            if type_id == 0x8008:
                yield data[offset << shift:(offset << shift) + (length << shift)]


class Fnt:
    def __init__(self, res):
        self.version = struct.unpack_from('<H', res, 0)[0]
        self.ascent = struct.unpack_from('<H', res, 74)[0]
        self.height = struct.unpack_from('<H', res, 88)[0]
        self.first, self.last = res[95], res[96]
        self.res = res
        self.table = 148 if self.version == 0x300 else 118

    def glyph(self, ch):
        """Width and rows of set columns of a character (by code-page-1252 byte)."""
        i = ch - self.first
        if self.version == 0x300:
            width, offset = struct.unpack_from('<HI', self.res, self.table + 6 * i)
        else:
            width, offset = struct.unpack_from('<HH', self.res, self.table + 4 * i)
        rows = []
        for y in range(self.height):
            row = []
            for x in range(width):
                byte = self.res[offset + (x // 8) * self.height + y]
                row.append(bool(byte & (0x80 >> (x % 8))))
            rows.append(row)
        return width, rows

    def width(self, text):
        return sum(self.glyph(c)[0] for c in text)


def muldiv(a, b, c):
    return (a * b + c // 2) // c


def main(fon, out):
    data = open(fon, 'rb').read()
    font = next(f for f in map(Fnt, fnt_resources(data)) if f.height == 13)
    bx, by = 6, 13
    w, h = muldiv(110, bx, 4), muldiv(40, by, 8)
    pic = [[FACE] * w for _ in range(h)]

    def put(text, x, y, underline=None):
        pen = x
        for i, c in enumerate(text.encode('cp1252')):
            gw, rows = font.glyph(c)
            for yy, row in enumerate(rows):
                for xx, on in enumerate(row):
                    if on:
                        pic[y + yy][pen + xx] = INK
            if i == underline:  # the marked character's cell but its last column, one row below the baseline
                for xx in range(gw - 1):
                    pic[y + font.ascent + 1][pen + xx] = INK
            pen += gw

    # (text, x, y, cx, alignment, underlined index) in dialog units, as DialogTest.cpp lays them.
    labels = [("Noise level:", 7, 9, 48, 'left', 6), ("1998", 57, 9, 46, 'right', None),
              ("Hiss & Hum", 7, 23, 97, 'center', None)]
    for text, x, y, cx, align, mark in labels:
        left, top, width = muldiv(x, bx, 4), muldiv(y, by, 8), muldiv(cx, bx, 4)
        tw = font.width(text.encode('cp1252'))
        if align == 'right':
            left += width - tw
        elif align == 'center':
            left += (width - tw) // 2
        put(text, left, top, mark)

    raw = b''.join(b'\0' + bytes(v for p in row for v in p) for row in pic)
    chunk = lambda kind, body: (struct.pack('>I', len(body)) + kind + body +
                                struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF))
    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    open(out, 'wb').write(png)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
