#!/usr/bin/python3
"""Check the eight kit samples byte by byte and, on request, describe them.

Usage:  /usr/bin/python3 check_samples.py [--dir DIR] [--report]

Checks for every file: exact byte size, the RIFF header and its size field,
an 18-byte integer-PCM format chunk (2 channels, 44100 Hz, 264600 bytes/s,
block align 6, 24 bits, extension size 0), the data chunk size, that no
other chunk or padding follows, the peak level (-3 dBFS .. -0.3 dBFS), that
no sample sits at full scale, and that the first and last frames are
(near) silent.  Exits 1 if anything fails.

--report prints, per sound, the duration, peak, an RMS envelope, the
dominant frequency over the first milliseconds, the share of energy above
5 kHz, the spectral centroid and the left/right correlation.
"""

import argparse
import os
import struct
import sys

import numpy as np

SR = 44100
FULL_SCALE = 8388607

EXPECTED = (
    ("Kick2.wav", 11445),
    ("Snare1.wav", 14086),
    ("Tom4.wav", 10364),
    ("Tom3.wav", 23892),
    ("Clap3.wav", 30461),
    ("ClosedHat2.wav", 6987),
    ("OpenHat1.wav", 24318),
    ("Crash2.wav", 130000),
)

PEAK_MIN_DB = -3.0
PEAK_MAX_DB = -0.3
FIRST_FRAME_MAX = 64        # LSB, about -102 dBFS
LAST_FRAME_MAX = 8          # LSB


class Problems:
    def __init__(self):
        self.items = []

    def check(self, ok, name, what):
        if not ok:
            self.items.append("%s: %s" % (name, what))
        return ok


def decode_int24(raw):
    b = np.frombuffer(raw, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
    v = b[:, 0] | (b[:, 1] << 8) | (b[:, 2] << 16)
    return np.where(v >= 1 << 23, v - (1 << 24), v)


def parse(name, blob, frames, probs):
    """Validate the layout; return an (frames, 2) int array or None."""
    expected_size = 46 + 6 * frames
    c = probs.check
    c(len(blob) == expected_size, name, "file is %d bytes, expected %d" % (len(blob), expected_size))
    if len(blob) < 46:
        probs.check(False, name, "too short for a header")
        return None
    c(blob[0:4] == b"RIFF", name, "does not start with RIFF")
    riff_size = struct.unpack_from("<I", blob, 4)[0]
    c(riff_size == len(blob) - 8, name, "RIFF size %d != file size - 8 (%d)" % (riff_size, len(blob) - 8))
    c(blob[8:12] == b"WAVE", name, "RIFF form is not WAVE")
    c(blob[12:16] == b"fmt ", name, "first chunk is %r, not 'fmt '" % blob[12:16])
    fmt_size = struct.unpack_from("<I", blob, 16)[0]
    c(fmt_size == 18, name, "fmt chunk is %d bytes, expected 18" % fmt_size)
    tag, ch, rate, bps, align, bits, ext = struct.unpack_from("<HHIIHHH", blob, 20)
    c(tag == 1, name, "format tag %d, expected 1 (PCM)" % tag)
    c(ch == 2, name, "%d channels, expected 2" % ch)
    c(rate == SR, name, "sample rate %d, expected %d" % (rate, SR))
    c(bps == 264600, name, "bytes/second %d, expected 264600" % bps)
    c(align == 6, name, "block align %d, expected 6" % align)
    c(bits == 24, name, "%d bits, expected 24" % bits)
    c(ext == 0, name, "extension size %d, expected 0" % ext)
    c(blob[38:42] == b"data", name, "second chunk is %r, not 'data'" % blob[38:42])
    data_size = struct.unpack_from("<I", blob, 42)[0]
    c(data_size == frames * 6, name, "data size %d, expected %d" % (data_size, frames * 6))
    c(46 + data_size == len(blob), name,
      "%d bytes after the data chunk (other chunk or padding)" % (len(blob) - 46 - data_size))
    if not probs.items or all(not s.startswith(name + ":") for s in probs.items):
        return decode_int24(blob[46:46 + data_size]).reshape(-1, 2)
    return None


def check_audio(name, pcm, probs):
    c = probs.check
    peak = int(np.max(np.abs(pcm)))
    peak_db = 20.0 * np.log10(max(peak, 1) / FULL_SCALE)
    c(PEAK_MIN_DB <= peak_db <= PEAK_MAX_DB, name,
      "peak %.2f dBFS outside %.1f .. %.1f" % (peak_db, PEAK_MIN_DB, PEAK_MAX_DB))
    c(not np.any(pcm >= FULL_SCALE) and not np.any(pcm <= -FULL_SCALE - 1), name,
      "samples at full scale")
    first = int(np.max(np.abs(pcm[0])))
    last = int(np.max(np.abs(pcm[-1])))
    c(first <= FIRST_FRAME_MAX, name, "first frame %d LSB from zero" % first)
    c(last <= LAST_FRAME_MAX, name, "last frame %d LSB from zero" % last)
    # the final 3 ms must already be quiet: at least 50 dB under the peak
    tail = pcm[-int(0.003 * SR):].astype(np.float64)
    tail_db = 20.0 * np.log10(max(np.max(np.abs(tail)), 1) / max(peak, 1))
    c(tail_db <= -50.0, name, "last 3 ms only %.1f dB under the peak" % tail_db)
    return peak_db


def db(x):
    return 20.0 * np.log10(max(x, 1e-12))


def dominant_hz(x, start_ms, end_ms):
    seg = x[int(start_ms * SR / 1000):int(end_ms * SR / 1000)]
    n = 1 << 16                                     # zero-pad for ~0.7 Hz bins
    spec = np.abs(np.fft.rfft(seg * np.hanning(len(seg)), n))
    f = np.fft.rfftfreq(n, 1.0 / SR)
    spec[f < 20.0] = 0.0
    return f[int(np.argmax(spec))]


def report(name, pcm):
    x = pcm.astype(np.float64) / FULL_SCALE
    mono = 0.5 * (x[:, 0] + x[:, 1])
    n = len(mono)
    peak_db = db(np.max(np.abs(x)))
    print("%s: %.3f s, %d frames, peak %.2f dBFS" % (name, n / SR, n, peak_db))

    def rms_db(a, b):
        seg = mono[a:b]
        return db(np.sqrt(np.mean(seg * seg))) if len(seg) else float("nan")

    step = int(0.010 * SR)
    early = ["%5.1f" % rms_db(i * step, (i + 1) * step) for i in range(10) if i * step < n]
    print("  RMS dBFS per 10 ms, 0-100 ms: " + " ".join(early))
    later = []
    pos = 0.1
    while pos * SR < n:
        width = 0.05 if n / SR <= 1.0 else 0.25
        a, b = int(pos * SR), min(n, int((pos + width) * SR))
        later.append("%.2fs:%5.1f" % (pos, rms_db(a, b)))
        pos += width
    if later:
        print("  RMS dBFS later: " + " ".join(later))
    print("  last 10 ms RMS %.1f dBFS, last frame L=%d R=%d" %
          (rms_db(n - step, n), pcm[-1, 0], pcm[-1, 1]))
    windows = [(0, 50)] + [(a, b) for a, b in ((0, 15), (15, 35), (35, 60), (60, 100))
                           if b * SR / 1000 <= n]
    print("  dominant Hz: " + ", ".join("%d-%d ms %.0f" % (a, b, dominant_hz(mono, a, b))
                                        for a, b in windows))
    spec = np.abs(np.fft.rfft(mono)) ** 2
    f = np.fft.rfftfreq(n, 1.0 / SR)
    total = np.sum(spec)
    print("  energy above 5 kHz %.0f%%, below 300 Hz %.0f%%, centroid %.0f Hz" %
          (100 * np.sum(spec[f > 5000]) / total, 100 * np.sum(spec[f < 300]) / total,
           np.sum(f * spec) / total))
    l, r = x[:, 0], x[:, 1]
    corr = np.sum(l * r) / np.sqrt(np.sum(l * l) * np.sum(r * r))
    side = np.sqrt(np.mean((l - r) ** 2)) / np.sqrt(np.mean((l + r) ** 2))
    print("  L/R correlation %.2f, side/mid RMS %.2f" % (corr, side))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--dir", default=os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--report", action="store_true")
    args = ap.parse_args(argv)
    probs = Problems()
    for name, frames in EXPECTED:
        path = os.path.join(args.dir, name)
        if not probs.check(os.path.isfile(path), name, "missing"):
            continue
        with open(path, "rb") as fh:
            blob = fh.read()
        pcm = parse(name, blob, frames, probs)
        if pcm is None:
            continue
        probs.check(len(pcm) == frames, name, "%d frames, expected %d" % (len(pcm), frames))
        peak_db = check_audio(name, pcm, probs)
        if args.report:
            report(name, pcm)
        else:
            print("%-15s %6d frames %.3f s peak %.2f dBFS" % (name, len(pcm), len(pcm) / SR, peak_db))
    if probs.items:
        print("FAILED:")
        for item in probs.items:
            print("  " + item)
        return 1
    print("all %d samples OK" % len(EXPECTED))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
