"""Makes the game's music: "dreamery", a slow, calm piece that loops without a seam.

Run from anywhere (the output is the same each time):

    python3 tools/content/music.py

It needs Python 3 and oggenc (Debian package vorbis-tools) and writes data/sounds/dreamery.ogg,
mono at 22050 Hz like the other sounds. Everything is synthesised here: a pad of soft chords, a
round bass, a bell arpeggio and, in the second half, a slow tune over them. Notes that ring past
the end of the piece are folded back onto its start, so the loop point cannot be heard.
"""
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sounds import OUT, RATE, write_wav  # noqa: E402

BPM = 80
BEAT = 60.0 / BPM
BAR = 4 * BEAT

# D minor, dreaming: i - VI - III - VII, then i - iv - VI - V, each chord a bar, the whole twice.
CHORDS = [
    ("D3", ["D4", "F4", "A4"]), ("A#2", ["D4", "F4", "A#4"]), ("F2", ["C4", "F4", "A4"]), ("C3", ["C4", "E4", "G4"]),
    ("D3", ["D4", "F4", "A4"]), ("G2", ["D4", "G4", "A#4"]), ("A#2", ["D4", "F4", "A#4"]), ("A2", ["C#4", "E4", "A4"]),
]
# The tune of the second half: (note or None for a rest, length in beats), one list per bar.
TUNE = [
    [("A5", 2), ("F5", 1), ("E5", 1)], [("D5", 3), ("F5", 1)], [("C5", 2), ("A4", 2)], [("G4", 3), (None, 1)],
    [("A4", 1), ("D5", 1), ("F5", 2)], [("G5", 2), ("F5", 1), ("D5", 1)], [("F5", 2), ("D5", 2)], [("E5", 3), (None, 1)],
]

NAMES = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}


def freq(note):
    name, octave = note[:-1], int(note[-1])
    midi = 12 * (octave + 1) + NAMES[name]
    return 440.0 * 2 ** ((midi - 69) / 12.0)


class Track:
    """A mono mix of fixed length; what is added past its end comes round to its start."""

    def __init__(self, seconds):
        self.n = int(round(seconds * RATE))
        self.buf = [0.0] * self.n

    def add(self, start, samples):
        i0 = int(round(start * RATE))
        n = self.n
        buf = self.buf
        for k, v in enumerate(samples):
            buf[(i0 + k) % n] += v


def envelope(t, length, attack, release):
    if t < attack:
        return t / attack
    if t > length:
        return max(0.0, 1.0 - (t - length) / release)
    return 1.0


def pad(f, length, gain):
    """A soft, breathing chord tone: a few harmonics, two slightly detuned voices, slow swells."""
    attack, release = 0.9, 1.2
    out = []
    for i in range(int((length + release) * RATE)):
        t = i / RATE
        e = envelope(t, length, attack, release) * gain
        v = 0.0
        for detune in (0.997, 1.003):
            w = 2 * math.pi * f * detune * t
            v += math.sin(w) + 0.30 * math.sin(2 * w) + 0.10 * math.sin(3 * w)
        out.append(e * v * (0.85 + 0.15 * math.sin(2 * math.pi * 0.25 * t)))
    return out


def bass(f, length, gain):
    out = []
    for i in range(int((length + 0.3) * RATE)):
        t = i / RATE
        e = min(1.0, t / 0.02) * math.exp(-t / 1.6) * envelope(t, length, 0.01, 0.3) * gain
        w = 2 * math.pi * f * t
        out.append(e * (math.sin(w) + 0.25 * math.sin(2 * w)))
    return out


def bell(f, gain):
    """A glassy bell: a sine with a faint inharmonic partial, dying away over a second and a half."""
    out = []
    for i in range(int(1.6 * RATE)):
        t = i / RATE
        e = min(1.0, t / 0.004) * math.exp(-t / 0.45) * gain
        w = 2 * math.pi * f * t
        out.append(e * (math.sin(w) + 0.18 * math.sin(2.76 * w) * math.exp(-t / 0.12)))
    return out


def lead(f, length, gain):
    """The tune: a flute-like voice with a gentle vibrato that comes in late."""
    release = 0.25
    out = []
    phase = 0.0
    for i in range(int((length + release) * RATE)):
        t = i / RATE
        vib = 1.0 + 0.004 * math.sin(2 * math.pi * 5.0 * t) * min(1.0, t / 0.6)
        phase += 2 * math.pi * f * vib / RATE
        e = envelope(t, length, 0.08, release) * gain
        out.append(e * (math.sin(phase) + 0.12 * math.sin(2 * phase)))
    return out


def shaker(rnd, gain):
    out = []
    for i in range(int(0.09 * RATE)):
        t = i / RATE
        out.append((rnd.random() * 2 - 1) * math.exp(-t / 0.02) * gain)
    return out


def dreamery():
    bars = 2 * len(CHORDS)
    track = Track(bars * BAR)
    rnd = random.Random(5)
    arpeggio = [0, 1, 2, 1, 2, 0, 1, 2]  # chord tones, eighth notes
    for bar in range(bars):
        root, tones = CHORDS[bar % len(CHORDS)]
        start = bar * BAR
        for note in tones:
            track.add(start, pad(freq(note), BAR, 0.055))
        track.add(start, bass(freq(root), 2 * BEAT, 0.22))
        track.add(start + 2.5 * BEAT, bass(freq(root), 1.5 * BEAT, 0.14))
        for k, idx in enumerate(arpeggio):
            note = tones[idx]
            up = note[:-1] + str(int(note[-1]) + 1)  # an octave above the pad
            track.add(start + k * BEAT / 2, bell(freq(up), 0.10 if k % 2 == 0 else 0.07))
        for beat in range(4):
            track.add(start + (beat + 0.5) * BEAT, shaker(rnd, 0.035 if beat % 2 else 0.02))
        if bar >= len(CHORDS):
            at = start
            for note, beats in TUNE[bar - len(CHORDS)]:
                if note:
                    track.add(at, lead(freq(note), beats * BEAT * 0.92, 0.12))
                at += beats * BEAT
    # A touch of echo, itself wrapped round the loop.
    delay = int(round(0.75 * BEAT * RATE))
    dry = track.buf
    n = len(dry)
    wet = [dry[i] + 0.22 * dry[(i - delay) % n] + 0.08 * dry[(i - 2 * delay) % n] for i in range(n)]
    peak = max(abs(v) for v in wet) or 1.0
    return [v * 0.8 / peak for v in wet]


def main():
    if not shutil.which("oggenc"):
        sys.exit("oggenc is missing: apt-get install vorbis-tools")
    os.makedirs(OUT, exist_ok=True)
    samples = dreamery()
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "dreamery.wav")
        write_wav(wav, samples)
        # A fixed stream serial number keeps the output the same from run to run.
        subprocess.run(["oggenc", "-Q", "-q", "2", "-s", "2000", "-o", os.path.join(OUT, "dreamery.ogg"), wav],
                       check=True)
    print("dreamery.ogg: %.1f s" % (len(samples) / RATE))


if __name__ == "__main__":
    main()
