#!/usr/bin/python3
"""Checks the user-interface pictures: size, 8-bit RGBA, not interlaced, and
the transparency that the editor relies on.  Exit status 1 on any failure.

Run with Debian's interpreter:  /usr/bin/python3 resources/images/check_images.py [DIR]
"""

import os
import struct
import sys

import numpy as np
from PIL import Image

SIZES = {
    "knobb.png": (62, 62),
    "butup.png": (40, 22),
    "butdown.png": (40, 22),
    "ledoff.png": (40, 23),
    "ledofon.png": (40, 23),
    "ledon.png": (40, 23),
    "ledonon.png": (40, 23),
    "butof.png": (27, 28),
    "buton.png": (27, 28),
    "butonc.png": (27, 28),
    "butonb.png": (27, 28),
    "orvback.png": (1000, 162),
}

failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL:", msg)


def read_ihdr(path):
    with open(path, "rb") as f:
        data = f.read(33)
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    w, h, depth, ctype, comp, filt, interlace = struct.unpack(">IIBBBBB", data[16:29])
    return dict(w=w, h=h, depth=depth, ctype=ctype, interlace=interlace)


def check_file(folder, name, size):
    path = os.path.join(folder, name)
    if not os.path.isfile(path):
        fail(f"{name}: missing")
        return None
    ihdr = read_ihdr(path)
    if ihdr is None:
        fail(f"{name}: not a PNG")
        return None
    if (ihdr["w"], ihdr["h"]) != size:
        fail(f"{name}: size {ihdr['w']}x{ihdr['h']}, expected {size[0]}x{size[1]}")
    if ihdr["depth"] != 8:
        fail(f"{name}: bit depth {ihdr['depth']}, expected 8")
    if ihdr["ctype"] != 6:
        fail(f"{name}: PNG colour type {ihdr['ctype']}, expected 6 (RGBA)")
    if ihdr["interlace"] != 0:
        fail(f"{name}: interlaced")
    im = Image.open(path)
    im.load()
    if im.mode != "RGBA":
        fail(f"{name}: mode {im.mode}, expected RGBA")
        return None
    if im.size != size:
        return None
    return np.asarray(im)


def alpha_at(a, x, y):
    return int(a[y, x, 3])


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    pix = {n: check_file(folder, n, s) for n, s in SIZES.items()}

    bg = pix.get("orvback.png")
    if bg is not None and int(bg[..., 3].min()) != 255:
        fail(f"orvback.png: not fully opaque (min alpha {int(bg[..., 3].min())})")

    k = pix.get("knobb.png")
    if k is not None:
        for x, y in [(30, 30), (31, 31), (30, 31), (31, 30), (20, 31), (41, 31), (31, 45)]:
            if alpha_at(k, x, y) != 0:
                fail(f"knobb.png: pixel ({x},{y}) inside the ring is not transparent")
        for x, y in [(0, 0), (61, 0), (0, 61), (61, 61), (5, 5), (56, 56)]:
            if alpha_at(k, x, y) != 0:
                fail(f"knobb.png: corner pixel ({x},{y}) is not transparent")
        # The ring at 12, 3, 6 and 9 o'clock.
        for x, y in [(30, 2), (31, 2), (30, 59), (31, 59), (2, 30), (59, 30)]:
            if alpha_at(k, x, y) < 160:
                fail(f"knobb.png: ring pixel ({x},{y}) too transparent ({alpha_at(k, x, y)})")
        # The pointer dot at 12 o'clock.
        for x, y in [(30, 9), (31, 9), (30, 10), (31, 10)]:
            if alpha_at(k, x, y) < 200:
                fail(f"knobb.png: dot pixel ({x},{y}) too transparent ({alpha_at(k, x, y)})")
        # Nothing opaque between the dot and the centre, nor at the other hours.
        for x, y in [(31, 16), (31, 52), (10, 31), (52, 31)]:
            if alpha_at(k, x, y) != 0:
                fail(f"knobb.png: pixel ({x},{y}) should be transparent")
        # Mirror symmetry about the vertical axis through the rotation centre.
        a = k[..., 3].astype(int)
        if np.abs(a - a[:, ::-1]).max() > 3:
            fail("knobb.png: not symmetric about x = 31")

    for n in ("butup.png", "butdown.png", "ledoff.png", "ledofon.png", "ledon.png", "ledonon.png"):
        p = pix.get(n)
        if p is not None and alpha_at(p, 20, p.shape[0] // 2) != 255:
            fail(f"{n}: key face not opaque")

    for n in ("butof.png", "buton.png", "butonc.png", "butonb.png"):
        p = pix.get(n)
        if p is None:
            continue
        if alpha_at(p, 13, 14) != 255:
            fail(f"{n}: button centre not opaque")
        for x, y in [(0, 0), (26, 0), (0, 27), (26, 27)]:
            if alpha_at(p, x, y) != 0:
                fail(f"{n}: corner ({x},{y}) not transparent")

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print(f"all {len(SIZES)} pictures OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
