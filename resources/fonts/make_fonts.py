#!/usr/bin/python3
"""Generate the two user-interface fonts of the sampler.

    /usr/bin/python3 resources/fonts/make_fonts.py [output-dir]

Writes orbitronmedium.ttf (the caption face) and arcade.ttf (the pixel face
used for the kit title) next to this script, or into output-dir.

Every glyph is designed here.  A glyph is described as a sequence of filled
polygons that are added to or cut out of the ink; each polygon vertex may
carry a corner radius.  The script computes the exact outline of the result
(rational arithmetic, so shared edges and touching shapes merge cleanly),
then rounds the tagged corners with one quadratic arc each.  The resulting
contours never overlap, outer contours run clockwise and counters run
counter-clockwise, as TrueType expects.

The output is byte-for-byte reproducible: the head timestamps are fixed and
nothing depends on the clock, the environment or dictionary ordering.
"""

import math
import os
import sys
from fractions import Fraction

from fontTools.agl import UV2AGL
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPointPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

# 2024-01-01 00:00:00 UTC in seconds since 1904-01-01 (the head epoch).
FIXED_TIMESTAMP = 3786912000
VENDOR = "ORVT"
VERSION = "1.000"


# ---------------------------------------------------------------------------
# Geometry: exact boolean combination of tagged polygons
# ---------------------------------------------------------------------------

class Shape:
    """One or more closed polygons filled with the even-odd rule.

    Each contour is a list of (x, y, radius) vertices.  The radius asks for a
    rounded corner at that vertex if it survives in the final outline.
    """

    def __init__(self, contours):
        self.contours = []
        for c in contours:
            cc = []
            for v in c:
                x, y = v[0], v[1]
                r = v[2] if len(v) > 2 else 0
                cc.append((Fraction(x), Fraction(y), r))
            self.contours.append(cc)

    def contains(self, p):
        px, py = p
        inside = False
        for c in self.contours:
            n = len(c)
            for i in range(n):
                x1, y1, _ = c[i]
                x2, y2, _ = c[(i + 1) % n]
                if (y1 > py) != (y2 > py):
                    xi = x1 + (py - y1) * (x2 - x1) / (y2 - y1)
                    if xi > px:
                        inside = not inside
        return inside

    def edges(self):
        for c in self.contours:
            n = len(c)
            for i in range(n):
                a = (c[i][0], c[i][1])
                b = (c[(i + 1) % n][0], c[(i + 1) % n][1])
                if a != b:
                    yield a, b


def _radii4(r):
    if isinstance(r, (tuple, list)):
        return tuple(r)
    return (r, r, r, r)


def rect(x0, y0, x1, y1, r=0):
    """Axis-aligned rectangle; r is one radius or (bl, br, tr, tl)."""
    bl, br, tr, tl = _radii4(r)
    return Shape([[(x0, y0, bl), (x1, y0, br), (x1, y1, tr), (x0, y1, tl)]])


def ring(x0, y0, x1, y1, ro, ri, t, h):
    """Rectangle with a rectangular counter; t = side stroke, h = bar stroke."""
    bl, br, tr, tl = _radii4(ro)
    ibl, ibr, itr, itl = _radii4(ri)
    return Shape([
        [(x0, y0, bl), (x1, y0, br), (x1, y1, tr), (x0, y1, tl)],
        [(x0 + t, y0 + h, ibl), (x1 - t, y0 + h, ibr),
         (x1 - t, y1 - h, itr), (x0 + t, y1 - h, itl)],
    ])


def poly(*pts):
    return Shape([list(pts)])


def slant_box(x0, y0, x1, y1, t, rising=True):
    """Straight stroke of perpendicular thickness t filling the box corner to
    corner, cut level at the top and bottom.  A rising stroke runs from the
    lower left to the upper right, a falling one from the upper left to the
    lower right."""
    h = y1 - y0
    w = t
    for _ in range(30):
        w = t * math.hypot(x1 - x0 - w, h) / h
    w = round(w)
    if rising:
        return poly((x0, y0), (x0 + w, y0), (x1, y1), (x1 - w, y1))
    return poly((x1 - w, y0), (x1, y0), (x0 + w, y1), (x0, y1))


def bar(xa, ya, xb, yb, t, r=0):
    """Rectangle of thickness t around the segment (xa, ya)-(xb, yb), with
    square ends at the two points."""
    dx, dy = xb - xa, yb - ya
    ln = math.hypot(dx, dy)
    nx, ny = -dy / ln * t / 2, dx / ln * t / 2
    pts = [(xa - nx, ya - ny), (xb - nx, yb - ny), (xb + nx, yb + ny), (xa + nx, ya + ny)]
    return poly(*[(round(x), round(y), r) for x, y in pts])


def chevron(x_tip, y_tip, x_end, half, t, upright=False):
    """Angle bracket with its point at (x_tip, y_tip) and its two arms ending
    on the vertical line x = x_end, half the opening height apart.  With
    upright=True the roles of x and y are swapped: the point is at
    (y_tip, x_tip) and the arms end on the horizontal line y = x_end."""
    span = abs(x_end - x_tip)
    sgn = 1 if x_end > x_tip else -1
    ln = math.hypot(span, half)
    a = t * ln / span            # thickness of an arm across the ends' line
    b = t * ln / half            # depth of the inner notch
    pts = [(x_tip, y_tip), (x_end, y_tip + half), (x_end, y_tip + half - a),
           (x_tip + sgn * b, y_tip), (x_end, y_tip - half + a), (x_end, y_tip - half)]
    if upright:
        pts = [(y, x) for x, y in pts]
    return poly(*[(round(x), round(y)) for x, y in pts])


def _cross(ax, ay, bx, by):
    return ax * by - ay * bx


def _split_segments(segs):
    """Split every segment at all intersections and touching points."""
    pieces = set()
    for i, (a, b) in enumerate(segs):
        ts = {Fraction(0), Fraction(1)}
        dx, dy = b[0] - a[0], b[1] - a[1]
        for j, (c, d) in enumerate(segs):
            if i == j:
                continue
            ex, ey = d[0] - c[0], d[1] - c[1]
            den = _cross(dx, dy, ex, ey)
            if den != 0:
                wx, wy = c[0] - a[0], c[1] - a[1]
                t = _cross(wx, wy, ex, ey) / den
                u = _cross(wx, wy, dx, dy) / den
                if 0 <= t <= 1 and 0 <= u <= 1:
                    ts.add(t)
            else:
                # parallel: split at the other segment's ends if collinear
                if _cross(c[0] - a[0], c[1] - a[1], dx, dy) != 0:
                    continue
                ll = dx * dx + dy * dy
                for p in (c, d):
                    t = ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / ll
                    if 0 < t < 1:
                        ts.add(t)
        ts = sorted(ts)
        pts = [(a[0] + dx * t, a[1] + dy * t) for t in ts]
        for p, q in zip(pts, pts[1:]):
            if p != q:
                pieces.add((p, q) if p < q else (q, p))
    return sorted(pieces)


def _turn_angle(d_in, d_out):
    """Signed turn from d_in to d_out; negative is a right (clockwise) turn."""
    a = math.atan2(float(d_out[1]), float(d_out[0])) - math.atan2(float(d_in[1]), float(d_in[0]))
    while a <= -math.pi:
        a += 2 * math.pi
    while a > math.pi:
        a -= 2 * math.pi
    return a


class Glyph:
    """A glyph outline built from shapes added to and cut from the ink."""

    def __init__(self):
        self.ops = []

    def add(self, *shapes):
        for s in shapes:
            self.ops.append((True, s))
        return self

    def sub(self, *shapes):
        for s in shapes:
            self.ops.append((False, s))
        return self

    def mirrored(self, axis):
        """The same glyph reflected about the vertical line x = axis / 2."""
        g = Glyph()
        for add, s in self.ops:
            g.ops.append((add, Shape([[(axis - x, y, r) for (x, y, r) in c]
                                      for c in s.contours])))
        return g

    def inside(self, p):
        ink = False
        for add, s in self.ops:
            if add:
                ink = ink or s.contains(p)
            elif ink:
                ink = not s.contains(p)
        return ink

    def outline(self):
        """Return contours as lists of (x, y, radius) with ink on the right."""
        segs = []
        tags = {}
        for _, s in self.ops:
            for c in s.contours:
                for x, y, r in c:
                    key = (x, y)
                    tags[key] = min(tags.get(key, r), r)
            segs.extend(s.edges())
        pieces = _split_segments(segs)
        eps = Fraction(1, 10 ** 6)
        directed = []
        for a, b in pieces:
            mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
            nx, ny = -(b[1] - a[1]) * eps, (b[0] - a[0]) * eps   # left normal
            left = self.inside((mx + nx, my + ny))
            right = self.inside((mx - nx, my - ny))
            if left == right:
                continue
            directed.append((a, b) if right else (b, a))
        outgoing = {}
        for e in directed:
            outgoing.setdefault(e[0], []).append(e)
        used = set()
        loops = []
        for e0 in directed:
            if e0 in used:
                continue
            loop = []
            e = e0
            while e not in used:
                used.add(e)
                loop.append(e[0])
                cands = [f for f in outgoing[e[1]] if f not in used]
                if not cands:
                    break
                d_in = (e[1][0] - e[0][0], e[1][1] - e[0][1])
                # at a pinch point keep to the sharpest right turn so that the
                # loops stay simple
                e = min(cands, key=lambda f: _turn_angle(
                    d_in, (f[1][0] - f[0][0], f[1][1] - f[0][1])))
            loops.append(loop)
        result = []
        for loop in loops:
            changed = True
            while changed and len(loop) >= 3:
                changed = False
                n = len(loop)
                for i in range(n):
                    p, v, q = loop[i - 1], loop[i], loop[(i + 1) % n]
                    if _cross(v[0] - p[0], v[1] - p[1], q[0] - v[0], q[1] - v[1]) == 0:
                        del loop[i]
                        changed = True
                        break
            if len(loop) >= 3:
                result.append([(x, y, tags.get((x, y), 0)) for x, y in loop])
        # deterministic contour order: by lowest-leftmost start, then rotate
        # each contour to start at its lowest-leftmost vertex
        norm = []
        for c in result:
            k = min(range(len(c)), key=lambda i: (c[i][1], c[i][0]))
            norm.append(c[k:] + c[:k])
        norm.sort(key=lambda c: (c[0][1], c[0][0]))
        return norm


def round_corners(contour):
    """Turn (x, y, radius) vertices into TrueType points (x, y, on_curve)."""
    n = len(contour)
    pts = []
    fl = [(float(x), float(y), r) for x, y, r in contour]
    for i in range(n):
        px, py, pr = fl[i - 1]
        vx, vy, r = fl[i]
        qx, qy, qr = fl[(i + 1) % n]
        if r <= 0:
            pts.append((vx, vy, True))
            continue
        lin = math.hypot(vx - px, vy - py)
        lout = math.hypot(qx - vx, qy - vy)
        din = min(r, lin * (r / (r + pr)) if pr > 0 else lin)
        dout = min(r, lout * (r / (r + qr)) if qr > 0 else lout)
        pts.append((vx - (vx - px) / lin * din, vy - (vy - py) / lin * din, True))
        pts.append((vx, vy, False))
        pts.append((vx + (qx - vx) / lout * dout, vy + (qy - vy) / lout * dout, True))
    out = []
    for x, y, on in pts:
        p = (int(math.floor(x + 0.5)), int(math.floor(y + 0.5)), on)
        if out and on and out[-1][2] and out[-1][:2] == p[:2]:
            continue
        out.append(p)
    while len(out) > 1 and out[-1][2] and out[0][2] and out[-1][:2] == out[0][:2]:
        out.pop()
    return out


def draw_contours(pen, contours, dx=0):
    """Draw rounded contours into a TrueType point pen, shifted by dx."""
    for c in contours:
        pts = round_corners(c)
        pen.beginPath()
        for i, (x, y, on) in enumerate(pts):
            if on:
                seg = "line" if pts[i - 1][2] else "qcurve"
            else:
                seg = None
            pen.addPoint((x + dx, y), segmentType=seg)
        pen.endPath()


# ---------------------------------------------------------------------------
# The caption face: wide geometric letters with rounded corners
# ---------------------------------------------------------------------------

CAP = 700          # cap height and ascender height
XH = 530           # x-height
DSC = -200         # descender depth
T = 100            # vertical stroke
H = 90             # horizontal stroke
RO = 150           # outer corner radius (capitals, figures)
RI = 50            # counter corner radius
ro = 130           # outer corner radius (lower case)
ri = 45            # counter corner radius (lower case)
SB = 62            # default side bearing
FIG = 640          # advance of every figure (tabular)

# bar positions: capitals split at 305..395, lower case at 220..310
CB0, CB1 = 305, 305 + H
XB0, XB1 = 220, 220 + H

V = {}             # char -> (Glyph, options)


def glyph(ch, **opts):
    def deco(fn):
        V[ch] = (fn, opts)
        return fn
    return deco


def G(*shapes):
    return Glyph().add(*shapes)


# --- capitals ---------------------------------------------------------------

@glyph("A")
def _A():
    W = 620
    return (G(rect(0, 0, W, CAP, (0, 0, RO, RO)))
            .sub(rect(T, CB1, W - T, CAP - H, (0, 0, RI, RI)),
                 rect(T, -1, W - T, CB0, (0, 0, RI, RI))))


@glyph("B")
def _B():
    W = 610
    return (G(rect(0, 0, W, CAP, (0, RO, RO, 0)))
            .sub(rect(T, H, W - T, CB0, (0, RI, RI, 0)),
                 rect(T, CB1, W - T, CAP - H, (0, RI, RI, 0))))


@glyph("C")
def _C():
    W = 610
    return G(ring(0, 0, W, CAP, RO, RI, T, H)).sub(rect(W // 2, H, W + 1, CAP - H))


@glyph("D")
def _D():
    W = 630
    return G(ring(0, 0, W, CAP, (0, RO, RO, 0), (0, RI, RI, 0), T, H))


@glyph("E")
def _E():
    W = 570
    return (G(rect(0, 0, W, CAP, (RO, 0, 0, RO)))
            .sub(rect(T, H, W + 1, CB0, (RI, 0, 0, 0)),
                 rect(T, CB1, W + 1, CAP - H, (0, 0, 0, RI)),
                 rect(W - 50, CB0 - 5, W + 1, CB1 + 5)))


@glyph("F", rsb=45)
def _F():
    W = 560
    return (G(rect(0, 0, W, CAP, (0, 0, 0, RO)))
            .sub(rect(T, -1, W + 1, CB0),
                 rect(T, CB1, W + 1, CAP - H, (0, 0, 0, RI)),
                 rect(W - 50, CB0 - 5, W + 1, CB1 + 5)))


@glyph("G")
def _G():
    W = 620
    return (G(ring(0, 0, W, CAP, RO, RI, T, H))
            .sub(rect(W // 2, CB1, W + 1, CAP - H))
            .add(rect(W // 2 - 10, CB0, W, CB1)))


@glyph("H")
def _H():
    W = 620
    return G(rect(0, 0, T, CAP), rect(W - T, 0, W, CAP), rect(T, CB0, W - T, CB1))


@glyph("I")
def _I():
    return G(rect(0, 0, T, CAP))


@glyph("J")
def _J():
    W = 560
    return (G(rect(0, 0, W, CAP, (RO, RO, 0, 0)))
            .sub(rect(T, H, W - T, CAP + 1, (RI, RI, 0, 0)),
                 rect(-1, 260, T + 1, CAP + 1)))


@glyph("K", rsb=45)
def _K():
    W = 600
    j = 350
    return G(rect(0, 0, T, CAP),
             slant_box(T - 70, j, W, CAP, T, rising=True),
             slant_box(T - 70, 0, W, j, T, rising=False))


@glyph("L", rsb=35)
def _L():
    W = 540
    return G(rect(0, 0, W, CAP, (RO, 0, 0, 0))).sub(rect(T, H, W + 1, CAP + 1, (RI, 0, 0, 0)))


@glyph("M")
def _M():
    W = 760
    v = 210
    return G(rect(0, 0, T, CAP), rect(W - T, 0, W, CAP),
             slant_box(0, v, W // 2 + 65, CAP, T, rising=False),
             slant_box(W // 2 - 65, v, W, CAP, T, rising=True))


@glyph("N")
def _N():
    W = 640
    return G(rect(0, 0, T, CAP), rect(W - T, 0, W, CAP),
             slant_box(0, 0, W, CAP, T + 10, rising=False))


@glyph("O")
def _O():
    return G(ring(0, 0, 640, CAP, RO, RI, T, H))


@glyph("P")
def _P():
    W = 600
    return G(rect(0, 0, T, CAP), ring(0, CB0, W, CAP, (0, RO, RO, 0), (0, RI, RI, 0), T, H))


@glyph("Q")
def _Q():
    W = 640
    return G(ring(0, 0, W, CAP, RO, RI, T, H),
             slant_box(W - 230, -70, W + 20, 200, T, rising=False))


@glyph("R")
def _R():
    W = 610
    return G(rect(0, 0, T, CAP), ring(0, CB0, W, CAP, (0, RO, RO, 0), (0, RI, RI, 0), T, H),
             slant_box(W - 330, 0, W, CB0 + 1, T + 5, rising=False))


@glyph("S")
def _S():
    W = 600
    return (G(rect(0, 0, W, CAP, RO))
            .sub(rect(T, CB1, W, CAP - H, (RI, RO, 0, RI)),
                 rect(0, H, W - T, CB0, (0, RI, RI, RO))))


@glyph("T", lsb=30, rsb=30)
def _T():
    W = 600
    return G(rect(0, CAP - H, W, CAP), rect(W // 2 - T // 2, 0, W // 2 + T // 2, CAP))


@glyph("U")
def _U():
    W = 620
    return G(rect(0, 0, W, CAP, (RO, RO, 0, 0))).sub(rect(T, H, W - T, CAP + 1, (RI, RI, 0, 0)))


@glyph("V", lsb=40, rsb=40)
def _V():
    W = 640
    return G(slant_box(0, 0, W // 2 + 65, CAP, T + 5, rising=False),
             slant_box(W // 2 - 65, 0, W, CAP, T + 5, rising=True))


@glyph("W")
def _W():
    W = 800
    v = CAP - 210
    return G(rect(0, 0, T, CAP), rect(W - T, 0, W, CAP),
             slant_box(0, 0, W // 2 + 65, v, T, rising=True),
             slant_box(W // 2 - 65, 0, W, v, T, rising=False))


@glyph("X", lsb=45, rsb=45)
def _X():
    W = 620
    return G(slant_box(0, 0, W, CAP, T + 10, rising=True),
             slant_box(0, 0, W, CAP, T + 10, rising=False))


@glyph("Y", lsb=35, rsb=35)
def _Y():
    W = 620
    j = 320
    return G(slant_box(0, j, W // 2 + 55, CAP, T + 5, rising=False),
             slant_box(W // 2 - 55, j, W, CAP, T + 5, rising=True),
             rect(W // 2 - T // 2, 0, W // 2 + T // 2, j + 1))


@glyph("Z")
def _Z():
    W = 600
    return G(rect(0, CAP - H, W, CAP), rect(0, 0, W, H),
             slant_box(0, H, W, CAP - H, T + 15, rising=True))


# --- lower case -------------------------------------------------------------

@glyph("a")
def _a():
    W = 520
    return (G(rect(0, 0, W, XH, (ro, 0, ro, 0)))
            .sub(rect(0, XB1, W - T, XH - H, (ro, ri, ri, 0)),
                 rect(T, H, W - T, XB0, ri)))


@glyph("b")
def _b():
    W = 530
    return G(rect(0, 0, T, CAP), ring(0, 0, W, XH, (0, ro, ro, 0), (0, ri, ri, 0), T, H))


@glyph("c")
def _c():
    W = 510
    return G(ring(0, 0, W, XH, ro, ri, T, H)).sub(rect(W // 2, H, W + 1, XH - H))


@glyph("d")
def _d():
    return _b().mirrored(530)


@glyph("e")
def _e():
    W = 530
    return (G(rect(0, 0, W, XH, ro))
            .sub(rect(T, XB1, W - T, XH - H, ri),
                 rect(T, H, W, XB0, (ri, 0, ro, ri))))


@glyph("f", lsb=35, rsb=25)
def _f():
    return (G(rect(60, 0, 330, CAP, (0, 0, 0, ro)))
            .sub(rect(60 + T, -1, 331, CAP - H, (0, 0, 0, ri)))
            .add(rect(0, XH - H, 300, XH)))


@glyph("g")
def _g():
    W = 530
    return (G(rect(0, DSC, W, XH, (ro, ro, 0, ro)))
            .sub(rect(T, H, W - T, XH - H, ri),
                 rect(0, DSC + H, W - T, 0, (0, ri, 0, ro))))


@glyph("h")
def _h():
    W = 530
    return (G(rect(0, 0, T, CAP), rect(0, 0, W, XH, (0, 0, ro, 0)))
            .sub(rect(T, -1, W - T, XH - H, (0, 0, ri, 0))))


@glyph("i")
def _i():
    return G(rect(0, 0, T, XH), rect(0, XH + 80, T, XH + 80 + T))


@glyph("j")
def _j():
    W = 250
    return (G(rect(0, DSC, W, XH, (0, ro, 0, 0)))
            .sub(rect(-1, DSC + H, W - T, XH + 1, (0, ri, 0, 0)))
            .add(rect(W - T, XH + 80, W, XH + 80 + T)))


@glyph("k", rsb=45)
def _k():
    W = 500
    j = 255
    return G(rect(0, 0, T, CAP),
             slant_box(T - 65, j, W, XH, T, rising=True),
             slant_box(T - 65, 0, W, j, T, rising=False))


@glyph("l")
def _l():
    W = 230
    return G(rect(0, 0, W, CAP, (ro, 0, 0, 0))).sub(rect(T, H, W + 1, CAP + 1, (ri, 0, 0, 0)))


@glyph("m")
def _m():
    W = 790
    return (G(rect(0, 0, W, XH, (0, 0, ro, 0)))
            .sub(rect(T, -1, (W - T) // 2, XH - H, (0, 0, ri, 0)),
                 rect((W + T) // 2, -1, W - T, XH - H, (0, 0, ri, 0))))


@glyph("n")
def _n():
    W = 530
    return G(rect(0, 0, W, XH, (0, 0, ro, 0))).sub(rect(T, -1, W - T, XH - H, (0, 0, ri, 0)))


@glyph("o")
def _o():
    return G(ring(0, 0, 540, XH, ro, ri, T, H))


@glyph("p")
def _p():
    W = 530
    return G(rect(0, DSC, T, XH), ring(0, 0, W, XH, (0, ro, ro, 0), (0, ri, ri, 0), T, H))


@glyph("q")
def _q():
    return _p().mirrored(530)


@glyph("r", rsb=30)
def _r():
    W = 350
    return G(rect(0, 0, W, XH, (0, 0, ro, 0))).sub(rect(T, -1, W + 1, XH - H, (0, 0, 0, ri)))


@glyph("s")
def _s():
    W = 520
    return (G(rect(0, 0, W, XH, ro))
            .sub(rect(T, XB1, W, XH - H, (ri, ro, 0, ri)),
                 rect(0, H, W - T, XB0, (0, ri, ri, ro))))


@glyph("t", lsb=35, rsb=35)
def _t():
    return (G(rect(60, 0, 330, 660, (ro, 0, 0, 0)))
            .sub(rect(60 + T, H, 331, 661, (ri, 0, 0, 0)))
            .add(rect(0, XH - H, 300, XH)))


@glyph("u")
def _u():
    W = 530
    return G(rect(0, 0, W, XH, (ro, 0, 0, 0))).sub(rect(T, H, W - T, XH + 1, (ri, ri, 0, 0)))


@glyph("v", lsb=45, rsb=45)
def _v():
    W = 540
    return G(slant_box(0, 0, W // 2 + 60, XH, T, rising=False),
             slant_box(W // 2 - 60, 0, W, XH, T, rising=True))


@glyph("w")
def _w():
    W = 790
    return (G(rect(0, 0, W, XH, (ro, ro, 0, 0)))
            .sub(rect(T, H, (W - T) // 2, XH + 1, (ri, ri, 0, 0)),
                 rect((W + T) // 2, H, W - T, XH + 1, (ri, ri, 0, 0))))


@glyph("x", lsb=45, rsb=45)
def _x():
    W = 530
    return G(slant_box(0, 0, W, XH, T + 10, rising=True),
             slant_box(0, 0, W, XH, T + 10, rising=False))


@glyph("y")
def _y():
    W = 530
    return (G(rect(0, DSC, W, XH, (0, ro, 0, 0)))
            .sub(rect(T, H, W - T, XH + 1, (ri, ri, 0, 0)),
                 rect(0, DSC + H, W - T, 0, (0, ri, 0, ro))))


@glyph("z")
def _z():
    W = 510
    return G(rect(0, XH - H, W, XH), rect(0, 0, W, H),
             slant_box(0, H, W, XH - H, T + 15, rising=True))


# --- figures (all FIG wide) -------------------------------------------------

FW = 520           # ink width of the figures


@glyph("0", adv=FIG)
def _0():
    return G(ring(0, 0, FW, CAP, RO, RI, T, H),
             slant_box(T + 60, 230, FW - T - 60, CAP - 230, 85, rising=True))


@glyph("1", adv=420)
def _1():
    return G(rect(0, CAP - H, 230, CAP, (0, 0, 0, 0)), rect(130, 0, 230, CAP, (0, 0, 0, 0)))


@glyph("2", adv=FIG)
def _2():
    return (G(rect(0, 0, FW, CAP, (0, 0, RO, RO)))
            .sub(rect(0, CB1, FW - T, CAP - H, (RO, RI, RI, 0)),
                 rect(T, H, FW, CB0, (RI, 0, RO, RI))))


@glyph("3", adv=FIG)
def _3():
    return (G(rect(0, 0, FW, CAP, (0, RO, RO, 0)))
            .sub(rect(-1, H, FW - T, CB0, (0, RI, RI, 0)),
                 rect(-1, CB1, FW - T, CAP - H, (0, RI, RI, 0)),
                 rect(-1, CB0 - 5, 110, CB1 + 5)))


@glyph("4", adv=FIG)
def _4():
    b = 230
    return (G(rect(0, b, FW, CAP, (RO, 0, 0, 0)))
            .sub(rect(T, b + H, FW - T, CAP + 1, (RI, 0, 0, 0)),
                 rect(FW - T, b + H, FW + 1, CAP + 1))
            .add(rect(FW - T - 60, 0, FW - 60, CAP)))


@glyph("5", adv=FIG)
def _5():
    return (G(rect(0, 0, FW, CAP, (RO, RO, 0, 0)))
            .sub(rect(T, CB1, FW, CAP - H, (0, RO, 0, 0)),
                 rect(0, H, FW - T, CB0, (0, RI, RI, 0))))


@glyph("6", adv=FIG)
def _6():
    return (G(rect(0, 0, FW, CAP, (RO, RO, 0, RO)))
            .sub(rect(T, H, FW - T, CB0, RI),
                 rect(T, CB1, FW, CAP - H, (RI, RO, 0, RI))))


@glyph("7", adv=FIG)
def _7():
    return G(rect(0, 0, FW, CAP, (0, 0, RO, 0))).sub(rect(-1, -1, FW - T, CAP - H, (0, 0, RI, 0)))


@glyph("8", adv=FIG)
def _8():
    return (G(rect(0, 0, FW, CB1, RO), rect(30, CB0, FW - 30, CAP, RO))
            .sub(rect(T, H, FW - T, CB0, RI),
                 rect(30 + T, CB1, FW - 30 - T, CAP - H, RI)))


@glyph("9", adv=FIG)
def _9():
    return (G(rect(0, 0, FW, CAP, (RO, RO, RO, RO)))
            .sub(rect(T, CB1, FW - T, CAP - H, RI),
                 rect(0, H, FW - T, CB0, (0, RI, RI, RO))))


# --- punctuation and symbols ------------------------------------------------

@glyph(" ", adv=280)
def _space():
    return Glyph()


@glyph("!")
def _excl():
    return G(rect(0, 200, T, CAP), rect(0, 0, T, T))


@glyph('"')
def _quotedbl():
    return G(rect(0, 470, 90, CAP), rect(180, 470, 270, CAP))


@glyph("'")
def _quotesingle():
    return G(rect(0, 470, 90, CAP))


@glyph("#")
def _numbersign():
    return G(rect(120, 40, 210, 660), rect(350, 40, 440, 660),
             rect(0, 200, 560, 290), rect(0, 420, 560, 510))


@glyph("$")
def _dollar():
    W = 540
    lo, hi = 40, 660
    m0 = (lo + hi) // 2 - 45
    return (G(rect(0, lo, W, hi, RO))
            .sub(rect(T, m0 + 90, W, hi - 90, (RI, RO, 0, RI)),
                 rect(0, lo + 90, W - T, m0, (0, RI, RI, RO)))
            .add(rect(W // 2 - 45, -60, W // 2 + 45, 760)))


@glyph("%")
def _percent():
    W = 660
    return G(ring(0, 420, 230, CAP, 70, 25, 85, 80),
             ring(W - 230, 0, W, 280, 70, 25, 85, 80),
             slant_box(30, 0, W - 30, CAP, 90, rising=True))


@glyph("&")
def _ampersand():
    W = 660
    top = 400                      # bottom of the upper loop
    return (G(rect(0, 0, 470, top + H, (RO, RO, 0, RO)),
              ring(50, top, 410, CAP, RO, RI, T, H))
            .sub(rect(T, H, 471, top, (RI, 0, 0, RI)))
            .add(slant_box(250, 0, W, top, T + 5, rising=False),
                 rect(430, 230, W, 230 + H)))


@glyph("(")
def _parenleft():
    return (G(rect(0, -110, 250, 720, (RO, 0, 0, RO)))
            .sub(rect(T, -110 + H, 251, 720 - H, (RI, 0, 0, RI))))


@glyph(")")
def _parenright():
    return _parenleft().mirrored(250)


@glyph("*")
def _asterisk():
    cx, cy, rr = 200, 520, 185
    g = G()
    for a in (90, 30, 150):
        dx = rr * math.cos(math.radians(a))
        dy = rr * math.sin(math.radians(a))
        g.add(bar(cx - dx, cy - dy, cx + dx, cy + dy, 85))
    return g


@glyph("+")
def _plus():
    return G(rect(0, 280, 460, 370), rect(180, 95, 280, 555))


@glyph(",")
def _comma():
    return G(poly((0, 0), (0, T), (T, T), (T, 0), (45, -130), (-5, -130)))


@glyph("-")
def _hyphen():
    return G(rect(0, 255, 320, 345))


@glyph(".")
def _period():
    return G(rect(0, 0, T, T))


@glyph("/")
def _slash():
    return G(slant_box(0, -60, 440, CAP, T, rising=True))


@glyph(":")
def _colon():
    return G(rect(0, 0, T, T), rect(0, XH - T, T, XH))


@glyph(";")
def _semicolon():
    return _comma().add(rect(0, XH - T, T, XH))


@glyph("<")
def _less():
    return G(chevron(0, 325, 400, 230, 95))


@glyph("=")
def _equal():
    return G(rect(0, 190, 440, 280), rect(0, 370, 440, 460))


@glyph(">")
def _greater():
    return _less().mirrored(400)


@glyph("?")
def _question():
    W = 540
    m = W // 2 - T // 2
    return (G(rect(0, 300, W, CAP, (0, RO, RO, RO)))
            .sub(rect(-1, 300 + H, W - T, CAP - H, (0, RI, RI, 0)),
                 rect(-1, 299, m, 300 + H + 1))
            .add(rect(m, 190, m + T, 300 + H), rect(m, 0, m + T, T)))


@glyph("@")
def _at():
    W = 760
    return (G(ring(0, -60, W, CAP, RO, RI, T, H),
              ring(190, 120, W - T + 1, 510, (ro, 0, 0, ro), (ri, 0, 0, ri), T, H))
            .sub(rect(W - T - 1, -61, W + 1, 120)))


@glyph("[")
def _bracketleft():
    return G(rect(0, -110, 250, 720)).sub(rect(T, -110 + H, 251, 720 - H))


@glyph("\\")
def _backslash():
    return G(slant_box(0, -60, 440, CAP, T, rising=False))


@glyph("]")
def _bracketright():
    return _bracketleft().mirrored(250)


@glyph("^")
def _asciicircum():
    return G(chevron(CAP, 220, 400, 220, 90, upright=True))


@glyph("_")
def _underscore():
    return G(rect(0, -170, 520, -80))


@glyph("`")
def _grave():
    return G(bar(40, 690, 170, 560, 90))


@glyph("{")
def _braceleft():
    return (G(rect(80, -110, 300, 720, (RO, 0, 0, RO)))
            .sub(rect(80 + T, -110 + H, 301, 720 - H, (RI, 0, 0, RI)))
            .add(rect(0, 260, 80 + T, 350)))


@glyph("|")
def _bar():
    return G(rect(0, -200, T, 750))


@glyph("}")
def _braceright():
    return _braceleft().mirrored(300)


@glyph("~")
def _asciitilde():
    # a squared wave: one hump up, one hump down
    return (G(rect(0, 260, 290, 420, (0, 0, 110, 110)),
              rect(200, 180, 490, 340, (110, 110, 0, 0)))
            .sub(rect(90, 259, 200, 340, (0, 0, 35, 35)),
                 rect(290, 260, 400, 341, (35, 35, 0, 0))))


@glyph(".notdef", adv=560)
def _notdef():
    return G(rect(0, 0, 440, CAP)).sub(rect(70, 70, 370, CAP - 70))


# --- kerning ----------------------------------------------------------------
# Pairs whose shapes leave an optical hole between them.  The pixel face is
# set on its grid and has none.

def _pairs(lefts, rights, value):
    return {(a, b): value for a in lefts for b in rights}


KERNING = {}
KERNING.update(_pairs("T", "aceosu", -50))
KERNING.update(_pairs("T", "rvwxyz", -30))
KERNING.update(_pairs("TVY", ".,", -70))
KERNING.update(_pairs("PF", ".,", -60))
KERNING.update(_pairs("r", ".,", -50))
KERNING.update(_pairs("T", "-", -40))
KERNING.update(_pairs("L", "T", -70))
KERNING.update(_pairs("L", "VY", -60))
KERNING.update(_pairs("L", "W", -25))
KERNING.update(_pairs("L", "'\"", -60))
KERNING.update(_pairs("A", "TVY", -30))
KERNING.update(_pairs("TVY", "A", -30))
KERNING.update(_pairs("VY", "aceos", -35))
KERNING.update(_pairs("EF", "VY", -15))
KERNING.update(_pairs("k", "aceos", -15))


# ---------------------------------------------------------------------------
# The title face: square pixels on a grid
# ---------------------------------------------------------------------------
#
# Each glyph is a picture of rows, top row first: 7 rows from the cap height
# (700) down to the baseline, optionally followed by 2 descender rows.
# "#" is a pixel of PX units.  Runs of pixels in a row become one rectangle,
# and the outline of their union is what goes into the font.

PX = 100
PIX_SB = 50

PIXELS = {
    " ": ["....", "....", "....", "....", "....", "....", "...."],
    "!": ["##", "##", "##", "##", "##", "..", "##"],
    '"': ["##.##", "##.##", ".....", ".....", ".....", ".....", "....."],
    "#": [".##.##.", ".##.##.", "#######", ".##.##.", "#######", ".##.##.", ".##.##."],
    "$": ["..##..", ".#####", "##.#..", ".####.", "..#.##", "#####.", "..##.."],
    "%": ["##....##", "##...##.", "....##..", "...##...", "..##....", ".##...##", "##....##"],
    "&": [".###...", "##.##..", "##.##..", ".###...", "##.##.#", "##..##.", ".###.##"],
    "'": ["##", "##", "..", "..", "..", "..", ".."],
    "(": [".##", "##.", "##.", "##.", "##.", "##.", ".##"],
    ")": ["##.", ".##", ".##", ".##", ".##", ".##", "##."],
    "*": ["......", ".#..#.", "..##..", "######", "..##..", ".#..#.", "......"],
    "+": ["......", "..##..", "..##..", "######", "..##..", "..##..", "......"],
    ",": ["..", "..", "..", "..", "..", "##", "##", ".#", "#."],
    "-": [".....", ".....", ".....", "#####", ".....", ".....", "....."],
    ".": ["..", "..", "..", "..", "..", "##", "##"],
    "/": ["....##", "....##", "...##.", "..##..", ".##...", "##....", "##...."],
    "0": [".####.", "##..##", "##.###", "######", "###.##", "##..##", ".####."],
    "1": ["..##..", ".###..", "..##..", "..##..", "..##..", "..##..", ".####."],
    "2": [".####.", "##..##", "....##", "..###.", ".##...", "##....", "######"],
    "3": ["######", "....##", "...##.", "..###.", "....##", "##..##", ".####."],
    "4": ["...###", "..####", ".##.##", "##..##", "######", "....##", "....##"],
    "5": ["######", "##....", "#####.", "....##", "....##", "##..##", ".####."],
    "6": ["..###.", ".##...", "##....", "#####.", "##..##", "##..##", ".####."],
    "7": ["######", "##..##", "....##", "...##.", "..##..", "..##..", "..##.."],
    "8": [".####.", "##..##", "##..##", ".####.", "##..##", "##..##", ".####."],
    "9": [".####.", "##..##", "##..##", ".#####", "....##", "...##.", ".###.."],
    ":": ["..", "..", "##", "##", "..", "##", "##"],
    ";": ["..", "..", "##", "##", "..", "##", "##", ".#", "#."],
    "<": ["...##", "..##.", ".##..", "##...", ".##..", "..##.", "...##"],
    "=": [".....", ".....", "#####", ".....", "#####", ".....", "....."],
    ">": ["##...", ".##..", "..##.", "...##", "..##.", ".##..", "##..."],
    "?": [".####.", "##..##", "....##", "...##.", "..##..", "......", "..##.."],
    "@": [".####.", "##..##", "##.###", "##.#.#", "##.###", "##....", ".#####"],
    "A": [".####.", "##..##", "##..##", "######", "##..##", "##..##", "##..##"],
    "B": ["#####.", "##..##", "##..##", "#####.", "##..##", "##..##", "#####."],
    "C": [".####.", "##..##", "##....", "##....", "##....", "##..##", ".####."],
    "D": ["####..", "##.##.", "##..##", "##..##", "##..##", "##.##.", "####.."],
    "E": ["######", "##....", "##....", "#####.", "##....", "##....", "######"],
    "F": ["######", "##....", "##....", "#####.", "##....", "##....", "##...."],
    "G": [".####.", "##..##", "##....", "##.###", "##..##", "##..##", ".#####"],
    "H": ["##..##", "##..##", "##..##", "######", "##..##", "##..##", "##..##"],
    "I": ["####", ".##.", ".##.", ".##.", ".##.", ".##.", "####"],
    "J": ["....##", "....##", "....##", "....##", "##..##", "##..##", ".####."],
    "K": ["##..##", "##.##.", "####..", "###...", "####..", "##.##.", "##..##"],
    "L": ["##....", "##....", "##....", "##....", "##....", "##....", "######"],
    "M": ["##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##"],
    "N": ["##..##", "###.##", "######", "##.###", "##..##", "##..##", "##..##"],
    "O": [".####.", "##..##", "##..##", "##..##", "##..##", "##..##", ".####."],
    "P": ["#####.", "##..##", "##..##", "#####.", "##....", "##....", "##...."],
    "Q": [".####.", "##..##", "##..##", "##..##", "##.###", "##..##", ".###.#"],
    "R": ["#####.", "##..##", "##..##", "#####.", "##.##.", "##..##", "##..##"],
    "S": [".####.", "##..##", "##....", ".####.", "....##", "##..##", ".####."],
    "T": ["######", "..##..", "..##..", "..##..", "..##..", "..##..", "..##.."],
    "U": ["##..##", "##..##", "##..##", "##..##", "##..##", "##..##", ".####."],
    "V": ["##..##", "##..##", "##..##", "##..##", "##..##", ".####.", "..##.."],
    "W": ["##...##", "##...##", "##...##", "##.#.##", "#######", "###.###", "##...##"],
    "X": ["##..##", "##..##", ".####.", "..##..", ".####.", "##..##", "##..##"],
    "Y": ["##..##", "##..##", "##..##", ".####.", "..##..", "..##..", "..##.."],
    "Z": ["######", "....##", "...##.", "..##..", ".##...", "##....", "######"],
    "[": ["###", "##.", "##.", "##.", "##.", "##.", "###"],
    "\\": ["##....", "##....", ".##...", "..##..", "...##.", "....##", "....##"],
    "]": ["###", ".##", ".##", ".##", ".##", ".##", "###"],
    "a": ["......", "......", ".####.", "....##", ".#####", "##..##", ".#####"],
    "b": ["##....", "##....", "#####.", "##..##", "##..##", "##..##", "#####."],
    "c": [".....", ".....", ".####", "##...", "##...", "##...", ".####"],
    "d": ["....##", "....##", ".#####", "##..##", "##..##", "##..##", ".#####"],
    "e": ["......", "......", ".####.", "##..##", "######", "##....", ".####."],
    "f": ["..###", ".##..", "####.", ".##..", ".##..", ".##..", ".##.."],
    "g": ["......", "......", ".#####", "##..##", "##..##", "##..##", ".#####", "....##", "#####."],
    "h": ["##....", "##....", "#####.", "##..##", "##..##", "##..##", "##..##"],
    "i": [".##", "...", "###", ".##", ".##", ".##", ".##"],
    "j": ["...##", ".....", "..###", "...##", "...##", "...##", "...##", "##.##", ".###."],
    "k": ["##....", "##....", "##..##", "##.##.", "####..", "##.##.", "##..##"],
    "l": ["##.", "##.", "##.", "##.", "##.", "##.", ".##"],
    "m": [".......", ".......", "######.", "##.#.##", "##.#.##", "##.#.##", "##.#.##"],
    "n": ["......", "......", "#####.", "##..##", "##..##", "##..##", "##..##"],
    "o": ["......", "......", ".####.", "##..##", "##..##", "##..##", ".####."],
    "p": ["......", "......", "#####.", "##..##", "##..##", "##..##", "#####.", "##....", "##...."],
    "q": ["......", "......", ".#####", "##..##", "##..##", "##..##", ".#####", "....##", "....##"],
    "r": [".....", ".....", "##.##", "####.", "##...", "##...", "##..."],
    "s": ["......", "......", ".#####", "##....", ".####.", "....##", "#####."],
    "t": [".##..", ".##..", "#####", ".##..", ".##..", ".##..", "..###"],
    "u": ["......", "......", "##..##", "##..##", "##..##", "##..##", ".#####"],
    "v": ["......", "......", "##..##", "##..##", "##..##", ".####.", "..##.."],
    "w": [".......", ".......", "##...##", "##...##", "##.#.##", "#######", ".##.##."],
    "x": ["......", "......", "##..##", ".####.", "..##..", ".####.", "##..##"],
    "y": ["......", "......", "##..##", "##..##", "##..##", "##..##", ".#####", "....##", "#####."],
    "z": ["......", "......", "######", "...##.", "..##..", ".##...", "######"],
    ".notdef": ["#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"],
}

ARCADE_CHARS = [chr(c) for c in range(0x20, 0x5E)] + [chr(c) for c in range(0x61, 0x7B)]


def pixel_glyph(rows):
    width = max(len(r) for r in rows)
    if any(len(r) != width for r in rows):
        raise ValueError("ragged pixel rows: %r" % (rows,))
    if len(rows) not in (7, 9):
        raise ValueError("a pixel glyph has 7 or 9 rows: %r" % (rows,))
    g = Glyph()
    for i, row in enumerate(rows):
        top = (7 - i) * PX
        x = 0
        while x < width:
            if row[x] == "#":
                x0 = x
                while x < width and row[x] == "#":
                    x += 1
                g.add(rect(x0 * PX, top - PX, x * PX, top))
            else:
                x += 1
    return g, width


def pixel_designs():
    designs = {}
    for ch, rows in PIXELS.items():
        g, width = pixel_glyph(rows)
        # the advance is the pixel grid plus one pixel of spacing, wherever
        # the ink happens to sit inside the grid
        designs[ch] = ((lambda g=g: g), {"adv": width * PX + 2 * PIX_SB, "grid": True})
    return designs


# ---------------------------------------------------------------------------
# Font assembly
# ---------------------------------------------------------------------------

def glyph_name(ch):
    if ch == ".notdef":
        return ch
    return UV2AGL.get(ord(ch), "uni%04X" % ord(ch))


def build_glyph(outline_glyph, adv=None, lsb=SB, rsb=SB, grid=False):
    """Return (TrueType glyph, advance width).

    Without a fixed advance the ink gets the given side bearings; with one it
    is centred in the advance, or, for grid glyphs, shifted by lsb only."""
    contours = outline_glyph.outline()
    pen = TTGlyphPointPen(None)
    if not contours:
        draw_contours(pen, [])
        return pen.glyph(), adv
    xs = [float(x) for c in contours for (x, _, _) in c]
    x0, x1 = min(xs), max(xs)
    ink = x1 - x0
    if grid:
        dx = lsb
    elif adv is None:
        adv = int(round(ink + lsb + rsb))
        dx = lsb - x0
    else:
        dx = (adv - ink) / 2 - x0
    dx = int(math.floor(dx + 0.5))
    draw_contours(pen, contours, dx)
    return pen.glyph(), adv


def assemble(path, designs, chars, family, style, full, ps, weight, asc, desc,
             x_height, cap_height, default_sb, kerning=None):
    order = [".notdef"] + [glyph_name(c) for c in chars]
    glyphs, metrics, cmap = {}, {}, {}
    for key in [".notdef"] + list(chars):
        fn, opts = designs[key]
        g, adv = build_glyph(fn(), adv=opts.get("adv"),
                             lsb=opts.get("lsb", default_sb),
                             rsb=opts.get("rsb", default_sb),
                             grid=opts.get("grid", False))
        name = glyph_name(key)
        glyphs[name] = g
        metrics[name] = adv
        if key != ".notdef":
            cmap[ord(key)] = name

    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    # side bearings as stored in the glyphs' own bounding boxes
    glyf = fb.font["glyf"]
    hm = {}
    for name in order:
        g = glyf[name]
        g.recalcBounds(glyf)
        hm[name] = (metrics[name], g.xMin if g.numberOfContours else 0)
    fb.setupHorizontalMetrics(hm)
    fb.setupHorizontalHeader(ascent=asc, descent=-desc, lineGap=0)
    fb.setupNameTable({
        "familyName": family,
        "styleName": style,
        "uniqueFontIdentifier": "%s;%s;%s" % (VERSION, VENDOR, ps),
        "fullName": full,
        "psName": ps,
        "version": "Version " + VERSION,
    })
    fb.setupOS2(
        version=4,
        usWeightClass=weight,
        usWidthClass=5,
        fsType=0,
        achVendID=VENDOR,
        fsSelection=0x40,
        sTypoAscender=asc,
        sTypoDescender=-desc,
        sTypoLineGap=0,
        usWinAscent=asc,
        usWinDescent=desc,
        sxHeight=x_height,
        sCapHeight=cap_height,
        usDefaultChar=0,
        usBreakChar=32,
        usMaxContext=0,
        ulCodePageRange1=1,
        ulCodePageRange2=0,
    )
    fb.setupPost(keepGlyphNames=True)
    if kerning:
        sub = KernTable_format_0()
        sub.coverage = 1            # horizontal kerning
        sub.kernTable = {(glyph_name(a), glyph_name(b)): v for (a, b), v in sorted(kerning.items())}
        kern = newTable("kern")
        kern.version = 0
        kern.kernTables = [sub]
        fb.font["kern"] = kern
    fb.updateHead(created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP,
                  fontRevision=float(VERSION), macStyle=0, lowestRecPPEM=8)
    fb.font.recalcTimestamp = False
    fb.save(path)


PRINTABLE = [chr(c) for c in range(0x20, 0x7F)]


def build_caption_face(path):
    missing = [c for c in PRINTABLE if c not in V]
    if missing:
        raise SystemExit("caption face lacks glyphs for %r" % "".join(missing))
    assemble(path, V, PRINTABLE, "Orbitron", "Regular", "Orbitron-Medium",
             "Orbitron-Medium", 500, 750, 250, XH, CAP, SB, KERNING)


def build_title_face(path):
    designs = pixel_designs()
    missing = [c for c in ARCADE_CHARS if c not in designs]
    extra = [c for c in designs if c not in ARCADE_CHARS and c != ".notdef"]
    if missing or extra:
        raise SystemExit("title face coverage: missing %r, extra %r" % (missing, extra))
    assemble(path, designs, ARCADE_CHARS, "Arcade", "Regular", "Arcade",
             "Arcade-Regular", 400, 800, 200, 5 * PX, 7 * PX, PIX_SB)


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    build_caption_face(os.path.join(out, "orbitronmedium.ttf"))
    build_title_face(os.path.join(out, "arcade.ttf"))


if __name__ == "__main__":
    main(sys.argv)
