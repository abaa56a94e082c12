#!/usr/bin/python3
"""Draws the map's terrain and overlay sprite sheets (data/textures/<name>.tga).

Every sheet is a grid of 24 x 24 cells; a sprite index is column | row << 8. A cell holds one hex of
the map: the hex spans the whole cell, its corners at (0, 12), (8, 0), (16, 0), (24, 12), (16, 24) and
(8, 24), so that columns 16 pixels apart (odd ones 12 lower) and rows 24 high tile without a gap.
Pixels outside the hex are magenta, the game's transparent colour.

Sheets whose pictures depend on the neighbours (water of all depths, pier, forest, roads) hold 64 frames,
one for each set of neighbours: bit d of the frame number is the neighbour in direction d (0 N, 1 NE,
2 SE, 3 S, 4 SW, 5 NW), column = frame & 7, row = frame >> 3. For water and pier the bit says "land there",
for forest "forest there", for roads "road there". Coasts are drawn on the water side from the true
distance to the land hexes around, so a coast runs on unbroken from one water hex into the next;
forest edges the same way. All land is drawn on one grass ground, so land meets land without a seam.

The layout of every sheet is written in SHEETS below; tools/content/mapc.cpp picks the frames by it.

Run:  /usr/bin/python3 tools/content/draw_terrain.py
"""
import math
import os
import random
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tga import MAGENTA, write_tga  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data", "textures")
CELL = 24

HEX = [(0, 12), (8, 0), (16, 0), (24, 12), (16, 24), (8, 24)]
# Pixel offsets of the neighbour hexes, by direction.
OFFSETS = [(0, -24), (16, -12), (16, 12), (0, 24), (-16, 12), (-16, -12)]
CENTRE = (12.0, 12.0)
# Midpoints of the six edges, by direction: roads run from the centre to them.
MIDPOINTS = [(12, 0), (20, 6), (20, 18), (12, 24), (4, 18), (4, 6)]

GRASS = (98, 146, 62)
CANOPY = (40, 94, 42)
CANOPY_DARK = (24, 62, 30)
CANOPY_LIGHT = (70, 128, 56)
SHALLOW = (92, 172, 188)
WATER = (50, 118, 176)
DEEP = (30, 72, 140)
SAND = (222, 204, 148)
WET_SAND = (186, 178, 132)
FOAM = (226, 238, 236)
OUTSIDE = (30, 34, 42)


def inside(x, y):
    """Whether the pixel centre lies in the hex (the tiling gives each pixel to exactly one hex)."""
    cx, cy = x + 0.5, y + 0.5
    xl = 8.0 * abs(cy - 12.0) / 12.0
    return xl < cx < 24.0 - xl and 0.0 < cy < 24.0


MASK = [[inside(x, y) for x in range(CELL)] for y in range(CELL)]
# Pixels on the rim of the hex, darkened a little: a faint grid the player can count cells by.
RIM = [[MASK[y][x] and any(not (0 <= x + dx < CELL and 0 <= y + dy < CELL and MASK[y + dy][x + dx])
                          for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        for x in range(CELL)] for y in range(CELL)]


def seg_dist(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    qx, qy = ax + t * dx, ay + t * dy
    return math.hypot(px - qx, py - qy)


def hex_dist(px, py, direction):
    """Distance from a point of this hex to the neighbour hex in a direction."""
    ox, oy = OFFSETS[direction]
    pts = [(x + ox, y + oy) for x, y in HEX]
    return min(seg_dist(px, py, pts[i], pts[(i + 1) % 6]) for i in range(6))


def mix(a, b, f):
    f = max(0.0, min(1.0, f))
    return tuple(int(round(x + (y - x) * f)) for x, y in zip(a, b))


def shade(c, f):
    return tuple(max(0, min(255, int(round(v * f)))) for v in c)


def jitter(c, rng, amount):
    d = rng.randint(-amount, amount)
    return tuple(max(0, min(255, v + d)) for v in c)


class Frame:
    """One 24 x 24 cell being drawn; None is transparent."""

    def __init__(self):
        self.px = [[None] * CELL for _ in range(CELL)]

    def fill_hex(self, fn):
        for y in range(CELL):
            for x in range(CELL):
                if MASK[y][x]:
                    self.px[y][x] = fn(x + 0.5, y + 0.5)

    def rim(self, f=0.9):
        for y in range(CELL):
            for x in range(CELL):
                if RIM[y][x] and self.px[y][x] is not None:
                    self.px[y][x] = shade(self.px[y][x], f)

    def disc(self, cx, cy, r, colour, clip=True):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                if 0 <= x < CELL and 0 <= y < CELL and (not clip or MASK[y][x]):
                    if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                        self.px[y][x] = colour(x, y) if callable(colour) else colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(CELL, y1)):
            for x in range(max(0, x0), min(CELL, x1)):
                self.px[y][x] = colour


def grass(rng):
    return lambda x, y: jitter(GRASS, rng, 7)


def land_frame(rng):
    f = Frame()
    f.fill_hex(grass(rng))
    return f


# ---- terrain ----

def water_frame(base, land_mask, seed):
    """A water hex of one depth with beaches towards the land hexes of the mask."""
    rng = random.Random(seed)
    lands = [d for d in range(6) if land_mask & (1 << d)]
    f = Frame()

    def colour(px, py):
        c = jitter(base, rng, 3)
        # Waves: short light strokes on a fixed pattern.
        if (int(px * 0.7 + py * 1.9) + int(py)) % 9 == 0 and rng.random() < 0.35:
            c = mix(c, (255, 255, 255), 0.18)
        if lands:
            d = min(hex_dist(px, py, k) for k in lands)
            if d < 2.6:
                return jitter(SAND, rng, 5)
            if d < 3.6:
                return WET_SAND
            if d < 4.8:
                return mix(FOAM, c, (d - 3.6) / 1.2)
            if d < 7.0:
                return mix(mix(c, SAND, 0.25), c, (d - 4.8) / 2.2)
        return c

    f.fill_hex(colour)
    f.rim(0.94)
    return f


def forest_frame(forest_mask, seed):
    """A forest hex: canopy everywhere but towards neighbours that are not forest."""
    rng = random.Random(seed)
    open_sides = [d for d in range(6) if not forest_mask & (1 << d)]

    def edge(px, py):
        return min((hex_dist(px, py, k) for k in open_sides), default=99.0)

    f = land_frame(rng)
    # Tree crowns on a jittered grid; crowns too close to open ground are left out.
    spots = []
    for gy in range(-1, 7):
        for gx in range(-1, 7):
            cx = gx * 4.2 + (2.1 if gy % 2 else 0.0) + rng.uniform(-0.8, 0.8)
            cy = gy * 3.8 + rng.uniform(-0.8, 0.8)
            if not (0 <= cx < CELL and 0 <= cy < CELL):
                continue
            if edge(cx, cy) < 3.4 + rng.uniform(0.0, 1.6):
                continue
            spots.append((cx, cy, rng.uniform(2.4, 3.3)))
    # Shadows first, then the crowns lit from the upper left.
    for cx, cy, r in spots:
        f.disc(cx + 0.9, cy + 1.1, r, CANOPY_DARK)
    for cx, cy, r in spots:
        def crown(x, y, cx=cx, cy=cy, r=r):
            d = math.hypot(x + 0.5 - (cx - r * 0.35), y + 0.5 - (cy - r * 0.35)) / r
            return jitter(mix(CANOPY_LIGHT, CANOPY, d), rng, 4)
        f.disc(cx, cy, r, crown)
    f.rim()
    return f


def hills_frame(variant):
    rng = random.Random(500 + variant)
    f = land_frame(rng)
    layouts = [[(8, 11, 7.0), (16, 14, 6.2)], [(12, 10, 8.0), (7, 16, 4.6)],
               [(9, 14, 6.2), (15, 9, 5.6), (16, 17, 4.2)], [(12, 13, 8.6)]]
    for cx, cy, r in layouts[variant]:
        f.disc(cx + 1.0, cy + 1.6, r * 0.62, lambda x, y: jitter(shade(GRASS, 0.72), rng, 3))
    for cx, cy, r in layouts[variant]:
        for y in range(CELL):
            for x in range(CELL):
                if not MASK[y][x]:
                    continue
                dx, dy = (x + 0.5 - cx) / r, (y + 0.5 - cy) / (r * 0.7)
                d = dx * dx + dy * dy
                if d <= 1.0:
                    light = 0.5 - 0.5 * (dx * 0.7 + dy * 0.7)  # lit from the upper left
                    base = mix((104, 92, 52), (204, 188, 124), light)
                    f.px[y][x] = jitter(mix(base, GRASS, max(0.0, d - 0.75) * 2.5), rng, 4)
    f.rim()
    return f


def swamp_frame(variant):
    rng = random.Random(600 + variant)
    f = Frame()
    f.fill_hex(lambda x, y: jitter(mix(GRASS, (96, 110, 60), 0.45), rng, 6))
    pools = [[(8, 10, 3.6), (15, 15, 3.0)], [(12, 12, 4.2), (6, 16, 2.0)],
             [(9, 15, 3.2), (16, 9, 2.6)], [(13, 10, 2.8), (10, 16, 3.4)]][variant]
    for cx, cy, r in pools:
        f.disc(cx, cy, r + 0.8, (78, 92, 52))
        f.disc(cx, cy, r, lambda x, y: jitter((58, 92, 96), rng, 5))
    for _ in range(7):
        x, y = rng.randint(5, 18), rng.randint(5, 18)
        for k in range(3):
            if MASK[y - k][x]:
                f.px[y - k][x] = (60, 96, 36) if k < 2 else (150, 120, 60)
    # The ground turns to grass at the rim, so swamp meets other land without a seam.
    for y in range(CELL):
        for x in range(CELL):
            if MASK[y][x] and min(hex_dist(x + 0.5, y + 0.5, d) for d in range(6)) < 2.0:
                f.px[y][x] = jitter(GRASS, rng, 7)
    f.rim()
    return f


def rocks_frame(variant):
    rng = random.Random(700 + variant)
    f = land_frame(rng)
    stones = [[(8, 10, 4.0), (15, 12, 4.6), (11, 17, 3.2)], [(12, 11, 5.2), (7, 16, 3.0), (17, 16, 2.6)],
              [(9, 13, 4.4), (16, 9, 3.4), (15, 17, 3.6)], [(12, 9, 3.4), (9, 15, 4.2), (16, 15, 4.0)]][variant]
    for cx, cy, r in stones:
        f.disc(cx + 1, cy + 1.2, r, (60, 70, 48))
        for y in range(CELL):
            for x in range(CELL):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if MASK[y][x] and d <= r:
                    light = 0.5 - 0.5 * ((x + 0.5 - cx) + (y + 0.5 - cy)) / r
                    f.px[y][x] = jitter(mix((96, 94, 92), (200, 198, 190), light), rng, 5)
    f.rim()
    return f


def plains_frame(variant):
    rng = random.Random(400 + variant)
    f = land_frame(rng)
    colours = [None, (230, 220, 90), (236, 236, 236), (200, 110, 160)]
    if colours[variant]:
        for _ in range(6):
            x, y = rng.randint(4, 19), rng.randint(4, 19)
            if MASK[y][x]:
                f.px[y][x] = colours[variant]
    for _ in range(10):
        x, y = rng.randint(2, 21), rng.randint(2, 21)
        if MASK[y][x]:
            f.px[y][x] = shade(GRASS, 0.8)
    f.rim()
    return f


def outside_frame():
    rng = random.Random(9)
    f = Frame()
    f.fill_hex(lambda x, y: jitter(OUTSIDE, rng, 2))
    f.rim(0.8)
    return f


def pier_frame(land_mask):
    """A wooden pier over shallow water: a deck over the whole hex but a rim of water, and a
    walkway reaching each land hex of the mask. Piers side by side make a bridge or a jetty."""
    f = water_frame(SHALLOW, land_mask, 800 + land_mask)
    lands = [d for d in range(6) if land_mask & (1 << d)]
    plank = (154, 114, 66)
    for y in range(CELL):
        for x in range(CELL):
            if not MASK[y][x]:
                continue
            px, py = x + 0.5, y + 0.5
            rim = min(hex_dist(px, py, d) for d in range(6))
            on = rim > 2.2 or any(seg_dist(px, py, CENTRE, MIDPOINTS[d]) < 4.0 for d in lands)
            if on:
                f.px[y][x] = shade(plank, 0.74 if y % 4 == 0 else (0.9 if (x + 3 * (y // 4)) % 7 == 0 else 1.0))
    for cx, cy in ((7, 4), (16, 4), (3, 12), (20, 12), (7, 19), (16, 19)):
        if f.px[cy][cx] is not None:
            f.px[cy][cx] = (84, 60, 36)
    f.rim(0.94)
    return f


# ---- overlays (transparent but for their own pixels) ----

def road_frame(road_mask):
    f = Frame()
    rng = random.Random(1000 + road_mask)
    dirs = [d for d in range(6) if road_mask & (1 << d)]
    for y in range(CELL):
        for x in range(CELL):
            if not MASK[y][x]:
                continue
            px, py = x + 0.5, y + 0.5
            d = min((seg_dist(px, py, CENTRE, MIDPOINTS[k]) for k in dirs),
                    default=math.hypot(px - 12, py - 12) - 1.0)
            if d < 1.8:
                f.px[y][x] = jitter((176, 160, 128), rng, 6)
            elif d < 2.7:
                f.px[y][x] = (112, 100, 76)
    return f


def fort_frame(variant):
    f = Frame()
    rng = random.Random(1100 + variant)
    gap = [math.radians(100), math.radians(280)][variant]
    for y in range(CELL):
        for x in range(CELL):
            if not MASK[y][x]:
                continue
            dx, dy = x + 0.5 - 12, y + 0.5 - 12
            r = math.hypot(dx / 1.15, dy)
            a = math.atan2(dy, dx) % (2 * math.pi)
            if 6.0 < r < 8.6 and abs((a - gap + math.pi) % (2 * math.pi) - math.pi) > 0.45:
                bag = (int(math.degrees(a) / 24) % 2)
                f.px[y][x] = jitter((190, 170, 116) if bag else (168, 148, 98), rng, 5)
                if r > 8.0:
                    f.px[y][x] = (96, 84, 56)
    return f


def object_frame(kind):
    f = Frame()
    rng = random.Random(1200 + kind)
    if kind == 0:  # a village: three houses with red roofs
        for hx, hy in ((6, 8), (13, 6), (10, 14)):
            f.rect(hx + 1, hy + 4, hx + 8, hy + 6, (60, 48, 40))
            f.rect(hx, hy + 3, hx + 7, hy + 8, (222, 212, 186))
            f.rect(hx, hy + 1, hx + 7, hy + 3, (176, 56, 40))
            f.rect(hx + 1, hy, hx + 6, hy + 1, (150, 44, 32))
            f.px[hy + 5][hx + 3] = (80, 70, 60)
    elif kind == 1:  # ruins: broken grey walls
        for x0, y0, x1, y1 in ((6, 8, 16, 10), (6, 8, 8, 17), (14, 12, 16, 18), (9, 15, 13, 17)):
            f.rect(x0, y0, x1, y1, jitter((150, 146, 138), rng, 8))
        for _ in range(6):
            f.px[rng.randint(7, 17)][rng.randint(7, 17)] = (120, 116, 110)
    elif kind == 2:  # a crater
        f.disc(12, 12, 6.5, (90, 76, 56))
        f.disc(12, 12, 4.6, (58, 48, 36))
        f.disc(11, 11, 2.0, (44, 36, 28))
    else:  # a lighthouse
        f.rect(10, 5, 14, 19, (236, 236, 236))
        for y in (8, 13):
            f.rect(10, y, 14, y + 2, (196, 40, 40))
        f.rect(9, 3, 15, 5, (60, 60, 64))
        f.rect(11, 1, 13, 3, (255, 226, 90))
        f.rect(8, 19, 16, 21, (110, 104, 98))
    return f


# ---- sheets ----

def mask_sheet(draw):
    return [[draw(col | (row << 3)) for col in range(8)] for row in range(8)]


SHEETS = {
    # name: rows of frames
    "plains": [[plains_frame(v) for v in range(4)], [plains_frame(v) for v in range(4)],
               [plains_frame(v) for v in range(4)], [outside_frame()] + [plains_frame(v) for v in range(1, 4)]],
    "forest": mask_sheet(lambda m: forest_frame(m, 100 + m)),
    "watershallow": mask_sheet(lambda m: water_frame(SHALLOW, m, 200 + m)),
    "water": mask_sheet(lambda m: water_frame(WATER, m, 300 + m)),
    "waterdeep": mask_sheet(lambda m: water_frame(DEEP, m, 400 + m)),
    "hills": [[hills_frame(v) for v in range(4)]],
    "swamp": [[swamp_frame(v) for v in range(4)]],
    "rocks": [[rocks_frame(v) for v in range(4)]],
    "pier": mask_sheet(pier_frame),
    "roads": mask_sheet(road_frame),
    "fortifications": [[fort_frame(v) for v in range(2)]],
    "objects": [[object_frame(k) for k in range(4)]],
}


def save_sheet(name, rows):
    width = CELL * max(len(r) for r in rows)
    img = Image.new("RGBA", (width, CELL * len(rows)), MAGENTA + (0,))
    for r, frames in enumerate(rows):
        for c, frame in enumerate(frames):
            for y in range(CELL):
                for x in range(CELL):
                    p = frame.px[y][x]
                    if p is not None:
                        img.putpixel((c * CELL + x, r * CELL + y), tuple(p) + (255,))
    write_tga(os.path.join(DATA, name + ".tga"), img)


def main():
    os.makedirs(DATA, exist_ok=True)
    for name, rows in SHEETS.items():
        save_sheet(name, rows)
        print("textures/%s.tga: %d x %d frames" % (name, max(len(r) for r in rows), len(rows)))


if __name__ == "__main__":
    main()
