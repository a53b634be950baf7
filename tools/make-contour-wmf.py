#!/usr/bin/env python3
"""Writes data/Podstawowy.wmf: the default head-and-shoulders contour of a 35 x 45 mm photo.

A placeable Windows metafile in tenths of a millimetre (350 x 450 units, 254 to the inch):
the head oval, neck and shoulders in a 0.4 mm black pen, and dashed grey guides for the
eye level and the vertical centre.
Usage: tools/make-contour-wmf.py [output]   (default: data/Podstawowy.wmf beside this folder)
"""
import os
import struct
import sys

W, H = 350, 450


def rec(function, *words):
    body = b"".join(struct.pack("<h" if w < 0 else "<H", w) for w in words)
    return struct.pack("<IH", 3 + len(words), function) + body


def colorref(r, g, b):
    v = r | (g << 8) | (b << 16)
    return (v & 0xFFFF, v >> 16)


def polyline(points):
    words = [len(points)]
    for x, y in points:
        words += [x, y]
    return rec(0x0325, *words)


def bezier(p0, p1, p2, p3, steps):
    pts = []
    for i in range(steps + 1):
        t = i / steps
        a, b, c, d = (1 - t) ** 3, 3 * t * (1 - t) ** 2, 3 * t * t * (1 - t), t ** 3
        pts.append((round(a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0]),
                    round(a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1])))
    return pts


def build():
    # Left neck line from the oval down, then the shoulder curving out of the frame.
    shoulder = [(140, 373)] + bezier((140, 398), (140, 418), (60, 418), (0, 436), 16)
    records = [
        rec(0x0103, 8),                               # SetMapMode MM_ANISOTROPIC
        rec(0x020B, 0, 0),                            # SetWindowOrg y, x
        rec(0x020C, H, W),                            # SetWindowExt y, x
        rec(0x0102, 1),                               # SetBkMode TRANSPARENT
        rec(0x02FA, 0, 4, 0, *colorref(0, 0, 0)),     # CreatePenIndirect solid 4 -> 0
        rec(0x02FC, 1, *colorref(0, 0, 0), 0),        # CreateBrushIndirect BS_NULL -> 1
        rec(0x02FA, 1, 0, 0, *colorref(128, 128, 128)),  # dashed hairline -> 2
        rec(0x012D, 0),
        rec(0x012D, 1),
        rec(0x0418, 380, 295, 50, 55),                # Ellipse bottom, right, top, left
        polyline(shoulder),
        polyline([(W - x, y) for x, y in shoulder]),
        rec(0x012D, 2),
        rec(0x0214, 200, 40), rec(0x0213, 200, 310),  # MoveTo/LineTo y, x: eye level
        rec(0x0214, 20, 175), rec(0x0213, 445, 175),  # vertical centre
        rec(0x01F0, 2), rec(0x01F0, 1), rec(0x01F0, 0),
        rec(0x0000),                                  # EOF
    ]
    body = b"".join(records)
    max_record = max(len(r) // 2 for r in records)
    total_words = 9 + len(body) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, total_words, 3, max_record, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, W, H, 254, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + body


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "Podstawowy.wmf")
    with open(out, "wb") as f:
        f.write(build())


if __name__ == "__main__":
    main()
