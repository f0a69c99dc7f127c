#!/usr/bin/env python3
"""Draws the button glyphs of the Spectral view (rotation, paging, printing, the overlap lamp) as
24-bit BMP files into resources/bitmaps/, with the picture class of make-bitmaps.py. The files are
committed; run this script again after changing a picture:  python3 scripts/make-spectrum-bitmaps.py"""
import os
import runpy

base = runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-bitmaps.py"),
                      run_name="bitmaps")
Pic, BLACK, DARK, LIGHT, WHITE = base["Pic"], base["BLACK"], base["DARK"], base["LIGHT"], base["WHITE"]
BLUE, RED, GREEN = (0, 0, 128), (255, 0, 0), (0, 128, 0)


def arrow(direction):
    p = Pic(16, 16)
    for i in range(6):
        if direction == "up":
            p.hline(8 - i, 7 + i, 4 + i, BLUE)
        elif direction == "down":
            p.hline(8 - i, 7 + i, 11 - i, BLUE)
        elif direction == "left":
            p.vline(4 + i, 8 - i, 7 + i, BLUE)
        else:
            p.vline(11 - i, 8 - i, 7 + i, BLUE)
    return p


def centre():
    p = Pic(16, 16)
    p.rect(5, 5, 10, 10, BLUE)
    p.rect(7, 7, 8, 8, WHITE)
    return p


def check():
    p = Pic(16, 16)
    for i in range(4):
        p.rect(3 + i, 7 + i, 3 + i, 8 + i, GREEN)
    for i in range(7):
        p.rect(7 + i, 10 - i, 7 + i, 11 - i, GREEN)
    return p


def page(direction):
    p = Pic(16, 16)
    for i in range(5):
        if direction == "left":
            p.vline(5 + i, 8 - i, 7 + i, BLACK)
        else:
            p.vline(10 - i, 8 - i, 7 + i, BLACK)
    p.vline(3 if direction == "left" else 12, 3, 12, BLACK)
    return p


def centre_lines():
    p = Pic(16, 16)
    p.vline(7, 2, 13, RED)
    p.vline(8, 2, 13, RED)
    for i in range(3):
        p.vline(5 - i, 7 - i, 8 + i, BLACK)
        p.vline(10 + i, 7 - i, 8 + i, BLACK)
    return p


def printer():
    p = Pic(16, 16)
    p.rect(4, 1, 11, 6, WHITE)
    p.hline(4, 11, 1, BLACK)
    p.vline(4, 1, 6, BLACK)
    p.vline(11, 1, 6, BLACK)
    p.rect(1, 6, 14, 11, DARK)
    p.hline(1, 14, 6, BLACK)
    p.hline(1, 14, 11, BLACK)
    p.vline(1, 6, 11, BLACK)
    p.vline(14, 6, 11, BLACK)
    p.rect(4, 10, 11, 14, WHITE)
    p.hline(4, 11, 14, BLACK)
    p.set(12, 8, GREEN)
    return p


def lamp():
    p = Pic(16, 16)
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d <= 30:
                p.set(x, y, RED if d <= 20 else (128, 0, 0))
    return p


def main():
    arrow("up").save("sp3d_top.bmp")
    arrow("left").save("sp3d_left.bmp")
    centre().save("sp3d_center.bmp")
    arrow("right").save("sp3d_right.bmp")
    arrow("down").save("sp3d_down.bmp")
    check().save("sp3d_checkok.bmp")
    page("left").save("sp3d_pgleft.bmp")
    page("right").save("sp3d_pgright.bmp")
    centre_lines().save("sp3d_centre_lines.bmp")
    printer().save("sp3d_printer.bmp")
    lamp().save("sp3d_overlap.bmp")


if __name__ == "__main__":
    main()
