#!/usr/bin/env python3
"""Draws the playback bitmaps of the wave window: the play indicator (269, a green triangle of
10 x 17 pixels) and the LED of the button bar off and lit (BMP_LED, BMP_LEDA, 22 x 21), in the style
of make-bitmaps.py. Run:  python3 scripts/make-play-bitmaps.py"""
import importlib.util
import os

_spec = importlib.util.spec_from_file_location(
    "make_bitmaps", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-bitmaps.py"))
_mb = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_mb)
Pic, BLACK, DARK, LIGHT, WHITE = _mb.Pic, _mb.BLACK, _mb.DARK, _mb.LIGHT, _mb.WHITE


def indicator():
    p = Pic(10, 17, BLACK)
    for y in range(17):
        reach = min(y, 16 - y) * 10 // 8
        for x in range(1, 1 + min(reach, 9)):
            p.set(x, y, (0, 255, 0))
    return p


def led(lit):
    p = Pic(22, 21)
    p.bevel(0, 0, 21, 20, False, 1)
    colour = (0, 255, 0) if lit else (0, 96, 0)
    for y in range(21):
        for x in range(22):
            d = (x - 10.5) ** 2 + (y - 10) ** 2
            if d <= 36:
                p.set(x, y, colour)
            elif d <= 49:
                p.set(x, y, BLACK)
    if lit:
        p.set(9, 8, WHITE)
        p.set(8, 9, WHITE)
    return p


def main():
    indicator().save("play_indicator.bmp")
    led(False).save("led_off.bmp")
    led(True).save("led_on.bmp")


if __name__ == "__main__":
    main()
