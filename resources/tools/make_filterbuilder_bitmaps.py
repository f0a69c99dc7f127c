#!/usr/bin/env python3
"""Draws the filter builder's bitmaps and its insert cursor into resources/bitmaps and resources/cursors."""
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_bmp(name, w, h, pixel):
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += bytes(row - len(line))
        data += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(ROOT, 'bitmaps', name), 'wb') as f:
        f.write(header + info + data)


WHITE, BLACK, FACE, SHADOW, LIGHT = (255, 255, 255), (0, 0, 0), (192, 192, 192), (128, 128, 128), (223, 223, 223)


def item(selected, bypassed):
    body = (255, 255, 225) if selected else FACE
    if bypassed:
        body = (200, 200, 200) if selected else (160, 160, 160)

    def pixel(x, y):
        if x == 0 or y == 0:
            return WHITE if not selected else (0, 0, 128)
        if x == 111 or y == 19:
            return BLACK if not selected else (0, 0, 128)
        if x == 110 or y == 18:
            return SHADOW
        bx, by = x - 95, y - 3
        if 0 <= bx < 12 and 0 <= by < 12:
            if bx in (0, 11) or by in (0, 11):
                return BLACK
            if bypassed and (bx == by or bx == 11 - by):
                return BLACK
            return WHITE
        return body
    return pixel


def disc(colour, selected, square):
    def pixel(x, y):
        inside = (2 <= x <= 13 and 2 <= y <= 13) if square else (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 36
        if inside:
            return colour
        if selected and (x in (0, 15) or y in (0, 15)):
            return (0, 0, 128)
        return WHITE
    return pixel


def connector(size, colour):
    c = (size - 1) / 2

    def pixel(x, y):
        return colour if abs(x - c) + abs(y - c) <= c + 0.01 else WHITE
    return pixel


def mode(shape, checked):
    def pixel(x, y):
        if x in (0, 19) or y in (0, 19):
            return SHADOW if checked else LIGHT
        on = False
        if shape == 'modify':
            on = 5 <= x <= 14 and 4 <= y <= 15 and x - 5 <= (y - 4) and (x - 5) <= 15 - y + 2
        elif shape == 'insert':
            on = (9 <= x <= 10 and 4 <= y <= 15) or (4 <= x <= 15 and 9 <= y <= 10)
        else:
            on = 4 <= x <= 15 and 9 <= y <= 10
        if on:
            return BLACK
        return WHITE if checked else FACE
    return pixel


def write_cursor(name):
    # A 32 x 32 arrow with a small plus beside it; hot spot at the arrow's tip.
    xor = [[0] * 32 for _ in range(32)]
    mask = [[1] * 32 for _ in range(32)]
    for y in range(16):
        for x in range(y // 2 + 1 if y < 12 else 0):
            mask[y][x] = 0
            xor[y][x] = 1 if x in (0, y // 2) or y == 11 else 0
    for i in range(18, 29):
        for (x, y) in ((i, 23), (23, i)):
            mask[y][x] = 0
            xor[y][x] = 0
    rows = lambda bits: b''.join(
        bytes(int(''.join(str(b) for b in r[i:i + 8]), 2) for i in range(0, 32, 8)) for r in reversed(bits))
    bmp = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, 256, 0, 0, 2, 0)
    bmp += bytes((0, 0, 0, 0, 255, 255, 255, 0)) + rows(xor) + rows(mask)
    head = struct.pack('<HHH', 0, 2, 1) + struct.pack('<BBBBHHII', 32, 32, 2, 0, 0, 0, len(bmp), 22)
    with open(os.path.join(ROOT, 'cursors', name), 'wb') as f:
        f.write(head + bmp)


def main():
    write_bmp('fb_item.bmp', 112, 20, item(False, False))
    write_bmp('fb_item_sel.bmp', 112, 20, item(True, False))
    write_bmp('fb_bypass.bmp', 112, 20, item(False, True))
    write_bmp('fb_bypass_sel.bmp', 112, 20, item(True, True))
    write_bmp('fb_start.bmp', 16, 16, disc((0, 160, 0), False, False))
    write_bmp('fb_start_sel.bmp', 16, 16, disc((0, 160, 0), True, False))
    write_bmp('fb_end.bmp', 16, 16, disc((192, 0, 0), False, True))
    write_bmp('fb_end_sel.bmp', 16, 16, disc((192, 0, 0), True, True))
    write_bmp('fb_conn.bmp', 8, 8, connector(8, BLACK))
    write_bmp('fb_conn_hot.bmp', 8, 8, connector(8, (255, 0, 0)))
    write_bmp('fb_conn_keep.bmp', 10, 10, connector(10, (0, 0, 192)))
    for shape, normal, checked in (('modify', 'fb_modify', 'fb_modify_on'), ('insert', 'fb_insert', 'fb_insert_on'),
                                   ('remove', 'fb_remove', 'fb_remove_on')):
        write_bmp(normal + '.bmp', 20, 20, mode(shape, False))
        write_bmp(checked + '.bmp', 20, 20, mode(shape, True))
    write_cursor('fb_insert.cur')
    return 0


if __name__ == '__main__':
    sys.exit(main())
