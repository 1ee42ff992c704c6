#!/usr/bin/python3
"""Check the two generated fonts; exit status 1 on any failure.

    /usr/bin/python3 resources/fonts/check_fonts.py [--no-regenerate]

Checks names, weights, vertical metrics, the exact character coverage, that
every glyph but the space has an outline, that outlines fill correctly under
both the non-zero and the even-odd rule (outer contours clockwise, counters
counter-clockwise, no overlaps), that counters are hollow, that the pixel
face sits on its grid, and (unless --no-regenerate) that make_fonts.py still
produces exactly the committed files.
"""

import hashlib
import importlib.util
import os
import sys
import tempfile

from fontTools.pens.pointInsidePen import PointInsidePen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))

PRINTABLE = set(range(0x20, 0x7F))
TITLE_SET = set(range(0x20, 0x5E)) | set(range(0x61, 0x7B))

FONTS = [
    {
        "file": "orbitronmedium.ttf",
        "names": {1: "Orbitron", 2: "Regular", 4: "Orbitron-Medium", 6: "Orbitron-Medium"},
        "weight": 500,
        "ascent": 750,
        "descent": 250,
        "coverage": PRINTABLE,
        "grid": None,
        # (char, x, y, expected inside); x relative to the advance midpoint
        "probes": [("O", 0, 350, False), ("O", 0, 45, True), ("0", 0, 600, False),
                   ("8", 0, 200, False), ("8", 0, 500, False), ("B", 0, 200, False),
                   ("B", 0, 500, False), ("A", 0, 500, False), ("A", 0, 150, False),
                   ("A", 0, 350, True), ("D", 0, 350, False), ("o", 0, 265, False),
                   ("e", 0, 400, False), ("a", 0, 150, False), ("b", 20, 265, False),
                   ("g", 0, 265, False), ("H", 0, 550, False), ("H", 0, 350, True),
                   ("I", 0, 350, True), ("-", 0, 300, True), (" ", 0, 300, False)],
    },
    {
        "file": "arcade.ttf",
        "names": {1: "Arcade", 2: "Regular", 4: ("Arcade", "Arcade Regular"), 6: "Arcade-Regular"},
        "weight": 400,
        "ascent": 800,
        "descent": 200,
        "coverage": TITLE_SET,
        "grid": (100, 50),
        "probes": [("O", 25, 350, False), ("O", 25, 650, True), ("0", -75, 450, False),
                   ("8", 25, 150, False), ("8", 25, 550, False), ("B", 25, 150, False),
                   ("A", 25, 550, False), ("A", 25, 350, True), ("o", 25, 250, False),
                   ("e", 25, 350, False), ("a", 25, 150, False), ("g", 25, 250, False),
                   ("I", 25, 350, True), ("T", 25, 650, True), (" ", 25, 300, False)],
    },
]

failures = []


def fail(font, msg):
    failures.append("%s: %s" % (font, msg))


def name_of(font, name_id):
    rec = font["name"].getName(name_id, 3, 1, 0x409)
    return None if rec is None else rec.toUnicode()


def flatten(glyph_set, glyph_name, steps=16):
    """Contours of a glyph as closed polylines (quadratic curves subdivided)."""
    pen = RecordingPen()
    glyph_set[glyph_name].draw(pen)
    contours, cur = [], []
    for op, args in pen.value:
        if op == "moveTo":
            cur = [args[0]]
        elif op == "lineTo":
            cur.append(args[0])
        elif op == "qCurveTo":
            pts = list(args)
            if pts[-1] is None:      # closed all-off-curve contour
                raise ValueError("contour without on-curve points")
            start = cur[-1]
            offs, end = pts[:-1], pts[-1]
            for i, c in enumerate(offs):
                e = end if i == len(offs) - 1 else ((c[0] + offs[i + 1][0]) / 2,
                                                    (c[1] + offs[i + 1][1]) / 2)
                for k in range(1, steps + 1):
                    t = k / steps
                    cur.append(((1 - t) ** 2 * start[0] + 2 * (1 - t) * t * c[0] + t * t * e[0],
                                (1 - t) ** 2 * start[1] + 2 * (1 - t) * t * c[1] + t * t * e[1]))
                start = e
        elif op == "curveTo":
            raise ValueError("cubic curve in a TrueType glyph")
        elif op in ("closePath", "endPath"):
            if cur:
                contours.append(cur)
            cur = []
    return contours


def signed_area(poly):
    """Shoelace area; positive for counter-clockwise (y up)."""
    a = 0.0
    for i in range(len(poly)):
        x0, y0 = poly[i - 1]
        x1, y1 = poly[i]
        a += x0 * y1 - x1 * y0
    return a / 2


def winding_runs(contours, y):
    """Winding numbers along the scanline y, from left to right.  An edge that
    goes up counts +1 and one that goes down counts -1 for every point to
    its left, so a clockwise contour gives -1 inside."""
    crossings = []
    for poly in contours:
        n = len(poly)
        for i in range(n):
            (x0, y0), (x1, y1) = poly[i - 1], poly[i]
            if (y0 <= y) != (y1 <= y):
                x = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                crossings.append((x, 1 if y1 > y0 else -1))
    crossings.sort()
    w = sum(d for _, d in crossings)   # winding left of all crossings is 0
    runs = [0]
    for _, d in crossings:
        w -= d
        runs.append(w)
    return runs


def check_outlines(label, font, cmap, face):
    glyph_set = font.getGlyphSet()
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    ymin_all = min(getattr(glyf[g], "yMin", 0) for g in font.getGlyphOrder())
    ymax_all = max(getattr(glyf[g], "yMax", 0) for g in font.getGlyphOrder())
    names = [".notdef"] + [cmap[cp] for cp in sorted(face["coverage"]) if cp in cmap]
    for gname in names:
        g = glyf[gname]
        adv, lsb = hmtx[gname]
        if adv <= 0:
            fail(label, "glyph %s has advance %d" % (gname, adv))
        if gname == "space":
            if g.numberOfContours != 0:
                fail(label, "space has an outline")
            continue
        if g.numberOfContours <= 0:
            fail(label, "glyph %s has no outline" % gname)
            continue
        if g.numberOfContours > 0 and lsb != g.xMin:
            fail(label, "glyph %s: hmtx lsb %d != xMin %d" % (gname, lsb, g.xMin))
        if g.xMax > adv + 100 or g.xMin < -100:
            fail(label, "glyph %s ink far outside its advance" % gname)
        try:
            contours = flatten(glyph_set, gname)
        except ValueError as e:
            fail(label, "glyph %s: %s" % (gname, e))
            continue
        for poly in contours:
            if abs(signed_area(poly)) < 400:
                fail(label, "glyph %s has a sliver contour (area %.0f)" % (gname, signed_area(poly)))
        # every scanline must see only winding 0 (paper) or -1 (ink)
        y = g.yMin + 0.37
        bad = None
        while y < g.yMax:
            runs = winding_runs(contours, y)
            if any(w not in (0, -1) for w in runs):
                bad = (y, runs)
                break
            y += 5
        if bad:
            fail(label, "glyph %s: winding %r on scanline y=%.2f (contour direction or overlap)"
                 % (gname, bad[1], bad[0]))
        if face["grid"]:
            step, offset = face["grid"]
            coords = glyf[gname].getCoordinates(glyf)[0]
            flags = glyf[gname].getCoordinates(glyf)[2]
            if any(not (f & 1) for f in flags):
                fail(label, "glyph %s has curves in a pixel face" % gname)
            if any((x - offset) % step or y % step for x, y in coords):
                fail(label, "glyph %s leaves the pixel grid" % gname)
    head = font["head"]
    xmins = [glyf[g].xMin for g in font.getGlyphOrder() if glyf[g].numberOfContours]
    xmaxs = [glyf[g].xMax for g in font.getGlyphOrder() if glyf[g].numberOfContours]
    if (head.xMin, head.yMin, head.xMax, head.yMax) != (min(xmins), ymin_all, max(xmaxs), ymax_all):
        fail(label, "head bounding box does not match the glyphs")
    for ch, dx, y, expect in face["probes"]:
        gname = cmap[ord(ch)]
        x = hmtx[gname][0] / 2 + dx
        pen = PointInsidePen(glyph_set, (x, y))
        glyph_set[gname].draw(pen)
        if pen.getResult() != expect:
            fail(label, "%r at (%g, %g) should be %s" % (ch, x, y, "ink" if expect else "hollow"))


def check_font(face):
    label = face["file"]
    path = os.path.join(HERE, label)
    try:
        font = TTFont(path)
    except Exception as e:  # noqa: BLE001 - any load failure is a check failure
        fail(label, "cannot be opened: %s" % e)
        return
    for tag in ("head", "hhea", "maxp", "OS/2", "hmtx", "cmap", "glyf", "loca", "name", "post"):
        if tag not in font:
            fail(label, "missing table %s" % tag)
            return
    for nid, want in face["names"].items():
        got = name_of(font, nid)
        wants = want if isinstance(want, tuple) else (want,)
        if got not in wants:
            fail(label, "name ID %d is %r, expected %r" % (nid, got, want))
    for nid in (3, 5):
        if not name_of(font, nid):
            fail(label, "name ID %d is missing" % nid)
    head, hhea, os2 = font["head"], font["hhea"], font["OS/2"]
    if head.unitsPerEm != 1000:
        fail(label, "unitsPerEm %d" % head.unitsPerEm)
    a, d = face["ascent"], face["descent"]
    for what, got, want in [
        ("hhea ascent", hhea.ascent, a), ("hhea descent", hhea.descent, -d),
        ("hhea lineGap", hhea.lineGap, 0),
        ("OS/2 sTypoAscender", os2.sTypoAscender, a), ("OS/2 sTypoDescender", os2.sTypoDescender, -d),
        ("OS/2 sTypoLineGap", os2.sTypoLineGap, 0),
        ("OS/2 usWinAscent", os2.usWinAscent, a), ("OS/2 usWinDescent", os2.usWinDescent, d),
        ("OS/2 usWeightClass", os2.usWeightClass, face["weight"]),
    ]:
        if got != want:
            fail(label, "%s is %r, expected %r" % (what, got, want))
    if not os2.fsSelection & 0x40:
        fail(label, "OS/2 fsSelection lacks the REGULAR bit")
    if os2.fsSelection & 0x21:
        fail(label, "OS/2 fsSelection claims italic or bold")
    if head.macStyle != 0:
        fail(label, "head macStyle is not plain")
    if not 100 < os2.xAvgCharWidth < 1000:
        fail(label, "implausible xAvgCharWidth %d" % os2.xAvgCharWidth)
    fmt4 = [t for t in font["cmap"].tables if t.format == 4]
    if not any((t.platformID, t.platEncID) == (3, 1) for t in fmt4):
        fail(label, "no format 4 (3, 1) cmap subtable")
    for t in font["cmap"].tables:
        if set(t.cmap) != face["coverage"]:
            extra = sorted(set(t.cmap) - face["coverage"])
            missing = sorted(face["coverage"] - set(t.cmap))
            fail(label, "cmap (%d, %d) coverage: extra %s missing %s"
                 % (t.platformID, t.platEncID,
                    " ".join("U+%04X" % c for c in extra) or "-",
                    " ".join("U+%04X" % c for c in missing) or "-"))
    cmap = font.getBestCmap()
    if font.getGlyphOrder()[0] != ".notdef":
        fail(label, "glyph 0 is not .notdef")
    if len(font.getGlyphOrder()) != len(face["coverage"]) + 1:
        fail(label, "%d glyphs, expected %d" % (len(font.getGlyphOrder()), len(face["coverage"]) + 1))
    if any(cp not in cmap for cp in face["coverage"]):
        return
    check_outlines(label, font, cmap, face)


def check_reproducible():
    loader = importlib.util.spec_from_file_location("make_fonts", os.path.join(HERE, "make_fonts.py"))
    mod = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(mod)
    with tempfile.TemporaryDirectory() as tmp:
        mod.main(["make_fonts.py", tmp])
        for f in FONTS:
            with open(os.path.join(tmp, f["file"]), "rb") as fh:
                fresh = hashlib.sha256(fh.read()).hexdigest()
            with open(os.path.join(HERE, f["file"]), "rb") as fh:
                committed = hashlib.sha256(fh.read()).hexdigest()
            if fresh != committed:
                fail(f["file"], "differs from what make_fonts.py generates now")


def main(argv):
    for face in FONTS:
        check_font(face)
    if "--no-regenerate" not in argv:
        check_reproducible()
    if failures:
        for f in failures:
            print("FAIL", f)
        return 1
    print("fonts OK: %s" % ", ".join(f["file"] for f in FONTS))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
