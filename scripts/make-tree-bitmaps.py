#!/usr/bin/env python3
"""Draws the pictures of the audio tree dialog's buttons in the style of make-bitmaps.py: a letter D
(BMP_BTND) and a smiling face (BMP_ACID), 16 x 16 each (Open uses the button bar's BMP_OPENFILE). Writes
resources/bitmaps/tree_delete.bmp and tree_rate.bmp. Run:  python3 scripts/make-tree-bitmaps.py"""
import importlib.util
import os

_spec = importlib.util.spec_from_file_location(
    "make_bitmaps", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-bitmaps.py"))
_mb = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_mb)
Pic, BLACK, DARK, LIGHT = _mb.Pic, _mb.BLACK, _mb.DARK, _mb.LIGHT
YELLOW = (255, 255, 0)
OCHRE = (128, 128, 0)
NAVY = (0, 0, 128)


def letter_d():
    p = Pic(16, 16)
    p.vline(4, 2, 13, NAVY)
    p.vline(5, 2, 13, NAVY)
    p.hline(4, 9, 2, NAVY)
    p.hline(4, 9, 13, NAVY)
    p.set(10, 3, NAVY)
    p.set(10, 12, NAVY)
    for y in range(4, 12):
        p.set(11, y, NAVY)
        p.set(12, y, NAVY)
    return p


def face():
    p = Pic(16, 16)
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d <= 49:
                p.set(x, y, YELLOW)
            if 36 < d <= 49:
                p.set(x, y, BLACK)
    p.rect(5, 5, 5, 6, BLACK)
    p.rect(10, 5, 10, 6, BLACK)
    for x, y in [(4, 9), (5, 10), (6, 11), (7, 11), (8, 11), (9, 11), (10, 10), (11, 9)]:
        p.set(x, y, BLACK)
    return p


def main():
    letter_d().save("tree_delete.bmp")
    face().save("tree_rate.bmp")


if __name__ == "__main__":
    main()
