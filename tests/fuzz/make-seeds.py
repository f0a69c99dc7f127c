#!/usr/bin/env python3
"""Writes the seed files of the fuzz targets into seeds/. The noiseprint seeds are taken from the
built-in default print of a build: make-seeds.py BUILD_DIR (it reads BUILD_DIR/resources/default.npt).
The first byte of a wave, detection or noiseprint seed selects what the target does with the rest
(see the targets); the other seeds are the file itself."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))


def put(folder, name, data):
    os.makedirs(os.path.join(here, "seeds", folder), exist_ok=True)
    with open(os.path.join(here, "seeds", folder, name), "wb") as f:
        f.write(data)


def wave(channels, rate, bits, frames, fmt_extra=b"", before_data=b"", odd=False):
    align = channels * bits // 8
    data = bytes((i * 37) & 0xFF for i in range(frames * align + (1 if odd else 0)))
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * align, align, bits) + fmt_extra
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + before_data
    body += b"data" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) & 1 else b"")
    return b"RIFF" + struct.pack("<I", len(body)) + body


# Wave files: byte 0 odd = opened for writing; byte 1 & 3 == 3 = read as headerless data.
put("wave", "mono16", b"\0\0" + wave(1, 22050, 16, 100))
put("wave", "stereo8-write", b"\1\0" + wave(2, 11025, 8, 64))
put("wave", "long-fmt-list", b"\1\0" + wave(2, 44100, 16, 50, b"\0\0", b"LIST" + struct.pack("<I", 5) + b"INFOx\0"))
put("wave", "odd-data", b"\1\0" + wave(1, 8000, 8, 33, odd=True))
put("wave", "raw", b"\1\3" + bytes(range(256)))
put("wave", "quad16-write", b"\1\0" + wave(4, 22050, 16, 40))

# Detection files: byte 0 odd = edited. One block of runs, after the layout in core/DetFile.h.
runs = [(10, 5, 0x01), (100, 255, 0x81), (400, 1, 0x02), (1000, 20, 0x40)]
length = 2000
header = b"ORVADET" + bytes([1]) + struct.pack("<iii", length, 1, 3072) + bytes(64 - 20)
directory = struct.pack("<H", 1) + struct.pack("<i", 0) + bytes(127 * 4)
block = struct.pack("<iii", 0, runs[-1][0] + runs[-1][1], len(runs)) + bytes(36)
entries = b"".join(struct.pack("<iBB", s, n, v) for s, n, v in runs)
block += entries + bytes(3072 * 6 - len(entries))
det = header + directory + block
put("detection", "one-block", b"\0" + det)
put("detection", "one-block-edit", b"\1" + det)
put("detection", "empty-edit", b"\1" + b"ORVADET" + bytes([1]) + struct.pack("<iii", 0, 0, 3072) + bytes(44))

# Registry files.
put("registry", "settings", b'[HKEY_CURRENT_USER\\Software\\Orva\\Settings]\n"Folder"=sz:"/home/a \\"b\\"\\x09"\n'
    b'"Count"=dword:0000002A\n"Data"=hex(3):01,02,FF\n"Other"=expand:"$HOME"\n[HKEY_CURRENT_USER\\Software\\Orva\\Fuzz]\n')
put("registry", "crlf", b'[HKEY_CURRENT_USER\\Software\\Orva\\Settings]\r\n"Count"=dword:1\r\n')

# Resource scripts.
put("resource_script", "dialog", b'''#define IDD_X 100
#define IDC_A 1001
IDD_X DIALOGEX 0, 0, 142, 57
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Processing"
FONT 8, "MS Sans Serif"
BEGIN
    DEFPUSHBUTTON   "OK", IDOK, 48, 38, 46, 14
    CONTROL         "", IDC_A, "Static", SS_BLACKFRAME | SS_SUNKEN, 8, 8, 126, 13
    LTEXT           "0%", -1, 8, 22, 10, 8
END
''')
put("resource_script", "menu-strings", b'''#ifndef NOTHING
#define ID_A (40000 + 1)
#endif
1 MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open...\\tCtrl+O", ID_A
        MENUITEM SEPARATOR
    END
END
STRINGTABLE
BEGIN
    5300 "Too many FFT points."
    ID_A "Open a file"
END
1 ACCELERATORS
BEGIN
    "O", ID_A, VIRTKEY, CONTROL
END
''')

# Workspace files: byte 0 odd = a group file with window records, else a setup file. A version-39
# group (header, recent-file block, one wave record with two numbered markers) and a version-16 one.
def group(version, marker_count):
    text = lambda t, n: t + bytes(n - len(t))
    header = bytearray(3618 if version >= 17 else 1570)
    struct.pack_into("<hhh", header, 0, version, 0, 1)
    header[24:24 + 10] = b"RENOV.WAV\0"
    struct.pack_into("<i", header, 792, 40000)
    if version >= 38:
        struct.pack_into("<I", header, 2056, 1048)
    block = text(b"/tmp/a.wav", 260) + bytes(3 * 260) + struct.pack("<ii", 1, 1) if version >= 38 else b""
    record = bytearray(4796)
    struct.pack_into("<Hh", record, 0, 4796, ord("W"))
    record[4:4 + 11] = b"/tmp/a.wav\0"
    struct.pack_into("<hhhh", record, 292, 0, 0, 300, 200)
    struct.pack_into("<i", record, 320, 10)
    record[336:336 + 12] = b"VERSION 2.0\0"
    struct.pack_into("<hh", record, 480, 39, 0)
    struct.pack_into("<i", record, 2760, marker_count)
    extra = b"".join(struct.pack("<i", 100 * (i + 1)) for i in range(marker_count)) if version >= 28 else b""
    return bytes(header) + block + bytes(record) + extra


put("group", "version39", b"\1" + group(39, 2))
put("group", "version16", b"\1" + group(16, 0))
put("group", "setup", b"\0" + group(39, 0)[:3618 + 1048])

if len(sys.argv) > 1:
    with open(os.path.join(sys.argv[1], "resources", "default.npt"), "rb") as f:
        npt = f.read()
    put("noiseprint", "export", b"\0" + npt)
    put("noiseprint", "stream", b"\1" + npt[7:])
