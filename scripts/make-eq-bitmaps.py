#!/usr/bin/env python3
"""Draws the thumb of the equalizer's overall gain slider (378): the band sliders' thumb of
18 x 10 pixels with a red grip line instead of the grey one, so the gain stands apart from the
bands. In the style of make-bitmaps.py. Run:  python3 scripts/make-eq-bitmaps.py"""
import importlib.util
import os

_spec = importlib.util.spec_from_file_location(
    "make_bitmaps", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-bitmaps.py"))
_mb = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_mb)
Pic = _mb.Pic

RED = (192, 0, 0)

if __name__ == "__main__":
    t = Pic(18, 10)
    t.bevel(0, 0, 17, 9, True, 2)
    t.hline(3, 14, 4, RED)
    t.hline(3, 14, 5, RED)
    t.save("eq_gain_thumb.bmp")
