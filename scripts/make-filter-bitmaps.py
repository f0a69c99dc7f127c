#!/usr/bin/env python3
"""Draws the pictures of the Toolbox filter dialogs in the style of make-bitmaps.py: the magnitude
response of a low-pass, a high-pass, a band-pass, a band-stop and a notch over a frequency axis, on a
sunken dark face (72 x 54). Run:
python3 scripts/make-filter-bitmaps.py"""
import importlib.util
import math
import os

_spec = importlib.util.spec_from_file_location(
    "make_bitmaps", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-bitmaps.py"))
_mb = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_mb)
Pic, BLACK, DARK, LIGHT, WHITE = _mb.Pic, _mb.BLACK, _mb.DARK, _mb.LIGHT, _mb.WHITE
GREEN = (0, 224, 0)
GRID = (0, 96, 0)

W, H = 72, 54


def response(kind, x):
    """Gain 0..1 at x in 0..1 (a logarithmic frequency axis)."""
    def lp(x, c, n=4):
        return 1.0 / math.sqrt(1.0 + (x / c) ** (2 * n))

    def hp(x, c, n=4):
        return 1.0 / math.sqrt(1.0 + (c / max(x, 1e-6)) ** (2 * n))

    f = 10 ** (3 * x)  # three decades
    if kind == "lp":
        return lp(f, 30)
    if kind == "hp":
        return hp(f, 30)
    if kind == "bp":
        return lp(f, 120) * hp(f, 8)
    if kind == "bs":
        return min(1.0, lp(f, 8) + hp(f, 120))
    q = 4.0  # notch at 30
    r = f / 30
    return abs(1 - r * r) / math.sqrt((1 - r * r) ** 2 + (r / q) ** 2)


def picture(kind):
    p = Pic(W, H)
    p.rect(2, 2, W - 3, H - 3, BLACK)
    for gx in range(2 + 11, W - 3, 11):
        p.vline(gx, 3, H - 4, GRID)
    for gy in range(2 + 10, H - 3, 10):
        p.hline(3, W - 4, gy, GRID)
    top, bottom = 7, H - 7
    prev = None
    for px in range(4, W - 4):
        g = response(kind, (px - 4) / (W - 9))
        y = int(round(bottom - g * (bottom - top)))
        if prev is not None:
            for yy in range(min(prev, y), max(prev, y) + 1):
                p.set(px, yy, GREEN)
        p.set(px, y, GREEN)
        prev = y
    p.bevel(0, 0, W - 1, H - 1, raised=False)
    return p


def main():
    for kind in ("lp", "hp", "bp", "bs", "nt"):
        picture(kind).save("filter_%s.bmp" % kind)


if __name__ == "__main__":
    main()
