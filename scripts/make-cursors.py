#!/usr/bin/env python3
"""Draws the cursors of the graph control as 32 x 32 monochrome cursor files in resources/cursors/:
add-a-handle (106, a small cross with a handle square) and shift-the-curve (107, a vertical double
arrow with a bar), in the style of make-bitmaps.py. Black and white pixels are drawn, the rest is
transparent. Run:  python3 scripts/make-cursors.py"""
import importlib.util
import os
import struct

_spec = importlib.util.spec_from_file_location(
    "make_bitmaps", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-bitmaps.py"))
_mb = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_mb)
Pic, BLACK, LIGHT, WHITE = _mb.Pic, _mb.BLACK, _mb.LIGHT, _mb.WHITE

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "cursors")
CLEAR = LIGHT  # pixels left transparent


def outlined(p, shape):
    """Draws the pixels of shape in black with a one-pixel white outline around them."""
    for (x, y) in shape:
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                if (x + dx, y + dy) not in shape:
                    p.set(x + dx, y + dy, WHITE)
    for (x, y) in shape:
        p.set(x, y, BLACK)


def add_handle():
    """A small cross, its centre the hot spot, with a handle square below and right of it."""
    p = Pic(32, 32, CLEAR)
    shape = set()
    for i in range(-5, 6):
        shape.add((7 + i, 7))
        shape.add((7, 7 + i))
    for x in range(13, 20):
        shape.add((x, 13))
        shape.add((x, 19))
    for y in range(13, 20):
        shape.add((13, y))
        shape.add((19, y))
    outlined(p, shape)
    return p, (7, 7)


def shift_curve():
    """A vertical double arrow with a bar across its middle, the hot spot at the bar's centre."""
    p = Pic(32, 32, CLEAR)
    shape = set()
    cx, cy = 15, 15
    for y in range(cy - 10, cy + 11):
        shape.add((cx, y))
    for i in range(1, 5):
        for x in range(cx - i, cx + i + 1):
            shape.add((x, cy - 10 + i))
            shape.add((x, cy + 10 - i))
    for x in range(cx - 7, cx + 8):
        shape.add((x, cy - 1))
        shape.add((x, cy))
    outlined(p, shape)
    return p, (cx, cy)


def save_cur(p, hot, name):
    """One 1-bit image: the XOR mask (white pixels) and the AND mask (transparent pixels)."""
    stride = (p.w + 31) // 32 * 4

    def mask(test):
        data = bytearray()
        for y in range(p.h - 1, -1, -1):
            row = bytearray(stride)
            for x in range(p.w):
                if test(p.px[y][x]):
                    row[x // 8] |= 0x80 >> (x % 8)
            data += row
        return bytes(data)

    xor = mask(lambda c: c == WHITE)
    and_ = mask(lambda c: c == CLEAR)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    info = struct.pack("<IiiHHIIiiII", 40, p.w, p.h * 2, 1, 1, 0, len(xor) + len(and_), 0, 0, 2, 0)
    image = info + palette + xor + and_
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", p.w, p.h, 2, 0, hot[0], hot[1], len(image), 6 + 16)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header + entry + image)


def main():
    os.makedirs(OUT, exist_ok=True)
    save_cur(*add_handle(), "add_handle.cur")
    save_cur(*shift_curve(), "shift_curve.cur")


if __name__ == "__main__":
    main()
