#!/usr/bin/env python3
"""Draws the bitmaps of the recording dialog in the style of make-bitmaps.py: the tape transport
pictures (BMP_TAPE2*), the level meters of levels 0..11 (24 x 146, one 13-pixel step per level), the
peak mark, the clip indicator off and lit, the two dB scales, and the buttons of the Set/Remove
frame dialog. Run:
python3 scripts/make-record-bitmaps.py"""
import importlib.util
import os

_spec = importlib.util.spec_from_file_location(
    "make_bitmaps", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-bitmaps.py"))
_mb = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_mb)
Pic, BLACK, DARK, LIGHT, WHITE = _mb.Pic, _mb.BLACK, _mb.DARK, _mb.LIGHT, _mb.WHITE
RED = (224, 0, 0)

# 3 x 5 digits and a minus sign for the scales.
DIGITS = {"0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
          "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
          "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
          "6": ["111", "100", "111", "101", "111"], "8": ["111", "101", "111", "101", "111"],
          "9": ["111", "101", "111", "001", "111"], "-": ["000", "000", "111", "000", "000"]}


def text(p, x, y, s, c):
    for ch in s:
        for dy, row in enumerate(DIGITS[ch]):
            for dx, bit in enumerate(row):
                if bit == "1":
                    p.set(x + dx, y + dy, c)
        x += 4


def tape(kind):
    """A transport picture of 18 x 12 on a transparent-grey face."""
    p = Pic(18, 12)
    c = RED if kind in ("record", "recording") else BLACK
    if kind in ("play", "forw"):
        for y in range(1, 11):
            w = min(y, 11 - y)
            p.hline(5, 5 + w, y, c)
            if kind == "forw":
                p.hline(10, 10 + w, y, c)
    elif kind == "rew":
        for y in range(1, 11):
            w = min(y, 11 - y)
            p.hline(7 - w, 7, y, c)
            p.hline(12 - w, 12, y, c)
    elif kind == "stop":
        p.rect(5, 2, 12, 9, c)
    elif kind in ("record", "recording"):
        if kind == "recording":
            p.rect(0, 0, 17, 11, (255, 224, 224))
        for y in range(12):
            for x in range(18):
                if (x - 8.5) ** 2 + (y - 5.5) ** 2 <= 17:
                    p.set(x, y, c)
    elif kind == "pause":
        p.rect(5, 2, 7, 9, c)
        p.rect(10, 2, 12, 9, c)
    return p


def meter(level):
    """Level index 0..11: segments 1..level lit from the bottom, each 13 pixels tall."""
    p = Pic(24, 146, BLACK)
    for k in range(1, 12):
        bottom = 145 - 13 * (k - 1)
        top = bottom - 10
        lit = (0, 224, 0) if k <= 8 else ((255, 224, 0) if k <= 10 else RED)
        dim = (0, 64, 0) if k <= 8 else ((72, 64, 0) if k <= 10 else (72, 0, 0))
        p.rect(4, top, 19, bottom - 1, lit if k <= level else dim)
    return p


def scale(right):
    """dB ticks beside the meters at the level thresholds; labels on the left scale."""
    p = Pic(20 if not right else 6, 146)
    marks = [-3, -6, -9, -12, -15, -20, -35, -40, -50, -60, -80, -100]
    for i, db in enumerate(marks):
        y = 145 - 13 * (11 - i) - 11
        if right:
            p.hline(0, 3, y, BLACK)
        else:
            p.hline(16, 19, y, BLACK)
            if db in (-3, -12, -20, -40, -60, -100):
                s = str(db)
                text(p, 15 - 4 * len(s), y - 2, s, BLACK)
    return p


def clip(lit):
    p = Pic(24, 14)
    p.bevel(0, 0, 23, 13, not lit, 1)
    p.rect(3, 3, 20, 10, RED if lit else (96, 0, 0))
    return p


def frame_picture(kind):
    """The Set/Remove frame buttons (12 x 20): arrows and the play pictures of one frame, both frames
    and their common part."""
    p = Pic(12, 20)
    if kind in ("left", "right"):
        for y in range(4, 16):
            w = min(y - 4, 15 - y)
            if kind == "right":
                p.hline(3, 3 + w, y, BLACK)
            else:
                p.hline(8 - w, 8, y, BLACK)
        return p
    for y in range(6, 14):
        w = min(y - 6, 13 - y)
        p.hline(3, 3 + w, y, (0, 128, 0))
    if kind in ("both", "common"):
        p.rect(1, 1, 10, 3, (0, 0, 255))
        p.rect(1 if kind == "both" else 4, 16, 10 if kind == "both" else 7, 18, (0, 255, 255))
    return p


def main():
    for kind, name in (("left", "frame_left"), ("right", "frame_right"), ("play", "frame_play"),
                       ("both", "frame_play_both"), ("common", "frame_play_common")):
        frame_picture(kind).save(name + ".bmp")
    # "recording" is the Record button's alternate picture while it records (BMP_TAPE2RECORDA).
    for kind in ("rew", "stop", "play", "forw", "record", "recording", "pause"):
        tape(kind).save("tape_%s.bmp" % kind)
    for level in range(12):
        meter(level).save("vu_%02d.bmp" % level)
    peak = Pic(20, 2, WHITE)
    peak.save("vu_peak.bmp")
    clip(False).save("clip_off.bmp")
    clip(True).save("clip_on.bmp")
    scale(False).save("vu_scale_left.bmp")
    scale(True).save("vu_scale_right.bmp")


if __name__ == "__main__":
    main()
