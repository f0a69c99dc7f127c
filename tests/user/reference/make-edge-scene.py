#!/usr/bin/env python3
"""Draws edge-scene.png, the expected client area of DialogTest's dialog of controls without text.

The picture is made from the rules of the classic 3-D edges, not by the program. Colours: face C0C0C0,
light DFDFDF, highlight white, shadow 808080, dark shadow black. Positions are dialog units mapped one by
one with MulDiv at the 8-point font's base units (6 x 13). An edge ring draws its bottom and right lines
whole and its top and left lines up to the corner.
- push button: outer ring highlight / dark shadow, inner ring light / shadow, face inside;
- check box: a 13 x 13 box at the left, a pixel above the centre: outer ring shadow / highlight, inner ring
  dark shadow / light, white inside;
- radio button: the 12 x 12 circle below, in the top-left of a 13 x 13 cell centred in height;
- edit box (the border of a dialog's edit is the client edge): as the check box's edge, white inside;
- group box: the etched frame (outer ring shadow / highlight, inner ring highlight / shadow) whose top
  is a pixel above the middle of the font's 13-pixel cell below the control's top;
- scroll bar: arrow buttons and the thumb (16 wide) in the raised order of frame controls (outer ring
  light / dark shadow, inner ring highlight / shadow), the 4 x 7 black arrow six pixels in and five
  down, the track a checker of highlight and face with highlight where x + y is even from the bar's
  top-left pixel.
Run once: python3 make-edge-scene.py edge-scene.png
"""
import struct
import sys
import zlib

FACE, LIGHT, WHITE, SHADOW, DARK = (0xC0,) * 3, (0xDF,) * 3, (0xFF,) * 3, (0x80,) * 3, (0, 0, 0)

RADIO = ["....SSSS....",
         "..SSKKKKSS..",
         ".SKKWWWWKKL.",
         ".SKWWWWWWLW.",
         "SKWWWWWWWWLW",
         "SKWWWWWWWWLW",
         "SKWWWWWWWWLW",
         "SKWWWWWWWWLW",
         ".SKWWWWWWLW.",
         ".SLLWWWWLLW.",
         "..WWLLLLWW..",
         "....WWWW...."]


def muldiv(a, b, c):
    return (a * b + c // 2) // c


def main(out):
    w, h = muldiv(110, 6, 4), muldiv(56, 13, 8)
    px = [[FACE] * w for _ in range(h)]

    def fill(l, t, r, b, c):
        for y in range(t, b):
            for x in range(l, r):
                px[y][x] = c

    def ring(l, t, r, b, tl, br):
        fill(l, b - 1, r, b, br)
        fill(r - 1, t, r, b, br)
        fill(l, t, r - 1, t + 1, tl)
        fill(l, t, l + 1, b - 1, tl)

    def edge(rect, outer, inner, middle=None):
        l, t, r, b = rect
        ring(l, t, r, b, *outer)
        ring(l + 1, t + 1, r - 1, b - 1, *inner)
        if middle:
            fill(l + 2, t + 2, r - 2, b - 2, middle)

    def du(x, y, cx, cy):
        l, t = muldiv(x, 6, 4), muldiv(y, 13, 8)
        return l, t, l + muldiv(cx, 6, 4), t + muldiv(cy, 13, 8)

    sunken = ((SHADOW, WHITE), (DARK, LIGHT))
    raised = ((LIGHT, DARK), (WHITE, SHADOW))
    edge(du(7, 7, 50, 14), (WHITE, DARK), (LIGHT, SHADOW), FACE)
    l, t, r, b = du(64, 7, 10, 10)
    top = max(t, t + (b - t - 13) // 2 - 1)
    edge((l, top, l + 13, top + 13), *sunken, WHITE)
    l, t, r, b = du(80, 7, 10, 10)
    top = t + (b - t - 13) // 2
    colours = {'S': SHADOW, 'K': DARK, 'W': WHITE, 'L': LIGHT}
    for y, row in enumerate(RADIO):
        for x, c in enumerate(row):
            if c in colours:
                px[top + y][l + x] = colours[c]
    edge(du(7, 26, 50, 12), *sunken, WHITE)
    l, t, r, b = du(64, 26, 40, 24)
    edge((l, t + 13 // 2 - 1, r, b), (SHADOW, WHITE), (WHITE, SHADOW))
    l, t, r, b = du(7, 42, 50, 10)
    for y in range(t, b):
        for x in range(l, r):
            px[y][x] = WHITE if (x - l + y - t) % 2 == 0 else FACE
    for box in ((l, t, l + 16, b), (r - 16, t, r, b), (l + 16, t, l + 32, b)):
        edge(box, *raised, FACE)
    for i in range(4):  # the left arrow's columns widen to the right, the right arrow's to the left
        fill(l + 6 + i, t + 5 + 3 - i, l + 7 + i, t + 5 + 4 + i, DARK)
        fill(r - 16 + 6 + i, t + 5 + i, r - 16 + 7 + i, t + 5 + 7 - i, DARK)

    raw = b''.join(b'\0' + b''.join(bytes(c) for c in row) for row in px)

    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body +
                struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF))
    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    open(out, 'wb').write(png)


if __name__ == '__main__':
    main(sys.argv[1])
