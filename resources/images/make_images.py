#!/usr/bin/python3
"""Draws every picture of the user interface and writes them as PNG files.

Run with Debian's interpreter:  /usr/bin/python3 resources/images/make_images.py
The pictures are written next to this script.  Everything is drawn from
code: shapes are rendered at SS x resolution from signed distance fields and
reduced with a Lanczos filter, textures come from fixed random seeds, and the
PNG encoder is given no metadata, so every run produces identical bytes.
"""

import os
import sys

import numpy as np
from PIL import Image

OUT_DIR = os.path.dirname(os.path.abspath(__file__))
SS = 4  # supersampling factor


# --------------------------------------------------------------------------
# Small rendering kit: premultiplied float RGBA canvas at SS x resolution
# --------------------------------------------------------------------------

def rgb(*c):
    return np.array(c, np.float32) / 255.0


class Canvas:
    def __init__(self, w, h, s=SS):
        self.w, self.h, self.s = w, h, s
        self.px = np.zeros((h * s, w * s, 4), np.float32)

    def region(self, x0, y0, x1, y1):
        """Slices of the supersampled raster covering the box (1x units)
        plus the 1x-unit coordinates of the sample centres inside it."""
        s = self.s
        i0 = max(0, int(np.floor(x0 * s)))
        i1 = min(self.w * s, int(np.ceil(x1 * s)))
        j0 = max(0, int(np.floor(y0 * s)))
        j1 = min(self.h * s, int(np.ceil(y1 * s)))
        xs = (np.arange(i0, i1, dtype=np.float32) + 0.5) / s
        ys = (np.arange(j0, j1, dtype=np.float32) + 0.5) / s
        X, Y = np.meshgrid(xs, ys)
        return (slice(j0, j1), slice(i0, i1)), X, Y

    def full(self):
        return self.region(0, 0, self.w, self.h)

    def paint(self, sl, cov, colour, alpha=1.0):
        """Composite `colour` (3-vector or HxWx3, straight alpha) over the
        canvas with per-sample coverage `cov`."""
        a = np.clip(np.asarray(cov, np.float32) * alpha, 0.0, 1.0)
        dst = self.px[sl]
        a3 = a[..., None]
        col = np.asarray(colour, np.float32)
        if col.ndim == 1:
            col = col[None, None, :]
        dst[..., :3] = col * a3 + dst[..., :3] * (1.0 - a3)
        dst[..., 3] = a + dst[..., 3] * (1.0 - a)

    def to_image(self, opaque=False):
        chans = []
        for c in range(4):
            im = Image.fromarray(np.ascontiguousarray(self.px[..., c]), "F")
            im = im.resize((self.w, self.h), Image.LANCZOS)
            chans.append(np.asarray(im, np.float32))
        p = np.clip(np.stack(chans, -1), 0.0, 1.0)
        a = p[..., 3]
        safe = np.where(a > 1e-6, a, 1.0)[..., None]
        col = np.clip(p[..., :3] / safe, 0.0, 1.0)
        col = np.where(a[..., None] > 1e-6, col, 0.0)
        out = np.empty(p.shape, np.uint8)
        out[..., :3] = np.round(col * 255.0).astype(np.uint8)
        alpha8 = np.round(a * 255.0).astype(np.uint8)
        alpha8[alpha8 <= 2] = 0  # drop faint filter ringing
        if opaque:
            alpha8[...] = 255
        out[..., 3] = alpha8
        out[..., :3][alpha8 == 0] = 0
        return Image.fromarray(out, "RGBA")


def cov(sd, s=SS):
    """Coverage from a signed distance in 1x units (negative inside)."""
    return np.clip(0.5 - sd * s, 0.0, 1.0)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def sd_circle(X, Y, cx, cy, r):
    return np.hypot(X - cx, Y - cy) - r


def sd_rrect(X, Y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) * 0.5, (y0 + y1) * 0.5
    hx, hy = (x1 - x0) * 0.5 - r, (y1 - y0) * 0.5 - r
    qx = np.abs(X - cx) - hx
    qy = np.abs(Y - cy) - hy
    outside = np.hypot(np.maximum(qx, 0.0), np.maximum(qy, 0.0))
    inside = np.minimum(np.maximum(qx, qy), 0.0)
    return outside + inside - r


def sd_segment(X, Y, ax, ay, bx, by):
    px, py = X - ax, Y - ay
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    if ll <= 1e-12:
        return np.hypot(px, py)
    h = np.clip((px * dx + py * dy) / ll, 0.0, 1.0)
    return np.hypot(px - dx * h, py - dy * h)


def sd_polygon(X, Y, pts):
    """Signed distance to a simple closed polygon."""
    d = np.full(X.shape, np.inf, np.float32)
    inside = np.zeros(X.shape, bool)
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        d = np.minimum(d, sd_segment(X, Y, ax, ay, bx, by))
        cond = ((ay > Y) != (by > Y))
        xint = (bx - ax) * (Y - ay) / ((by - ay) if by != ay else 1e-9) + ax
        inside ^= cond & (X < xint)
    return np.where(inside, -d, d)


def gblur(a, sigma):
    """Separable Gaussian blur (sigma in raster samples), edges clamped."""
    if sigma <= 0:
        return a
    r = int(np.ceil(sigma * 3.0))
    k = np.exp(-0.5 * (np.arange(-r, r + 1) / sigma) ** 2)
    k = (k / k.sum()).astype(np.float32)
    out = a.astype(np.float32)
    for axis in (0, 1):
        pad = [(0, 0), (0, 0)]
        pad[axis] = (r, r)
        p = np.pad(out, pad, mode="edge")
        acc = np.zeros_like(out)
        n = out.shape[axis]
        for i, kv in enumerate(k):
            if axis == 0:
                acc += kv * p[i:i + n, :]
            else:
                acc += kv * p[:, i:i + n]
        out = acc
    return out


def vgrad(Y, y0, y1, c0, c1):
    t = np.clip((Y - y0) / (y1 - y0), 0.0, 1.0)[..., None]
    return c0 * (1.0 - t) + c1 * t


def save_png(img, name):
    path = os.path.join(OUT_DIR, name)
    assert img.mode == "RGBA"
    # No pnginfo, no gamma/time chunks: the bytes depend only on the pixels.
    img.save(path, format="PNG", optimize=False, compress_level=9)
    return path


# --------------------------------------------------------------------------
# Stroke lettering for the printed panel legends
# --------------------------------------------------------------------------

def _arc(cx, cy, rx, ry, a0, a1, n=14):
    a = np.radians(np.linspace(a0, a1, n))
    return [(cx + rx * np.cos(t), cy + ry * np.sin(t)) for t in a]


# Each glyph: (advance width, list of polylines), cap height 1, y downwards.
GLYPHS = {
    " ": (0.45, []),
    "O": (0.82, [_arc(0.41, 0.5, 0.41, 0.5, 0, 360, 40)]),
    "R": (0.66, [[(0, 1), (0, 0), (0.40, 0)] + _arc(0.40, 0.26, 0.26, 0.26, -90, 90)
                 + [(0, 0.52)], [(0.34, 0.52), (0.68, 1)]]),
    "V": (0.80, [[(0, 0), (0.40, 1), (0.80, 0)]]),
    "A": (0.80, [[(0, 1), (0.40, 0), (0.80, 1)], [(0.14, 0.66), (0.66, 0.66)]]),
    "N": (0.70, [[(0, 1), (0, 0), (0.70, 1), (0.70, 0)]]),
    "T": (0.70, [[(0, 0), (0.70, 0)], [(0.35, 0), (0.35, 1)]]),
    "I": (0.0, [[(0, 0), (0, 1)]]),
    "L": (0.55, [[(0, 0), (0, 1), (0.55, 1)]]),
    "M": (0.88, [[(0, 1), (0, 0), (0.44, 0.62), (0.88, 0), (0.88, 1)]]),
    "C": (0.74, [_arc(0.42, 0.5, 0.42, 0.5, -42, -318, 32)]),
    "H": (0.70, [[(0, 0), (0, 1)], [(0.70, 0), (0.70, 1)], [(0, 0.5), (0.70, 0.5)]]),
    "E": (0.58, [[(0.58, 0), (0, 0), (0, 1), (0.58, 1)], [(0, 0.5), (0.48, 0.5)]]),
    "K": (0.64, [[(0, 0), (0, 1)], [(0.64, 0), (0, 0.62)], [(0.22, 0.44), (0.66, 1)]]),
    "S": (0.66, [_arc(0.33, 0.25, 0.32, 0.25, -25, -270, 18)
                 + _arc(0.33, 0.75, 0.33, 0.25, -90, 155, 20)[1:]]),
    "D": (0.70, [[(0.30, 0), (0, 0), (0, 1), (0.30, 1)] + _arc(0.30, 0.5, 0.40, 0.5, 90, -90, 20)[1:]]),
    "U": (0.68, [[(0, 0), (0, 0.64)] + _arc(0.34, 0.64, 0.34, 0.36, 180, 0, 16)[1:] + [(0.68, 0)]]),
    "P": (0.62, [[(0, 1), (0, 0), (0.36, 0)] + _arc(0.36, 0.27, 0.27, 0.27, -90, 90)
                 + [(0, 0.54)]]),
    "X": (0.70, [[(0, 0), (0.70, 1)], [(0.70, 0), (0, 1)]]),
    "-": (0.40, [[(0, 0.5), (0.40, 0.5)]]),
    "8": (0.62, [_arc(0.31, 0.25, 0.27, 0.25, 0, 360, 24),
                 _arc(0.31, 0.74, 0.31, 0.26, 0, 360, 24)]),
}


def text_layout(text, cap, tracking):
    """Segments (1x units, origin at top-left of the caps) and total width."""
    segs = []
    x = 0.0
    for i, ch in enumerate(text):
        adv, lines = GLYPHS[ch]
        for pl in lines:
            for (ax, ay), (bx, by) in zip(pl[:-1], pl[1:]):
                segs.append((x + ax * cap, ay * cap, x + bx * cap, by * cap))
        x += adv * cap
        if i < len(text) - 1:
            x += tracking
    return segs, x


def text_sd(X, Y, segs, ox, oy, stroke):
    d = np.full(X.shape, np.inf, np.float32)
    for ax, ay, bx, by in segs:
        d = np.minimum(d, sd_segment(X, Y, ox + ax, oy + ay, ox + bx, oy + by))
    return d - stroke * 0.5


def draw_text(cv, text, x, y, cap, stroke, colour, alpha=1.0, tracking=None,
              align="left", engrave=0.0):
    """Print `text` with its caps' top at y.  align: left/centre/right at x.
    engrave > 0 adds a light lip below the strokes (pressed-in look)."""
    if tracking is None:
        tracking = cap * 0.28 + stroke
    segs, width = text_layout(text, cap, tracking)
    if align == "centre":
        x -= width * 0.5
    elif align == "right":
        x -= width
    m = stroke + 2
    sl, X, Y = cv.region(x - m, y - m, x + width + m, y + cap + m + 1)
    if engrave > 0:
        sd_lip = text_sd(X, Y - 0.7, segs, x, y, stroke)
        cv.paint(sl, cov(sd_lip), rgb(255, 255, 255), engrave)
    sd = text_sd(X, Y, segs, x, y, stroke)
    cv.paint(sl, cov(sd), colour, alpha)
    return width


# --------------------------------------------------------------------------
# Keys (40 x 22 and 40 x 23)
# --------------------------------------------------------------------------

def draw_key(w, h, pressed, led=None):
    """A dark charcoal key.  led: None, 'off' or 'on' (bar along the top)."""
    cv = Canvas(w, h)
    sl, X, Y = cv.full()
    r = 3.2
    body = sd_rrect(X, Y, 0.3, 0.3, w - 0.3, h - 0.3, r)
    shift = 1.0 if pressed else 0.0

    # Outer rim: nearly black, defines the key against its socket.
    cv.paint(sl, cov(body), rgb(14, 14, 16))

    # Body sides: lighter towards the top (light comes from above).
    if pressed:
        side = vgrad(Y, 0, h, rgb(24, 25, 28), rgb(40, 41, 45))
    else:
        side = vgrad(Y, 0, h, rgb(84, 86, 92), rgb(30, 31, 34))
    inner = sd_rrect(X, Y, 0.9, 0.9, w - 0.9, h - 0.9, r - 0.6)
    cv.paint(sl, cov(inner), side)

    # Top face, slightly concave: darker in the middle band.
    if pressed:
        f0, f1, f2 = 1.9 + shift, w - 1.9, h - 1.6
        face = sd_rrect(X, Y, 1.9, f0, f1, f2, 2.2)
        col = vgrad(Y, f0, f2, rgb(34, 35, 38), rgb(46, 47, 51))
    else:
        f0, f1, f2 = 1.6, w - 1.9, h - 3.0
        face = sd_rrect(X, Y, 1.9, f0, f1, f2, 2.2)
        col = vgrad(Y, f0, f2, rgb(66, 68, 73), rgb(48, 49, 53))
    cv.paint(sl, cov(face), col)

    # Soft sheen across the upper half of the face.
    sheen = np.exp(-((Y - (f0 + 2.5)) / 2.6) ** 2) * smoothstep(2, 7, X) * smoothstep(2, 7, w - X)
    cv.paint(sl, cov(face) * sheen, rgb(255, 255, 255), 0.05 if pressed else 0.09)

    if pressed:
        # Inner shadow along the top of the pressed key.
        sh = np.clip(1.0 - (Y - f0) / 2.5, 0, 1) ** 1.5
        cv.paint(sl, cov(face) * sh, rgb(0, 0, 0), 0.55)
        # Faint highlight along the lower edge.
        lip = cov(np.abs(Y - (h - 1.2)) - 0.45) * cov(inner)
        lip *= smoothstep(2, 6, X) * smoothstep(2, 6, w - X)
        cv.paint(sl, lip, rgb(255, 255, 255), 0.13)
    else:
        # Crisp top highlight line and a darker lower lip.
        hl = cov(np.abs(Y - 1.25) - 0.4) * cov(inner)
        hl *= smoothstep(1.5, 8, X) * smoothstep(1.5, 8, w - X)
        cv.paint(sl, hl, rgb(255, 255, 255), 0.42)
        lo = cov(np.abs(Y - (h - 1.4)) - 0.55) * cov(inner)
        cv.paint(sl, lo, rgb(0, 0, 0), 0.35)

    if led is not None:
        bx0, bx1 = 9.0, w - 9.0
        by0, by1 = 3.0 + shift, 6.2 + shift
        well = sd_rrect(X, Y, bx0 - 0.8, by0 - 0.8, bx1 + 0.8, by1 + 0.8, 2.2)
        cv.paint(sl, cov(well), rgb(10, 10, 12), 0.9)
        bar = sd_rrect(X, Y, bx0, by0, bx1, by1, 1.5)
        if led == "on":
            # Glow spilling over the key face.
            g = cov(sd_rrect(X, Y, bx0 - 1, by0, bx1 + 1, by1 + 1, 1.5))
            g = gblur(g, 2.6 * SS)
            cv.paint(sl, g * cov(inner), rgb(90, 255, 110), 0.55 if not pressed else 0.45)
            cv.paint(sl, cov(well), rgb(20, 90, 30), 0.9)
            core = vgrad(Y, by0, by1, rgb(190, 255, 170), rgb(60, 225, 80))
            cv.paint(sl, cov(bar), core)
            # Hot centre line.
            hot = np.exp(-((Y - (by0 + 1.2)) / 0.8) ** 2) * cov(bar)
            hot *= smoothstep(bx0, bx0 + 6, X) * smoothstep(bx1, bx1 - 6, X)
            cv.paint(sl, hot, rgb(245, 255, 235), 0.8)
        else:
            core = vgrad(Y, by0, by1, rgb(96, 104, 98), rgb(62, 68, 64))
            cv.paint(sl, cov(bar), core)
            spec = cov(np.abs(Y - (by0 + 0.6)) - 0.3) * cov(bar)
            spec *= smoothstep(bx0, bx0 + 4, X) * smoothstep(bx1, bx1 - 4, X)
            cv.paint(sl, spec, rgb(255, 255, 255), 0.22)
        # Glass edge of the lens.
        ring = cov(np.abs(bar) - 0.3)
        cv.paint(sl, ring, rgb(0, 0, 0), 0.35)
    return cv.to_image()


# --------------------------------------------------------------------------
# Round effect buttons (27 x 28)
# --------------------------------------------------------------------------

def draw_round_button(base, lit):
    w, h = 27, 28
    cx, cy = 13.5, 14.0
    cv = Canvas(w, h)
    sl, X, Y = cv.full()
    base = rgb(*base)
    R = 13.0
    d = np.hypot(X - cx, Y - cy)
    outer = d - R
    cv.paint(sl, cov(outer), rgb(16, 16, 18))

    # Bevelled skirt: lit from above, dark below.
    t = np.clip((Y - (cy - R)) / (2 * R), 0, 1)[..., None]
    top, bot = np.minimum(base * 1.25 + 0.12, 1.0), base * 0.35
    skirt = top * (1 - t) + bot * t
    cv.paint(sl, cov(d - (R - 0.9)), skirt)

    # Domed cap.
    rc = R - 3.0
    dc = np.hypot(X - cx, Y - (cy - 1.2))
    shade = np.clip(1.0 - 0.55 * (dc / rc) ** 2, 0, 1)[..., None]
    capcol = base * (0.55 + 0.55 * shade)
    if lit:
        capcol = np.minimum(capcol * 1.05 + base * 0.15, 1.0)
    cv.paint(sl, cov(d - rc), capcol)
    # Shadow where cap meets skirt at the bottom, light rim at the top.
    rim = cov(np.abs(d - rc) - 0.45)
    up = np.clip(-(Y - cy) / rc, 0, 1)
    dn = np.clip((Y - cy) / rc, 0, 1)
    cv.paint(sl, rim * dn, rgb(0, 0, 0), 0.45)
    cv.paint(sl, rim * up, rgb(255, 255, 255), 0.35)

    if lit:
        # Light from inside the cap.
        glow = np.exp(-(dc / (rc * 0.75)) ** 2)
        cv.paint(sl, cov(d - rc) * glow, np.minimum(base * 0.5 + 0.55, 1.0), 0.55)

    # Specular highlight near the top of the dome.
    hx = (X - cx) / 5.6
    hy = (Y - (cy - 5.3)) / 2.9
    spec = np.clip(1.0 - (hx * hx + hy * hy), 0, 1) ** 1.3
    cv.paint(sl, spec * cov(d - rc), rgb(255, 255, 255), 0.70 if lit else 0.55)
    # Small bounce light at the bottom of the dome.
    bx = (X - cx) / 4.5
    by = (Y - (cy + 6.0)) / 1.6
    bounce = np.clip(1.0 - (bx * bx + by * by), 0, 1)
    cv.paint(sl, bounce * cov(d - rc), rgb(255, 255, 255), 0.16)
    return cv.to_image()


# --------------------------------------------------------------------------
# Knob overlay (62 x 62): ring and pointer dot, rotated by the program
# --------------------------------------------------------------------------

def draw_knob():
    w = h = 62
    c = 31.0  # rotation centre: the picture's geometric centre
    cv = Canvas(w, h)
    sl, X, Y = cv.full()
    d = np.hypot(X - c, Y - c)
    ring = np.abs(d - 28.2) - 1.25
    cv.paint(sl, cov(ring), rgb(26, 26, 29))
    dot = sd_circle(X, Y, c, 10.0, 3.0)
    cv.paint(sl, cov(dot), rgb(22, 22, 25))
    # A faint lighter centre in the dot keeps it from looking like a hole.
    cv.paint(sl, cov(sd_circle(X, Y, c, 10.0, 1.3)) * cov(dot), rgb(70, 70, 76), 0.5)
    return cv.to_image()


# --------------------------------------------------------------------------
# Front panel (1000 x 162)
# --------------------------------------------------------------------------

PANEL_W, PANEL_H = 1000, 162
VIS_W, VIS_H = 997, 159  # the part the editor shows

GLASS = (163.0, 37.0, 554.0, 116.0)  # LCD window (x0, y0, x1, y1)
BAND_Y = 99.0  # top of the title strip at the bottom of the LCD

KEY22 = [(174, 131), (240, 131), (305, 131), (371, 131), (436, 131), (502, 131),
         (34, 55), (34, 88), (561, 56), (561, 90)]
KEY23 = [(763, 23), (815, 23), (867, 23), (920, 23)]
KNOB_C = (686.0, 65.0)
TOGGLES = [(799, 88), (851, 88), (902, 88)]

# Program-drawn captions: kept calm (no brushing streaks) for legibility.
QUIET = [(663, 12, 70, 20), (754, 5, 70, 20), (812, 5, 70, 20), (871, 5, 70, 20),
         (922, 5, 70, 20), (781, 70, 70, 20), (837, 70, 70, 20), (892, 70, 70, 20)]


def brushed_metal():
    """Light silver-grey metal with horizontal brushing, 1x resolution."""
    rng = np.random.default_rng(20240611)
    W, H = PANEL_W, PANEL_H

    def hbox(a, n):
        c = np.cumsum(np.pad(a, ((0, 0), (1, 0))), axis=1)
        return (c[:, n:] - c[:, :-n]) / n

    long_ = hbox(hbox(rng.standard_normal((H, W + 200)), 51), 51)[:, 60:60 + W]
    long_ /= long_.std()
    fine = hbox(rng.standard_normal((H, W + 40)), 13)[:, 10:10 + W]
    fine /= fine.std()
    rows = rng.standard_normal(H)
    rows = np.convolve(np.pad(rows, 1, mode="edge"), [0.25, 0.5, 0.25], "valid")
    rows = (rows / rows.std())[:, None]
    grain = rng.standard_normal((H, W)) * 0.35
    tex = 0.50 * long_ + 0.30 * fine + 0.32 * rows + grain

    # Calm the texture under the program's captions.
    calm = np.zeros((H, W), np.float32)
    for x, y, w, h in QUIET:
        calm[max(0, y):y + h, x:x + w] = 1.0
    calm = gblur(calm, 2.5)
    tex *= 1.0 - 0.6 * np.clip(calm, 0, 1)

    yy = (np.arange(H, dtype=np.float32) / (VIS_H - 1))[:, None]
    xx = (np.arange(W, dtype=np.float32) / (VIS_W - 1))[None, :]
    # Vertical light gradient plus a very broad horizontal sheen.
    lum = 214.0 - 24.0 * yy + 4.0 * np.exp(-((xx - 0.35) / 0.28) ** 2) \
        - 3.0 * np.exp(-((xx - 0.9) / 0.2) ** 2)
    lum = lum + tex * 3.2
    base = np.stack([lum - 3.0, lum - 1.0, lum + 2.0], -1)  # slightly cool
    return np.clip(base / 255.0, 0, 1).astype(np.float32)


def panel_edges(cv):
    sl, X, Y = cv.region(0, 0, PANEL_W, PANEL_H)
    W, H = VIS_W, VIS_H
    # Outermost dark line, then a highlight on the top/left chamfer and a
    # shade on the bottom/right chamfer.
    edge = np.minimum(np.minimum(X, Y), np.minimum(W - X, H - Y))
    cv.paint(sl, (edge < 1.0).astype(np.float32), rgb(70, 72, 76), 0.85)
    band = (edge >= 1.0) & (edge < 2.0)
    top = band & (Y < 2.0) & (X >= Y) & (W - X >= Y)
    left = band & (X < 2.0) & (Y > X) & (H - Y > X)
    bottom = band & (H - Y < 2.0) & (X > H - Y) & (W - X > H - Y)
    right = band & (W - X < 2.0) & (Y > W - X) & (H - Y >= W - X)
    cv.paint(sl, top.astype(np.float32), rgb(255, 255, 255), 0.75)
    cv.paint(sl, left.astype(np.float32), rgb(255, 255, 255), 0.45)
    cv.paint(sl, bottom.astype(np.float32), rgb(40, 42, 46), 0.55)
    cv.paint(sl, right.astype(np.float32), rgb(40, 42, 46), 0.45)
    # A soft darkening towards the lower rim.
    vign = smoothstep(H - 14, H, Y) * (Y < H)
    cv.paint(sl, vign, rgb(60, 62, 66), 0.10)


def recess_rect(cv, x0, y0, x1, y1, r, floor=rgb(12, 12, 14)):
    """A rectangular socket cut into the panel, lit from the top."""
    m = 4
    sl, X, Y = cv.region(x0 - m, y0 - m, x1 + m, y1 + m)
    sd = sd_rrect(X, Y, x0, y0, x1, y1, r)
    # Outer chamfer: dark line above, light lip below.
    lip = cov(sd - 1.1) * (1 - cov(sd))
    cv.paint(sl, lip * smoothstep(y0 + 2, y1 + 0.5, Y), rgb(255, 255, 255), 0.85)
    cv.paint(sl, lip * smoothstep(y1 - 2, y0 - 0.5, Y), rgb(30, 32, 36), 0.45)
    # Walls: shaded by which side they face.
    cv.paint(sl, cov(sd), rgb(40, 41, 45))
    t = np.clip((Y - y0) / (y1 - y0), 0, 1)
    wall = (rgb(18, 18, 20) * (1 - t[..., None]) + rgb(112, 114, 120) * t[..., None])
    cv.paint(sl, cov(sd) * (1 - cov(sd + 1.3)) , wall)
    # Floor with a soft inner shadow along the top and left.
    cv.paint(sl, cov(sd + 1.3), floor)
    sh = gblur(1.0 - cov(sd_rrect(X, Y - 1.5, x0 + 1.2, y0 + 1.2, x1 - 1.2, y1 - 1.2, r)), 1.5 * SS)
    cv.paint(sl, cov(sd + 1.3) * sh, rgb(0, 0, 0), 0.6)


def recess_circle(cv, cx, cy, r):
    m = 4
    sl, X, Y = cv.region(cx - r - m, cy - r - m, cx + r + m, cy + r + m)
    d = np.hypot(X - cx, Y - cy)
    sd = d - r
    ny = np.clip((Y - cy) / np.maximum(d, 1e-3), -1, 1)
    lip = cov(sd - 1.1) * (1 - cov(sd))
    cv.paint(sl, lip * np.clip(ny, 0, 1) ** 0.7, rgb(255, 255, 255), 0.85)
    cv.paint(sl, lip * np.clip(-ny, 0, 1) ** 0.7, rgb(30, 32, 36), 0.45)
    t = ((ny + 1) * 0.5)[..., None]
    wall = rgb(16, 16, 18) * (1 - t) + rgb(118, 120, 126) * t
    cv.paint(sl, cov(sd), wall)
    cv.paint(sl, cov(sd + 1.6), rgb(12, 12, 14))
    sh = gblur(1.0 - cov(np.hypot(X - cx, Y - cy - 1.6) - (r - 1.6)), 1.4 * SS)
    cv.paint(sl, cov(sd + 1.6) * sh, rgb(0, 0, 0), 0.6)


def lcd(cv):
    gx0, gy0, gx1, gy1 = GLASS
    # Bezel: a recess a few pixels wider than the glass.
    bz = 3.0
    bx0, by0, bx1, by1 = gx0 - bz, gy0 - bz, gx1 + bz, gy1 + bz
    m = 4
    sl, X, Y = cv.region(bx0 - m, by0 - m, bx1 + m, by1 + m)
    sd = sd_rrect(X, Y, bx0, by0, bx1, by1, 4.0)
    lip = cov(sd - 1.1) * (1 - cov(sd))
    cv.paint(sl, lip * smoothstep(by0 + 10, by1, Y), rgb(255, 255, 255), 0.85)
    cv.paint(sl, lip * smoothstep(by1 - 10, by0, Y), rgb(30, 32, 36), 0.45)
    t = np.clip((Y - by0) / (by1 - by0), 0, 1)[..., None]
    frame = rgb(22, 23, 26) * (1 - t) + rgb(58, 60, 66) * t
    cv.paint(sl, cov(sd), frame)
    # Bottom wall catches the light.
    bottom_wall = cov(sd) * smoothstep(gy1 - 0.2, gy1 + 0.8, Y)
    cv.paint(sl, bottom_wall, rgb(120, 122, 128), 0.75)

    # Glass.
    gsd = sd_rrect(X, Y, gx0, gy0, gx1, gy1, 1.0)
    g = cov(gsd)
    blue = vgrad(Y, gy0, BAND_Y, rgb(78, 128, 224), rgb(62, 110, 208))
    cv.paint(sl, g, blue)
    # Title strip along the bottom: a lighter blue band under a fine rule.
    band = g * smoothstep(BAND_Y - 0.1, BAND_Y + 0.2, Y)
    cv.paint(sl, band, vgrad(Y, BAND_Y, gy1, rgb(88, 138, 229), rgb(78, 128, 220)))
    rule = g * cov(np.abs(Y - (BAND_Y - 0.5)) - 0.5) * smoothstep(gx0 + 3, gx0 + 12, X) \
        * smoothstep(gx1 - 3, gx1 - 12, X)
    cv.paint(sl, rule, rgb(36, 70, 150), 0.6)
    # Backlight falls off slightly towards the ends.
    u = (X - (gx0 + gx1) / 2) / ((gx1 - gx0) / 2)
    cv.paint(sl, g * np.clip(u * u, 0, 1) ** 2, rgb(20, 40, 110), 0.22)
    # Inner shadow at the top and left of the glass.
    inner = gblur(1.0 - cov(sd_rrect(X - 1.2, Y - 2.0, gx0, gy0, gx1, gy1, 1.0)), 1.6 * SS)
    cv.paint(sl, g * inner, rgb(0, 8, 30), 0.65)
    # Very faint reflection on the upper part of the glass.
    refl = smoothstep(gy0 + 30, gy0 + 4, Y + (X - gx0) * 0.06)
    cv.paint(sl, g * refl, rgb(255, 255, 255), 0.045)


def knob_seat(cv):
    cx, cy = KNOB_C
    m = 42
    sl, X, Y = cv.region(cx - m, cy - m, cx + m, cy + m)
    d = np.hypot(X - cx, Y - cy)
    ang = np.degrees(np.arctan2(X - cx, -(Y - cy)))  # 0 at 12 o'clock, clockwise

    # Scale: ticks over the knob's 288 degree travel.
    for i in range(11):
        a = -144.0 + 28.8 * i
        ra, rb = (33.4, 37.2) if i in (0, 10) else (33.4, 35.8)
        s, c = np.sin(np.radians(a)), -np.cos(np.radians(a))
        seg = sd_segment(X, Y, cx + ra * s, cy + ra * c, cx + rb * s, cy + rb * c) - 0.55
        cv.paint(sl, cov(seg), rgb(38, 40, 44), 0.85)

    # Soft drop shadow of the knob on the panel.
    sh = gblur(cov(np.hypot(X - cx, Y - cy - 2.2) - 29.0), 2.2 * SS)
    cv.paint(sl, sh, rgb(0, 0, 0), 0.45)
    # Collar cut into the panel.
    cv.paint(sl, cov(d - 30.2), rgb(40, 41, 45))
    ny = np.clip((Y - cy) / np.maximum(d, 1e-3), -1, 1)
    lip = cov(d - 31.1) * (1 - cov(d - 30.2))
    cv.paint(sl, lip * np.clip(ny, 0, 1), rgb(255, 255, 255), 0.7)

    # Skirt: conical side, lit from above.
    t = np.clip((Y - (cy - 29.5)) / 59.0, 0, 1)[..., None]
    cv.paint(sl, cov(d - 29.5), rgb(150, 152, 158) * (1 - t) + rgb(52, 53, 58) * t)

    # Cap: spun aluminium.
    rc = 26.0
    rng = np.random.default_rng(77)
    rad_noise = rng.standard_normal(4000)
    idx = np.clip((d * 60).astype(np.int32), 0, 3999)
    spun = np.convolve(rad_noise, np.ones(9) / 9, "same")[idx]
    lum = 198.0 - 46.0 * np.clip((Y - (cy - rc)) / (2 * rc), 0, 1)
    lum += 14.0 * np.cos(np.radians(2 * (ang - 35))) * (d / rc) ** 0.6
    lum += 5.0 * spun
    capcol = np.stack([lum - 2, lum, lum + 4], -1) / 255.0
    cv.paint(sl, cov(d - rc), np.clip(capcol, 0, 1))
    # Cap edge bevel.
    rim = cov(np.abs(d - (rc - 0.5)) - 0.5)
    cv.paint(sl, rim * np.clip(-ny, 0, 1), rgb(255, 255, 255), 0.6)
    cv.paint(sl, rim * np.clip(ny, 0, 1), rgb(0, 0, 0), 0.35)


def screw(cv, cx, cy, angle):
    m = 7
    sl, X, Y = cv.region(cx - m, cy - m, cx + m, cy + m)
    d = np.hypot(X - cx, Y - cy)
    ny = np.clip((Y - cy) / np.maximum(d, 1e-3), -1, 1)
    cv.paint(sl, gblur(cov(np.hypot(X - cx, Y - cy - 0.8) - 4.6), 0.8 * SS), rgb(0, 0, 0), 0.35)
    cv.paint(sl, cov(d - 4.4), rgb(70, 72, 77))
    t = np.clip((Y - (cy - 4.0)) / 8.0, 0, 1)[..., None]
    cv.paint(sl, cov(d - 3.9), rgb(222, 224, 228) * (1 - t) + rgb(128, 130, 136) * t)
    rim = cov(np.abs(d - 3.6) - 0.35)
    cv.paint(sl, rim * np.clip(-ny, 0, 1), rgb(255, 255, 255), 0.5)
    # Cross recess.
    for a in (angle, angle + 90.0):
        s, c = np.sin(np.radians(a)), np.cos(np.radians(a))
        hl = sd_segment(X, Y - 0.6, cx - 2.5 * c, cy - 2.5 * s, cx + 2.5 * c, cy + 2.5 * s) - 0.5
        cv.paint(sl, cov(hl) * cov(d - 3.7), rgb(255, 255, 255), 0.45)
    for a in (angle, angle + 90.0):
        s, c = np.sin(np.radians(a)), np.cos(np.radians(a))
        seg = sd_segment(X, Y, cx - 2.5 * c, cy - 2.5 * s, cx + 2.5 * c, cy + 2.5 * s) - 0.5
        cv.paint(sl, cov(seg), rgb(46, 47, 52))


def triangle(cv, cx, cy, size, up, colour, alpha=1.0):
    hw, hh = size * 0.6, size * 0.5
    if up:
        pts = [(cx, cy - hh), (cx + hw, cy + hh), (cx - hw, cy + hh)]
    else:
        pts = [(cx - hw, cy - hh), (cx + hw, cy - hh), (cx, cy + hh)]
    sl, X, Y = cv.region(cx - hw - 2, cy - hh - 2, cx + hw + 2, cy + hh + 2)
    cv.paint(sl, cov(sd_polygon(X, Y - 0.7, pts)), rgb(255, 255, 255), 0.5)
    cv.paint(sl, cov(sd_polygon(X, Y, pts)), colour, alpha)


INK = rgb(36, 38, 44)
ACCENT = rgb(32, 70, 160)


def legends(cv):
    # Maker's mark in the lower left corner.
    draw_text(cv, "ORVANTA", 22.0, 122.0, 11.0, 2.1, INK, 0.92, tracking=4.2, engrave=0.55)
    draw_text(cv, "TRIAL", 22.5, 139.5, 6.0, 1.15, ACCENT, 0.95, tracking=3.2, engrave=0.45)
    # Eight small cells: one per track.
    sl, X, Y = cv.region(58, 138, 120, 148)
    for i in range(8):
        x = 65.0 + i * 5.4
        sd = sd_rrect(X, Y, x, 140.0, x + 3.6, 145.5, 0.7)
        colour = rgb(36, 38, 44) if i % 4 else ACCENT
        cv.paint(sl, cov(sd), colour, 0.8)
    # Engraved rule between the switch row and the effect buttons.
    sl, X, Y = cv.region(750, 56, 972, 62)
    fade = smoothstep(752, 770, X) * smoothstep(970, 952, X)
    cv.paint(sl, cov(np.abs(Y - 58.5) - 0.5) * fade, rgb(60, 62, 68), 0.55)
    cv.paint(sl, cov(np.abs(Y - 59.5) - 0.5) * fade, rgb(255, 255, 255), 0.7)
    # Model line in the lower right corner.
    draw_text(cv, "8-TRACK DRUM SAMPLER", 962.0, 139.0, 5.6, 1.0, INK, 0.8, tracking=2.0,
              align="right", engrave=0.4)
    # Captions of the menu buttons, beside them.
    draw_text(cv, "MACHINE", 80.0, 63.0, 5.6, 1.0, INK, 0.9, tracking=1.8, engrave=0.4)
    draw_text(cv, "KIT", 80.0, 96.0, 5.6, 1.0, INK, 0.9, tracking=1.8, engrave=0.4)
    # Kit stepping: arrows and caption right of the two kit keys.
    triangle(cv, 613.0, 67.0, 5.0, True, INK, 0.85)
    triangle(cv, 613.0, 101.0, 5.0, False, INK, 0.85)
    draw_text(cv, "KIT", 613.0, 81.5, 5.6, 1.0, INK, 0.9, tracking=1.8, align="centre",
              engrave=0.4)


def draw_background():
    cv = Canvas(PANEL_W, PANEL_H)
    metal = brushed_metal()
    up = np.repeat(np.repeat(metal, SS, axis=0), SS, axis=1)
    cv.px[..., :3] = up
    cv.px[..., 3] = 1.0

    panel_edges(cv)
    legends(cv)
    lcd(cv)
    for x, y in KEY22:
        recess_rect(cv, x - 2.0, y - 2.0, x + 42.0, y + 24.0, 3.5)
    for x, y in KEY23:
        recess_rect(cv, x - 2.0, y - 2.0, x + 42.0, y + 25.0, 3.5)
    knob_seat(cv)
    for x, y in TOGGLES:
        recess_circle(cv, x + 13.5, y + 14.0, 15.0)
    for (x, y), a in zip([(11.0, 11.0), (985.0, 11.0), (11.0, 147.0), (985.0, 147.0)],
                         [20.0, 62.0, 41.0, 8.0]):
        screw(cv, x, y, a)
    return cv.to_image(opaque=True)


# --------------------------------------------------------------------------

def main():
    written = []
    written.append(save_png(draw_knob(), "knobb.png"))
    written.append(save_png(draw_key(40, 22, False), "butup.png"))
    written.append(save_png(draw_key(40, 22, True), "butdown.png"))
    written.append(save_png(draw_key(40, 23, False, "off"), "ledoff.png"))
    written.append(save_png(draw_key(40, 23, True, "off"), "ledofon.png"))
    written.append(save_png(draw_key(40, 23, False, "on"), "ledon.png"))
    written.append(save_png(draw_key(40, 23, True, "on"), "ledonon.png"))
    written.append(save_png(draw_round_button((138, 140, 146), False), "butof.png"))
    written.append(save_png(draw_round_button((52, 210, 72), True), "buton.png"))
    written.append(save_png(draw_round_button((250, 132, 24), True), "butonc.png"))
    written.append(save_png(draw_round_button((32, 200, 228), True), "butonb.png"))
    written.append(save_png(draw_background(), "orvback.png"))
    for p in written:
        print(os.path.relpath(p, OUT_DIR), os.path.getsize(p))
    return 0


if __name__ == "__main__":
    sys.exit(main())
