#!/usr/bin/env python3
"""Draws the pictures of the splash screen and the program icon: BMP_ORVALOGO, BMP_BTNHELP and the
icon 31233. Run from the resources folder; writes bitmaps/orvalogo.bmp, bitmaps/btnhelp.bmp, orvapro.ico."""
import math
import struct

LIGHT = (192, 192, 192)
DARK = (0, 0, 0)
NAVY = (0, 0, 128)
TEAL = (0, 128, 128)
WHITE = (255, 255, 255)


class Pic:
    def __init__(self, w, h, fill=LIGHT):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def rows(self):
        # Bottom-up rows of BGR bytes, each padded to 4 bytes.
        out = b""
        for y in range(self.h - 1, -1, -1):
            row = b"".join(bytes((c[2], c[1], c[0])) for c in self.px[y])
            out += row + b"\0" * ((4 - len(row) % 4) % 4)
        return out

    def save_bmp(self, name):
        data = self.rows()
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
        with open(name, "wb") as f:
            f.write(header + info + data)

    def save_ico(self, name):
        data = self.rows()
        mask_row = (self.w + 31) // 32 * 4
        mask = b"\0" * (mask_row * self.h)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h * 2, 1, 24, 0, len(data) + len(mask), 0, 0, 0, 0)
        image = info + data + mask
        header = struct.pack("<HHH", 0, 1, 1)
        entry = struct.pack("<BBBBHHII", self.w, self.h, 0, 0, 1, 24, len(image), 6 + 16)
        with open(name, "wb") as f:
            f.write(header + entry + image)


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
    logo.save_bmp("bitmaps/orvalogo.bmp")

    help_pic = Pic(20, 20)
    # A question mark.
    for x, y in [(8, 4), (9, 4), (10, 4), (11, 4), (7, 5), (12, 5), (12, 6), (12, 7), (11, 8), (10, 9),
                 (9, 10), (9, 11), (9, 12), (9, 15), (9, 16), (10, 15), (10, 16), (7, 6), (13, 6),
                 (13, 7), (10, 10), (10, 11), (10, 12)]:
        help_pic.set(x, y, NAVY)
    help_pic.save_bmp("bitmaps/btnhelp.bmp")

    icon = Pic(32, 32, NAVY)
    wave(icon, 2, 29, 16, 12, WHITE, 2.5)
    icon.save_ico("orvapro.ico")


if __name__ == "__main__":
    main()
