"""Makes the game's sounds, all synthesised: the interface clicks, the move sound of every kind of
unit (named by the unit scripts' movesound) and the explosions, written as Ogg Vorbis at 22050 Hz.

Run from anywhere, as often as you like (the output is the same each time):

    python3 tools/content/sounds.py

It needs Python 3 and oggenc (Debian package vorbis-tools) and writes data/sounds/<name>.ogg.
The game reads the Ogg files only; it needs neither this tool nor oggenc.
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "sounds")


def tone(t, freq, decay, phase=0.0):
    """A sine at `freq` Hz that dies away with time constant `decay` seconds."""
    return math.sin(2 * math.pi * freq * t + phase) * math.exp(-t / decay)


def click1(n, rnd):
    """The button click: a bright, short snap with a little body under it."""
    out = []
    for i in range(n):
        t = i / RATE
        noise = (rnd.random() * 2 - 1) * math.exp(-t / 0.0015)
        out.append(0.35 * noise + 0.45 * tone(t, 1900, 0.006) + 0.30 * tone(t, 620, 0.012))
    return out


def click2(n, rnd):
    """The selector tick: lower and woodier, with the soft second knock of a detent."""
    out = []
    second = 0.016
    for i in range(n):
        t = i / RATE
        noise = (rnd.random() * 2 - 1) * math.exp(-t / 0.001)
        v = 0.25 * noise + 0.45 * tone(t, 1150, 0.008) + 0.25 * tone(t, 2700, 0.003)
        if t >= second:
            u = t - second
            v += 0.22 * tone(u, 1350, 0.006) + 0.10 * (rnd.random() * 2 - 1) * math.exp(-u / 0.0008)
        out.append(v)
    return out


class Lowpass:
    """A one-pole low-pass filter: the cut-off in Hz may change from sample to sample."""

    def __init__(self):
        self.y = 0.0

    def __call__(self, x, cutoff):
        a = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
        self.y += a * (x - self.y)
        return self.y


def envelope(t, attack, length):
    """Rises over `attack` seconds, holds, and falls away over the last third of `length`."""
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    fall = min(1.0, max(0.0, (length - t) / (length / 3)))
    return rise * fall


def move_tracks(n, rnd):
    """Tracks: a diesel's low growl under the clatter of links meeting the wheels."""
    lp, clank = Lowpass(), Lowpass()
    length = n / RATE
    out = []
    for i in range(n):
        t = i / RATE
        growl = lp(rnd.random() * 2 - 1, 180) * 3.0 + 0.35 * math.sin(2 * math.pi * 48 * t) * (1 + 0.4 * math.sin(2 * math.pi * 7 * t))
        beat = (t * 11) % 1.0
        links = clank((rnd.random() * 2 - 1) * math.exp(-beat / 0.012), 2500) * 2.5
        out.append((growl + links) * envelope(t, 0.05, length))
    return out


def move_wheels(n, rnd):
    """Wheels: an engine that revs up, and the hiss of tyres on the ground."""
    hiss = Lowpass()
    length = n / RATE
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (70 + 50 * min(1.0, t / 0.4)) / RATE
        engine = 0.45 * math.sin(phase) + 0.25 * math.sin(2 * phase) + 0.12 * math.sin(3 * phase)
        tyres = hiss(rnd.random() * 2 - 1, 1200) * 1.2
        out.append((engine + tyres) * envelope(t, 0.06, length))
    return out


def move_foot(n, rnd):
    """Foot soldiers: boots on the ground, five steps with a little scuff after each."""
    thud = Lowpass()
    out = []
    steps = [0.0, 0.17, 0.33, 0.50, 0.66]
    for i in range(n):
        t = i / RATE
        v = 0.0
        for k, s0 in enumerate(steps):
            u = t - s0
            if u < 0:
                continue
            v += (0.9 - 0.08 * k) * math.sin(2 * math.pi * (95 - 25 * u) * u) * math.exp(-u / 0.03)
            v += 0.25 * (rnd.random() * 2 - 1) * math.exp(-u / 0.015)
        out.append(thud(v, 1800))
    return out


def move_heli(n, rnd):
    """A helicopter: the chop of the rotor, beating fifteen times a second over the turbine's whine."""
    air = Lowpass()
    length = n / RATE
    out = []
    for i in range(n):
        t = i / RATE
        chop = (0.5 + 0.5 * math.cos(2 * math.pi * 15 * t)) ** 6
        blade = air(rnd.random() * 2 - 1, 500) * 3.0 * chop
        whine = 0.08 * math.sin(2 * math.pi * (1800 + 100 * t) * t)
        out.append((blade + whine) * envelope(t, 0.1, length))
    return out


def move_jet(n, rnd):
    """A jet: a roar that opens up and passes, its noise brightening, with a falling whistle."""
    roar = Lowpass()
    length = n / RATE
    out = []
    for i in range(n):
        t = i / RATE
        x = t / length
        cutoff = 300 + 2500 * math.sin(math.pi * x)
        v = roar(rnd.random() * 2 - 1, cutoff) * 2.0
        v += 0.12 * math.sin(2 * math.pi * (3200 - 1800 * x) * t)
        out.append(v * math.sin(math.pi * x) ** 1.5)
    return out


def move_ship(n, rnd):
    """A ship: a deep engine throb and the wash of water along the hull."""
    wash = Lowpass()
    length = n / RATE
    out = []
    for i in range(n):
        t = i / RATE
        throb = 0.5 * math.sin(2 * math.pi * 38 * t) * (0.6 + 0.4 * math.sin(2 * math.pi * 3 * t))
        water = wash(rnd.random() * 2 - 1, 600 + 300 * math.sin(2 * math.pi * 0.8 * t)) * 1.8
        out.append((throb + water) * envelope(t, 0.2, length))
    return out


def move_boat(n, rnd):
    """A boat: the putter of an outboard motor and the slap of small waves."""
    slap = Lowpass()
    length = n / RATE
    out = []
    for i in range(n):
        t = i / RATE
        beat = (t * 22) % 1.0
        putter = math.exp(-beat / 0.08) * math.sin(2 * math.pi * 140 * t)
        water = slap(rnd.random() * 2 - 1, 900) * (0.8 + 0.5 * math.sin(2 * math.pi * 2.5 * t))
        out.append((0.6 * putter + water) * envelope(t, 0.05, length))
    return out


def move_sub(n, rnd):
    """A submarine: one sonar ping that rings away, and bubbles rising around it."""
    out = []
    bubbles = [(rnd.uniform(0.05, 0.9), rnd.uniform(500, 1400)) for _ in range(9)]
    for i in range(n):
        t = i / RATE
        v = 0.7 * tone(t, 1250, 0.35) * min(1.0, t / 0.004)
        for start, freq in bubbles:
            u = t - start
            if 0 <= u < 0.06:
                v += 0.18 * math.sin(2 * math.pi * freq * (1 + 4 * u) * u) * math.exp(-u / 0.02)
        out.append(v)
    return out


def move_space(n, rnd):
    """A spacecraft: a rising sweep with a shimmer, over a soft thrust."""
    thrust = Lowpass()
    length = n / RATE
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (300 + 900 * (t / length) ** 2 + 25 * math.sin(2 * math.pi * 9 * t)) / RATE
        v = 0.45 * math.sin(phase) + 0.15 * math.sin(2.01 * phase)
        v += thrust(rnd.random() * 2 - 1, 400) * 1.2
        out.append(v * envelope(t, 0.08, length))
    return out


def expl_large(n, rnd):
    """The big explosion on the map: a deep boom with a crackling tail."""
    body, crack = Lowpass(), Lowpass()
    out = []
    for i in range(n):
        t = i / RATE
        boom = body(rnd.random() * 2 - 1, 120 + 900 * math.exp(-t / 0.05)) * 4.0 * math.exp(-t / 0.35)
        thump = 0.8 * math.sin(2 * math.pi * (60 - 30 * min(t, 0.5)) * t) * math.exp(-t / 0.18)
        debris = crack(rnd.random() * 2 - 1, 3000) * (1.0 if rnd.random() < 0.02 else 0.15) * math.exp(-t / 0.5)
        out.append((boom + thump + debris) * min(1.0, t / 0.003))
    return out


def expl_small(n, rnd):
    """A soldier hit in the battle window: a short, sharp burst."""
    body = Lowpass()
    out = []
    for i in range(n):
        t = i / RATE
        v = body(rnd.random() * 2 - 1, 400 + 3000 * math.exp(-t / 0.02)) * 3.0 * math.exp(-t / 0.09)
        v += 0.5 * math.sin(2 * math.pi * 110 * t) * math.exp(-t / 0.06)
        out.append(v * min(1.0, t / 0.002))
    return out


SOUNDS = {
    # name: (seconds, synthesiser, seed of its noise)
    "click1": (0.045, click1, 1),
    "click2": (0.060, click2, 2),
    "move_tracks": (0.90, move_tracks, 3),
    "move_wheels": (0.80, move_wheels, 4),
    "move_foot": (0.85, move_foot, 5),
    "move_heli": (1.00, move_heli, 6),
    "move_jet": (1.10, move_jet, 7),
    "move_ship": (1.10, move_ship, 8),
    "move_boat": (0.90, move_boat, 9),
    "move_sub": (1.10, move_sub, 10),
    "move_space": (0.90, move_space, 11),
    "expl_large": (1.30, expl_large, 12),
    "expl_small": (0.40, expl_small, 13),
}


def finish(samples):
    """Normalises to a peak of 0.7 and fades the last 5 ms out, so nothing clicks at the end."""
    peak = max(abs(v) for v in samples) or 1.0
    fade = int(RATE * 0.005)
    n = len(samples)
    out = []
    for i, v in enumerate(samples):
        gain = 0.7 / peak
        if i >= n - fade:
            gain *= (n - 1 - i) / fade
        out.append(v * gain)
    return out


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in samples))


def main():
    if not shutil.which("oggenc"):
        sys.exit("oggenc is missing: apt-get install vorbis-tools")
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for index, (name, (seconds, synth, seed)) in enumerate(sorted(SOUNDS.items())):
            samples = finish(synth(int(RATE * seconds), random.Random(seed)))
            wav = os.path.join(tmp, name + ".wav")
            write_wav(wav, samples)
            target = os.path.join(OUT, name + ".ogg")
            # A fixed stream serial number keeps the output the same from run to run.
            subprocess.run(["oggenc", "-Q", "-q", "5", "-s", str(1000 + index), "-o", target, wav], check=True)
            print("wrote", os.path.normpath(target))


if __name__ == "__main__":
    main()
