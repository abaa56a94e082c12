"""Makes the game's sounds: synthesised interface clicks, written as Ogg Vorbis at 22050 Hz.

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


SOUNDS = {
    # name: (seconds, synthesiser, seed of its noise)
    "click1": (0.045, click1, 1),
    "click2": (0.060, click2, 2),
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
