#!/usr/bin/env python3
"""Draws the button skins and control bitmaps of the UI framework in the classic grey style and
writes them as 24-bit BMP files into resources/bitmaps/. The files are committed; run this script
again after changing a picture here:  python3 scripts/make-bitmaps.py"""
import os
import struct

BLACK, DARK, LIGHT, WHITE = (0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255)
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "bitmaps")


class Pic:
    def __init__(self, w, h, fill=LIGHT):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.set(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.set(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            self.hline(x0, x1, y, c)

    def bevel(self, x0, y0, x1, y1, raised=True, depth=2):
        """A 3-D frame: light top-left and dark bottom-right when raised."""
        outer = (WHITE, BLACK) if raised else (BLACK, WHITE)
        inner = (LIGHT, DARK) if raised else (DARK, LIGHT)
        for i, (tl, br) in enumerate([outer, inner][:depth]):
            self.hline(x0 + i, x1 - i, y0 + i, tl)
            self.vline(x0 + i, y0 + i, y1 - i, tl)
            self.hline(x0 + i, x1 - i, y1 - i, br)
            self.vline(x1 - i, y0 + i, y1 - i, br)

    def rows(self):
        # Bottom-up rows of BGR bytes, each padded to 4 bytes.
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for (r, g, b) in self.px[y]:
                line += bytes((b, g, r))
            line += bytes(row - len(line))
            data += line
        return bytes(data)

    def save(self, name):
        data = self.rows()
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(header + info + data)

    def save_ico(self, path):
        # One 24-bit image with an empty AND mask.
        data = self.rows()
        mask = b"\0" * ((self.w + 31) // 32 * 4 * self.h)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h * 2, 1, 24, 0, len(data) + len(mask), 0, 0, 0, 0)
        image = info + data + mask
        header = struct.pack("<HHH", 0, 1, 1)
        entry = struct.pack("<BBBBHHII", self.w, self.h, 0, 0, 1, 24, len(image), 6 + 16)
        with open(path, "wb") as f:
            f.write(header + entry + image)


# Skin borders (up, pressed) of each kind; a skin shows its frame inside those borders.
SKINS = {"!": "excl", "#": "hash", "$": "dollar", "%": "percent", "=": "equal", "^": "caret", "}": "brace"}


def skin(kind, pressed):
    p = Pic(128, 64)
    if kind == "}":
        return p
    if kind == "!":
        # a narrow frame with a thick top and bottom band
        p.bevel(0, 0, 127, 63, not pressed, 1)
        if not pressed:
            p.hline(1, 126, 1, WHITE)
            p.hline(1, 126, 62, DARK)
    elif kind in "#%=":
        p.bevel(0, 0, 127, 63, not pressed, 2)
        if kind == "=":
            y = 3 if not pressed else 4
            p.hline(3, 124, y, DARK)
            p.hline(3, 124, 63 - y, DARK)
        if kind == "%":
            p.hline(2, 125, 2 if not pressed else 3, WHITE)
    else:  # "$" and "^": a slimmer frame
        p.bevel(0, 0, 127, 63, not pressed, 2)
        if kind == "^":
            p.hline(2, 125, 2, LIGHT)
    return p


def sprite(i):
    """Sprite frame i of 11 (bitmaps 171..181): a star shrinking from a full 16 x 20 cell to a dot."""
    p = Pic(16, 20, BLACK)
    r = 1 + (10 - i) * 0.75
    cx, cy = 7.5, 9.5
    for y in range(20):
        for x in range(16):
            dx, dy = abs(x - cx), abs(y - cy)
            if dx + dy <= r * 1.2 or (dx < 1 and dy <= r * 1.3) or (dy < 1 and dx <= r * 1.1):
                p.set(x, y, WHITE)
    return p


def main():
    os.makedirs(OUT, exist_ok=True)
    for kind, word in SKINS.items():
        skin(kind, False).save("skin_%s_u.bmp" % word)
        skin(kind, True).save("skin_%s_d.bmp" % word)
    Pic(128, 64).save("canvas.bmp")

    # Slider parts: vertical track 221, end 222, thumb 223; horizontal 226, 227, 228; ticked 229..231.
    v = Pic(20, 400)
    v.rect(0, 0, 19, 399, LIGHT)
    v.bevel(8, 3, 11, 396, False, 2)
    v.save("slider_vtrack.bmp")
    e = Pic(20, 3)
    e.hline(0, 19, 2, DARK)
    e.save("slider_vend.bmp")
    t = Pic(18, 10)
    t.bevel(0, 0, 17, 9, True, 2)
    t.hline(3, 14, 4, DARK)
    t.save("slider_vthumb.bmp")
    h = Pic(640, 20)
    h.bevel(3, 8, 636, 11, False, 2)
    h.save("slider_htrack.bmp")
    e = Pic(3, 20)
    e.vline(2, 0, 19, DARK)
    e.save("slider_hend.bmp")
    t = Pic(10, 18)
    t.bevel(0, 0, 9, 17, True, 2)
    t.vline(4, 3, 14, DARK)
    t.save("slider_hthumb.bmp")
    h = Pic(640, 24)
    h.bevel(3, 8, 636, 11, False, 2)
    h.save("slider_htrack_ticks.bmp")
    e = Pic(3, 24)
    e.vline(2, 0, 23, DARK)
    e.save("slider_hend_ticks.bmp")
    k = Pic(1, 24)
    k.vline(0, 18, 22, BLACK)
    k.save("slider_tick.bmp")

    # Curve handle marker 357 and its mask 358 (black where the marker is drawn).
    m = Pic(7, 7, BLACK)
    mask = Pic(7, 7, WHITE)
    for y in range(7):
        for x in range(7):
            if abs(x - 3) + abs(y - 3) <= 3:
                m.set(x, y, (0, 0, 128) if abs(x - 3) + abs(y - 3) == 3 else (255, 255, 0))
                mask.set(x, y, BLACK)
    m.save("handle.bmp")
    mask.save("handle_mask.bmp")

    # Image-button pairs: 380/381 a lamp off/on, 370/371 a play toggle, 385/384 a loop toggle (12 x 12).
    def lamp(on, colour):
        p = Pic(12, 12)
        for y in range(12):
            for x in range(12):
                d = (x - 5.5) ** 2 + (y - 5.5) ** 2
                if d <= 30:
                    p.set(x, y, colour if on else DARK)
                if 20 < d <= 30:
                    p.set(x, y, BLACK)
        return p
    lamp(False, (0, 255, 0)).save("lamp_off.bmp")
    lamp(True, (0, 255, 0)).save("lamp_on.bmp")

    def play(on):
        p = Pic(12, 12)
        p.bevel(0, 0, 11, 11, not on, 1)
        for y in range(3, 9):
            for x in range(4, 4 + min(y - 2, 9 - y)):
                p.set(x + (1 if on else 0), y, (0, 128, 0) if on else BLACK)
        return p
    play(False).save("play_off.bmp")
    play(True).save("play_on.bmp")

    def loop(on):
        p = Pic(12, 12)
        p.bevel(0, 0, 11, 11, not on, 1)
        c = (0, 0, 255) if on else BLACK
        p.hline(3, 8, 3, c)
        p.hline(3, 8, 8, c)
        p.vline(3, 3, 8, c)
        p.vline(8, 3, 8, c)
        p.set(9, 4, c)
        return p
    loop(False).save("loop_off.bmp")
    loop(True).save("loop_on.bmp")

    # Progress animation sprites 171..181 and the logo.
    for i in range(11):
        sprite(i).save("sprite_%02d.bmp" % i)
    logo = Pic(28, 28, BLACK)
    for y in range(28):
        for x in range(28):
            d = (x - 13.5) ** 2 + (y - 13.5) ** 2
            if 100 <= d <= 180:
                logo.set(x, y, (255, 255, 0))
            elif d < 40:
                logo.set(x, y, (0, 128, 255))
    logo.save("logo.bmp")

    # A flat information bitmap (BMP_INFO) and a small play picture (BMP_PLAY) for bitmap buttons.
    info = Pic(20, 20)
    for y in range(20):
        for x in range(20):
            d = (x - 9.5) ** 2 + (y - 9.5) ** 2
            if d <= 81:
                info.set(x, y, WHITE)
            if 64 < d <= 81:
                info.set(x, y, DARK)
    info.rect(9, 4, 10, 5, (0, 0, 128))
    info.rect(9, 8, 10, 15, (0, 0, 128))
    info.save("info.bmp")
    pl = Pic(16, 16)
    for y in range(2, 14):
        for x in range(4, 4 + min(y - 1, 14 - y)):
            pl.set(x, y, BLACK)
    pl.save("play.bmp")
    pla = Pic(16, 16)
    for y in range(2, 14):
        for x in range(4, 4 + min(y - 1, 14 - y)):
            pla.set(x, y, (0, 128, 0))
    pla.save("play_a.bmp")

    # The wave window's processing marks (18 x 18): 112/113 source off/on, 115/114 destination off/on.
    glyphs = {"S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
              "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"]}

    def mark(letter, on, colour):
        p = Pic(18, 18)
        p.bevel(0, 0, 17, 17, not on, 2)
        if on:
            p.rect(2, 2, 15, 15, colour)
        for y, row in enumerate(glyphs[letter]):
            for x, bit in enumerate(row):
                if bit == "1":
                    p.rect(4 + 2 * x + (1 if on else 0), 2 + 2 * y + (1 if on else 0),
                           5 + 2 * x + (1 if on else 0), 3 + 2 * y + (1 if on else 0),
                           WHITE if on else DARK)
        return p
    mark("S", False, (0, 128, 0)).save("mark_source_off.bmp")
    mark("S", True, (0, 128, 0)).save("mark_source_on.bmp")
    mark("D", False, (192, 0, 0)).save("mark_dest_off.bmp")
    mark("D", True, (192, 0, 0)).save("mark_dest_on.bmp")


def bar_buttons():
    """The pictures of the main frame's button bar (16 x 16 on the skin); "A" ones show a toggle off."""
    NAVY, RED, GREEN, YELLOW = (0, 0, 128), (192, 0, 0), (0, 128, 0), (255, 255, 0)

    def folder():
        p = Pic(16, 16)
        p.rect(1, 5, 13, 13, YELLOW)
        p.hline(1, 13, 13, BLACK)
        p.vline(1, 4, 13, BLACK)
        p.vline(13, 6, 13, BLACK)
        p.hline(1, 5, 4, BLACK)
        p.hline(6, 13, 6, BLACK)
        p.hline(4, 14, 8, BLACK)
        for x in range(10, 15):
            p.set(x, 2 + (x - 10) // 2, BLACK)
        return p

    def sync(on):
        p = Pic(16, 16)
        colour = GREEN if on else DARK
        for y in (3, 12):
            p.hline(2, 13, y, colour)
            p.hline(2, 13, y + 1, colour)
        for x in (2, 3, 12, 13):
            p.vline(x, 3, 13, colour)
        if on:
            p.rect(6, 6, 9, 9, colour)
        return p

    def record():
        p = Pic(16, 16)
        for y in range(16):
            for x in range(16):
                if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 25:
                    p.set(x, y, RED)
        return p

    def channel(letter, on):
        glyph = {"L": ["100", "100", "100", "100", "111"], "R": ["110", "101", "110", "101", "101"]}[letter]
        p = Pic(16, 16)
        colour = NAVY if on else DARK
        for y, row in enumerate(glyph):
            for x, bit in enumerate(row):
                if bit == "1":
                    p.rect(3 + 3 * x, 2 + 2 * y, 4 + 3 * x, 3 + 2 * y, colour)
        for x in range(2, 14, 2):
            p.set(x, 14, colour)
        if not on:
            for i in range(12):
                p.set(2 + i, 13 - i, RED)
        return p

    def disc():
        p = Pic(16, 16)
        for y in range(16):
            for x in range(16):
                d = (x - 7.5) ** 2 + (y - 7.5) ** 2
                if d <= 49:
                    p.set(x, y, WHITE if d > 4 else LIGHT)
                if 42 < d <= 49:
                    p.set(x, y, DARK)
        return p

    def tree():
        p = Pic(16, 16)
        p.vline(7, 2, 13, BLACK)
        p.hline(3, 11, 7, BLACK)
        p.vline(3, 7, 11, BLACK)
        p.vline(11, 7, 11, BLACK)
        for (x, y) in ((7, 2), (3, 12), (11, 12), (7, 13)):
            p.rect(x - 1, y - 1, x + 1, y + 1, GREEN)
        return p

    def spectrum(three_d):
        p = Pic(16, 16)
        heights = [3, 7, 11, 9, 5, 8, 4]
        for i, h in enumerate(heights):
            x = 1 + 2 * i
            colour = (0, 0, 255) if not three_d else (0, 128 + 16 * i, 128)
            p.rect(x, 14 - h, x, 14, colour)
            if three_d:
                p.set(x + 1, 13 - h, DARK)
        p.hline(0, 15, 15, BLACK)
        return p

    folder().save("bar_open.bmp")
    sync(True).save("bar_sync.bmp")
    sync(False).save("bar_sync_a.bmp")
    record().save("bar_record.bmp")
    channel("L", True).save("bar_left.bmp")
    channel("L", False).save("bar_left_a.bmp")
    channel("R", True).save("bar_right.bmp")
    channel("R", False).save("bar_right_a.bmp")
    disc().save("bar_cd.bmp")
    tree().save("bar_tree.bmp")
    spectrum(False).save("bar_spectrum.bmp")
    spectrum(True).save("bar_spectral_view.bmp")


def arrows():
    """The edge arrows of the editing tools: a black triangle pointing left or right."""
    for name, left in (("arrow_left.bmp", True), ("arrow_right.bmp", False)):
        p = Pic(8, 9)
        for i in range(5):
            x = 1 + i if left else 6 - i
            p.vline(x, 4 - i, 4 + i, BLACK)
        p.save(name)


if __name__ == "__main__":
    main()
    bar_buttons()
    arrows()
