#!/usr/bin/env python3
"""Draws the pictures of the splash screen and the program icon: BMP_ORVALOGO, BMP_BTNHELP and the
icon 31233, in the style of make-bitmaps.py. Writes resources/bitmaps/orvalogo.bmp,
resources/bitmaps/btnhelp.bmp and resources/orvapro.ico. Run:  python3 scripts/make-shell-pictures.py"""
import importlib.util
import math
import os

_spec = importlib.util.spec_from_file_location(
    "make_bitmaps", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-bitmaps.py"))
_mb = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_mb)
Pic, LIGHT, WHITE = _mb.Pic, _mb.LIGHT, _mb.WHITE
NAVY = (0, 0, 128)
TEAL = (0, 128, 128)


def wave(pic, x0, x1, yc, amp, colour, cycles):
    for x in range(x0, x1 + 1):
        t = (x - x0) / max(1, x1 - x0)
        env = math.sin(math.pi * t)
        y = yc - int(round(amp * env * math.sin(2 * math.pi * cycles * t)))
        lo, hi = sorted((yc, y))
        for yy in range(lo, hi + 1):
            pic.set(x, yy, colour)


def main():
    logo = Pic(96, 64, TEAL)
    logo.rect(2, 2, 93, 61, NAVY)
    wave(logo, 6, 89, 32, 24, WHITE, 5.5)
    logo.rect(6, 32, 89, 32, LIGHT)
    logo.save("orvalogo.bmp")

    help_pic = Pic(20, 20)
    # A question mark.
    for x, y in [(8, 4), (9, 4), (10, 4), (11, 4), (7, 5), (12, 5), (12, 6), (12, 7), (11, 8), (10, 9),
                 (9, 10), (9, 11), (9, 12), (9, 15), (9, 16), (10, 15), (10, 16), (7, 6), (13, 6),
                 (13, 7), (10, 10), (10, 11), (10, 12)]:
        help_pic.set(x, y, NAVY)
    help_pic.save("btnhelp.bmp")

    icon = Pic(32, 32, NAVY)
    wave(icon, 2, 29, 16, 12, WHITE, 2.5)
    icon.save_ico(os.path.join(_mb.OUT, "..", "orvapro.ico"))


if __name__ == "__main__":
    main()
