#!/usr/bin/python3
"""Synthesise the eight drum samples of the built-in kit.

Usage:  /usr/bin/python3 make_samples.py [--out DIR]

Writes Kick2.wav, Snare1.wav, Tom4.wav, Tom3.wav, Clap3.wav, ClosedHat2.wav,
OpenHat1.wav and Crash2.wav (24-bit stereo PCM, 44.1 kHz) into DIR, which
defaults to the folder of this script.  Everything is generated from plain
oscillators and seeded noise, so two runs on the same machine produce
byte-identical files.  Only numpy is needed.

Every sound has its own seed, so retuning one sound leaves the others'
bytes untouched.  The build embeds the committed .wav files; run this
script only when the sounds are meant to change, then run check_samples.py.
"""

import argparse
import os
import struct
import sys

import numpy as np

SR = 44100
FULL_SCALE = 8388607          # largest positive 24-bit sample
TARGET_PEAK_DB = -1.0         # every file is normalised to this peak

# name -> exact frame count (the resource sizes are 46 + 6 * frames bytes)
FRAMES = {
    "Kick2.wav": 11445,
    "Snare1.wav": 14086,
    "Tom4.wav": 10364,
    "Tom3.wav": 23892,
    "Clap3.wav": 30461,
    "ClosedHat2.wav": 6987,
    "OpenHat1.wav": 24318,
    "Crash2.wav": 130000,
}


# ---------------------------------------------------------------------------
# small DSP toolkit (numpy only)
# ---------------------------------------------------------------------------

def times(n):
    return np.arange(n, dtype=np.float64) / SR


def rng_for(seed):
    return np.random.default_rng(seed)


def spectral_filter(x, response):
    """Zero-phase filter: multiply the spectrum of x by response(freqs).

    Used on stationary noise before it is shaped by an envelope, so the
    circular nature of the FFT does not matter.  The response is a magnitude
    curve built from the analogue prototypes below."""
    n = len(x)
    spec = np.fft.rfft(x)
    f = np.fft.rfftfreq(n, 1.0 / SR)
    f[0] = 1e-3                      # avoid division by zero at DC
    return np.fft.irfft(spec * response(f), n)


def highpass(fc, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (fc / f) ** (2 * order))


def lowpass(fc, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (f / fc) ** (2 * order))


def bandpass(fc, q):
    """Magnitude of a second-order resonant band-pass (peak gain 1)."""
    return lambda f: 1.0 / np.sqrt(1.0 + q * q * (f / fc - fc / f) ** 2)


def chain(*responses):
    def r(f):
        out = np.ones_like(f)
        for resp in responses:
            out = out * resp(f)
        return out
    return r


def noise(rng, n):
    return rng.standard_normal(n)


def filtered_noise(rng, n, response):
    y = spectral_filter(noise(rng, n), response)
    return y / np.sqrt(np.mean(y * y))          # unit RMS


def stereo_noise(rng, n, response, spread):
    """Two partly decorrelated noise channels with unit RMS each.

    Both channels share a common component; `spread` (0..1) sets how much
    independent noise is mixed in.  Nothing is phase-inverted, so the mono
    sum never cancels."""
    common = filtered_noise(rng, n, response)
    left = filtered_noise(rng, n, response)
    right = filtered_noise(rng, n, response)
    a = np.sqrt(1.0 - spread * spread)
    return a * common + spread * left, a * common + spread * right


def phase_from_freq(freq):
    """Running phase (radians) of a frequency curve, starting at exactly 0."""
    ph = np.cumsum(freq) * (2.0 * np.pi / SR)
    return ph - ph[0]


def bl_square(freq, t, phase0=0.0, max_hz=19000.0):
    """Band-limited square wave (odd harmonics below max_hz)."""
    out = np.zeros_like(t)
    k = 1
    while k * freq < max_hz:
        out += np.sin(2.0 * np.pi * k * freq * t + k * phase0) / k
        k += 2
    return out * (4.0 / np.pi)


def fade_in(x, ms):
    n = max(2, int(SR * ms / 1000.0))
    ramp = 0.5 - 0.5 * np.cos(np.pi * np.arange(n) / n)   # starts at exactly 0
    x[:n] *= ramp
    return x


def fade_out(x, ms):
    n = max(2, int(SR * ms / 1000.0))
    ramp = 0.5 + 0.5 * np.cos(np.pi * np.arange(1, n + 1) / n)  # ends at exactly 0
    x[-n:] *= ramp
    return x


def soft_clip(x, drive):
    return np.tanh(drive * x) / np.tanh(drive)


def finish(left, right, attack_ms, release_ms):
    """Apply the edge fades to both channels and normalise to the target peak."""
    left = fade_out(fade_in(left.copy(), attack_ms), release_ms)
    right = fade_out(fade_in(right.copy(), attack_ms), release_ms)
    peak = max(np.max(np.abs(left)), np.max(np.abs(right)))
    gain = 10.0 ** (TARGET_PEAK_DB / 20.0) / peak
    return left * gain, right * gain


# ---------------------------------------------------------------------------
# the eight sounds
# ---------------------------------------------------------------------------

def make_kick(n):
    rng = rng_for(0x4B1C)
    t = times(n)
    # body: sine with a two-stage falling pitch, 160 Hz -> 50 Hz, plus a
    # very fast upper sweep that gives the beater its knock
    freq = 50.0 + 110.0 * np.exp(-t / 0.032) + 240.0 * np.exp(-t / 0.0035)
    body = np.sin(phase_from_freq(freq))
    env = np.exp(-t / 0.075) * (0.85 + 0.15 * np.exp(-t / 0.02))
    body = soft_clip(body * env, 1.5)
    # click: a few milliseconds of bright noise
    click = filtered_noise(rng, n, chain(highpass(1800.0), lowpass(9000.0, 1)))
    click *= np.exp(-t / 0.0016) * 0.35
    mono = body + click
    return finish(mono, mono.copy(), 0.4, 20.0)


def make_snare(n):
    rng = rng_for(0x5A4E)
    t = times(n)
    f0 = 192.0 * (1.0 + 0.12 * np.exp(-t / 0.012))     # slight pitch drop
    ph = phase_from_freq(f0)
    body = (1.00 * np.sin(ph) * np.exp(-t / 0.055)
            + 0.55 * np.sin(ph * 1.59) * np.exp(-t / 0.040)
            + 0.22 * np.sin(ph * 2.14) * np.exp(-t / 0.028))
    # snare wires: band-passed noise, a quick crack plus a longer rattle
    wl, wr = stereo_noise(rng, n, chain(highpass(900.0), lowpass(9500.0)), 0.35)
    wire_env = 0.75 * np.exp(-t / 0.050) + 0.25 * np.exp(-t / 0.115)
    # stick transient
    crack = filtered_noise(rng, n, chain(highpass(2500.0, 1), lowpass(12000.0, 1)))
    crack *= np.exp(-t / 0.002) * 0.6
    left = 0.75 * body + 0.55 * wl * wire_env + crack
    right = 0.75 * body + 0.55 * wr * wire_env + crack
    return finish(left, right, 0.4, 10.0)


def make_tom(n, seed, settle_hz, bend, pitch_tau, decay_tau):
    rng = rng_for(seed)
    t = times(n)
    f0 = settle_hz * (1.0 + bend * np.exp(-t / pitch_tau))
    ph = phase_from_freq(f0)
    body = (np.sin(ph) * np.exp(-t / decay_tau)
            + 0.30 * np.sin(ph * 1.59 + 0.3) * np.exp(-t / (decay_tau * 0.55))
            + 0.12 * np.sin(ph * 2.14 + 0.9) * np.exp(-t / (decay_tau * 0.35)))
    body = soft_clip(body, 1.4)
    # stick attack: short, darker noise burst
    sl, sr_ = stereo_noise(rng, n, chain(highpass(400.0, 1), lowpass(4500.0)), 0.3)
    stick_env = np.exp(-t / 0.006) * 0.28
    left = body + sl * stick_env
    right = body + sr_ * stick_env
    return finish(left, right, 0.5, 12.0)


def make_clap(n):
    rng = rng_for(0xC1A9)
    t = times(n)
    band = chain(bandpass(1250.0, 1.1), highpass(500.0), lowpass(5000.0, 1))
    nl, nr = stereo_noise(rng, n, band, 0.25)
    # four hand hits a few milliseconds apart; the last one rings a bit longer
    starts = (0.0, 0.0095, 0.0185, 0.0295)
    taus = (0.0032, 0.0030, 0.0036, 0.0075)
    gains = (0.85, 1.0, 0.8, 1.0)
    env = np.zeros(n)
    for s, tau, g in zip(starts, taus, gains):
        d = t - s
        on = d >= 0.0
        hit = np.zeros(n)
        hit[on] = g * (1.0 - np.exp(-d[on] / 0.0003)) * np.exp(-d[on] / tau)
        env = np.maximum(env, hit)
    dry_l, dry_r = nl * env, nr * env
    # room: convolve the hits with a decaying, darker noise impulse response,
    # different per channel; a short pre-delay and a soft build-up keep the
    # individual hits audible before the room takes over
    ir_n = int(0.65 * SR)
    ti = times(ir_n) - 0.006
    ir_env = np.where(ti > 0.0, np.exp(-ti / 0.12) * (1.0 - np.exp(-np.maximum(ti, 0.0) / 0.014)), 0.0)
    ir_band = chain(bandpass(1100.0, 0.7), lowpass(4000.0, 1))
    irs = []
    for _ in range(2):
        ir = filtered_noise(rng, ir_n, ir_band) * ir_env
        irs.append(ir / np.sqrt(np.sum(ir * ir)))
    size = 1 << int(np.ceil(np.log2(n + ir_n)))
    wet_l = np.fft.irfft(np.fft.rfft(dry_l, size) * np.fft.rfft(irs[0], size), size)[:n]
    wet_r = np.fft.irfft(np.fft.rfft(dry_r, size) * np.fft.rfft(irs[1], size), size)[:n]
    wet_gain = 1.1 * np.max(np.abs(dry_l)) / np.max(np.abs(wet_l))
    left = dry_l + wet_gain * 0.42 * wet_l
    right = dry_r + wet_gain * 0.42 * wet_r
    return finish(left, right, 0.8, 15.0)


# Six detuned square oscillators at inharmonic ratios: the metal of the hats.
HAT_OSCS = (211.0, 298.5, 367.0, 527.0, 553.5, 813.0)


def hat_metal(n, rng):
    t = times(n)
    metal = np.zeros(n)
    for f in HAT_OSCS:
        metal += bl_square(f, t, rng.uniform(0.0, 2.0 * np.pi))
    # the metal lives in the upper bands only
    upper = spectral_filter(metal, chain(bandpass(8200.0, 1.6), highpass(5500.0, 3)))
    top = spectral_filter(metal, highpass(10500.0, 2))
    m = upper + 0.6 * top
    return m / np.sqrt(np.mean(m * m))


def make_hat(n, seed, decay_tau, tail_tau, tail_gain, release_ms):
    rng = rng_for(seed)
    t = times(n)
    metal = hat_metal(n, rng)
    nl, nr = stereo_noise(rng, n, chain(highpass(7000.0, 3), lowpass(16000.0, 1)), 0.4)
    env = np.exp(-t / decay_tau) + tail_gain * np.exp(-t / tail_tau)
    chick = np.exp(-t / 0.0025) * 0.5        # short bright stick tick
    left = (metal + 0.55 * nl) * env + nl * chick
    right = (metal + 0.55 * nr) * env + nr * chick
    return finish(left, right, 0.6, release_ms)


def make_closed_hat(n):
    return make_hat(n, 0x0C4A, 0.020, 0.045, 0.12, 8.0)


def make_open_hat(n):
    return make_hat(n, 0x09E4, 0.120, 0.25, 0.10, 30.0)


def make_crash(n):
    rng = rng_for(0xC7A5)
    t = times(n)

    # 1) ring-modulated square clusters, band-passed into the shimmer band;
    #    each square stays below 10 kHz so that the products do not alias
    osc_a = (243.0, 349.5, 418.0, 587.0, 631.5, 917.0)
    sq = [bl_square(f, t, rng.uniform(0.0, 2.0 * np.pi), 10000.0) for f in osc_a]
    ring = sq[0] * sq[3] + sq[1] * sq[4] + sq[2] * sq[5]
    ring = spectral_filter(ring, chain(highpass(3000.0, 2), bandpass(7000.0, 0.6)))
    ring /= np.sqrt(np.mean(ring * ring))
    ring_env = np.exp(-t / 0.65)

    # 2) inharmonic sine partials: lower ones ring longer
    partials = np.zeros(n)
    count = 90
    freqs = np.exp(rng.uniform(np.log(420.0), np.log(15000.0), count))
    for f in freqs:
        tau = 1.45 * (1000.0 / f) ** 0.25 * rng.uniform(0.75, 1.25)
        amp = (1000.0 / f) ** 0.15 * rng.uniform(0.4, 1.0)
        vib = 1.0 + 0.0015 * np.sin(2.0 * np.pi * rng.uniform(3.0, 7.0) * t
                                    + rng.uniform(0.0, 2.0 * np.pi))
        ph = phase_from_freq(f * vib) + rng.uniform(0.0, 2.0 * np.pi)
        partials += amp * np.sin(ph) * np.exp(-t / tau)
    partials /= np.sqrt(np.mean(partials[: SR // 2] ** 2))

    # 3) noise in three bands with their own decays, slightly wide
    hi_l, hi_r = stereo_noise(rng, n, chain(highpass(7500.0, 2), lowpass(17000.0, 2)), 0.45)
    mid_l, mid_r = stereo_noise(rng, n, chain(highpass(2800.0, 2), lowpass(8000.0, 2)), 0.45)
    lo_l, lo_r = stereo_noise(rng, n, chain(highpass(600.0, 2), lowpass(3000.0, 2)), 0.45)
    hi_env = 0.55 * np.exp(-t / 0.05) + 0.45 * np.exp(-t / 0.62)
    mid_env = 0.40 * np.exp(-t / 0.06) + 0.60 * np.exp(-t / 0.85)
    lo_env = 0.50 * np.exp(-t / 0.03) + 0.50 * np.exp(-t / 0.70)

    # the strike: a bright splash during the first tens of milliseconds
    splash = np.exp(-t / 0.018)

    common = 0.55 * ring * ring_env + 0.30 * partials
    left = common + 0.85 * hi_l * hi_env + 0.55 * mid_l * mid_env + 0.22 * lo_l * lo_env \
        + 0.9 * hi_l * splash
    right = common + 0.85 * hi_r * hi_env + 0.55 * mid_r * mid_env + 0.22 * lo_r * lo_env \
        + 0.9 * hi_r * splash

    # a gentle closing fade over the last 0.4 s lets the wash die away to silence
    tail = int(0.4 * SR)
    close = np.ones(n)
    close[-tail:] = 0.5 + 0.5 * np.cos(np.pi * np.arange(tail) / tail)
    return finish(left * close, right * close, 1.0, 10.0)


SOUNDS = (
    ("Kick2.wav", make_kick),
    ("Snare1.wav", make_snare),
    ("Tom4.wav", lambda n: make_tom(n, 0x7044, 178.0, 0.22, 0.045, 0.062)),
    ("Tom3.wav", lambda n: make_tom(n, 0x7033, 108.0, 0.25, 0.070, 0.135)),
    ("Clap3.wav", make_clap),
    ("ClosedHat2.wav", make_closed_hat),
    ("OpenHat1.wav", make_open_hat),
    ("Crash2.wav", make_crash),
)


# ---------------------------------------------------------------------------
# WAV writing: RIFF, an 18-byte PCM format chunk, data; nothing else
# ---------------------------------------------------------------------------

def to_int24(x):
    q = np.round(x * FULL_SCALE)
    return np.clip(q, -FULL_SCALE, FULL_SCALE).astype(np.int32)


def wav_bytes(left, right):
    frames = len(left)
    inter = np.empty(frames * 2, dtype=np.int32)
    inter[0::2] = to_int24(left)
    inter[1::2] = to_int24(right)
    raw = inter.astype("<i4").view(np.uint8).reshape(-1, 4)[:, :3].tobytes()
    data_size = frames * 6
    channels, bits = 2, 24
    block_align = channels * bits // 8
    fmt = struct.pack("<HHIIHHH", 1, channels, SR, SR * block_align, block_align, bits, 0)
    assert len(fmt) == 18
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt \
        + b"data" + struct.pack("<I", data_size) + raw
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)),
                    help="folder to write the .wav files into")
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    for name, make in SOUNDS:
        frames = FRAMES[name]
        left, right = make(frames)
        assert len(left) == frames and len(right) == frames, name
        blob = wav_bytes(left, right)
        assert len(blob) == 46 + 6 * frames, name
        with open(os.path.join(args.out, name), "wb") as fh:
            fh.write(blob)
        print("wrote %-15s %6d frames %7d bytes" % (name, frames, len(blob)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
