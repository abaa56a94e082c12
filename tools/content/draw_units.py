#!/usr/bin/python3
"""Draws the sprite sheets of the unit and shop types.

Unit sheets (data/textures/units/<name>.tga, 144 x 120): a grid of 24 x 24 cells, the column is the
facing (0 north, then clockwise to 5 north-west), rows 0 to 3 the owners' colours and row 4 the grey
of a unit that is done. Types that climb or dive also get <name>-layer.tga, drawn while they fly
high or run submerged. Shop sheets (data/textures/shops/<name>.tga): 120 pixels wide, the column is
the owner (4: no owner), each row the picture of one footprint cell, row 0 the shop's own cell.

Every picture is drawn as vectors in a 24 x 24 frame (north up, centre (12, 12)), eight times
oversampled, turned to its facing and scaled down. Magenta is transparent.

Run:  /usr/bin/python3 tools/content/draw_units.py
"""
import math
import os
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tga import write_tga  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data")
CELL = 24
SS = 8  # oversampling

# The players' colours (0x00BBGGRR in the game: blue, green, yellow, red) and the grey of "done".
PLAYER_RGB = [(0x3B, 0x6E, 0xFF), (0x18, 0xFF, 0x00), (0xF3, 0xEC, 0x22), (0xFF, 0x4B, 0x4B)]
DONE_RGB = (150, 150, 150)
NEUTRAL_RGB = (235, 235, 235)


def shade(rgb, f):
    return tuple(max(0, min(255, int(c * f))) for c in rgb)


def mix(a, b, f):
    return tuple(int(x + (y - x) * f) for x, y in zip(a, b))


class Palette:
    def __init__(self, base):
        self.base = base
        self.dark = shade(base, 0.55)
        self.light = mix(base, (255, 255, 255), 0.5)
        self.line = (16, 16, 16)
        self.metal = (70, 70, 78)
        self.steel = (150, 150, 160)
        self.glass = (170, 220, 255)
        self.white = (245, 245, 245)


class Pen:
    """Draws in the 24 x 24 frame, turned clockwise by `angle` degrees about the centre."""

    def __init__(self, draw, angle=0.0, scale=1.0, dx=0.0, dy=0.0):
        self.d = draw
        a = math.radians(angle)
        self.cos, self.sin = math.cos(a), math.sin(a)
        self.scale = scale
        self.dx, self.dy = dx, dy

    def pt(self, x, y):
        x, y = x * self.scale, y * self.scale
        rx = x * self.cos - y * self.sin
        ry = x * self.sin + y * self.cos
        return ((rx + 12 + self.dx) * SS, (ry + 12 + self.dy) * SS)

    def poly(self, pts, fill, outline=None, width=0.6):
        p = [self.pt(x, y) for x, y in pts]
        self.d.polygon(p, fill=fill)
        if outline:
            self.d.line(p + [p[0]], fill=outline, width=max(1, int(width * SS * self.scale)), joint="curve")

    def rect(self, x0, y0, x1, y1, fill, outline=None, width=0.6):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], fill, outline, width)

    def ellipse(self, cx, cy, rx, ry, fill, outline=None, width=0.6, steps=28):
        pts = [(cx + rx * math.cos(2 * math.pi * i / steps), cy + ry * math.sin(2 * math.pi * i / steps))
               for i in range(steps)]
        self.poly(pts, fill, outline, width)

    def line(self, x0, y0, x1, y1, fill, width=0.8):
        self.d.line([self.pt(x0, y0), self.pt(x1, y1)], fill=fill, width=max(1, int(width * SS * self.scale)))

    def ring(self, cx, cy, r, fill, width=0.6, steps=32):
        pts = [self.pt(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps))
               for i in range(steps + 1)]
        self.d.line(pts, fill=fill, width=max(1, int(width * SS * self.scale)))


# ---- Land units (north up: the front points to negative y) ----

def soldier(p, c, x, y, weapon):
    """One soldier seen from above: shoulders, helmet, and what he carries."""
    if weapon == "rifle":
        p.line(x + 2.0, y - 0.5, x + 2.0, y - 6.0, c.line, 1.0)
    elif weapon == "tube":
        p.rect(x + 1.0, y - 7.0, x + 3.4, y + 3.6, c.metal, c.line, 0.5)
    elif weapon == "aa":
        p.rect(x + 1.1, y - 5.4, x + 3.3, y + 3.2, c.steel, c.line, 0.5)
        p.poly([(x + 2.2, y - 8.6), (x + 3.9, y - 5.4), (x + 0.5, y - 5.4)], c.white, c.line, 0.5)
    p.ellipse(x, y, 3.7, 2.5, c.dark, c.line, 0.6)
    p.ellipse(x, y, 2.2, 2.2, c.base, c.line, 0.6)


def draw_alpha(p, c):
    for x, y in ((0, -5.0), (-5.5, 4.5), (5.0, 4.5)):
        soldier(p, c, x, y, "rifle")


def draw_thistle(p, c):
    for x, y in ((-4.5, -2.0), (3.5, 4.0)):
        soldier(p, c, x, y, "tube")


def draw_bramble(p, c):
    for x, y in ((-4.5, 3.0), (3.5, -2.0)):
        soldier(p, c, x, y, "aa")


def tracked_hull(p, c, w, h, front=None):
    front = front if front is not None else -h
    p.rect(-w - 1.4, front - 0.4, -w + 0.6, h + 0.4, c.metal, c.line, 0.5)
    p.rect(w - 0.6, front - 0.4, w + 1.4, h + 0.4, c.metal, c.line, 0.5)
    p.rect(-w + 0.4, front, w - 0.4, h, c.base, c.line, 0.6)


def draw_badger(p, c):
    tracked_hull(p, c, 4.2, 6.5)
    p.line(0, -1, 0, -9.5, c.line, 1.2)
    p.ellipse(0, 0.5, 3.0, 3.0, c.dark, c.line)


def draw_bison(p, c):
    tracked_hull(p, c, 5.0, 8.0)
    p.line(0, -1, 0, -11.2, c.line, 1.5)
    p.poly([(-3.6, -2.6), (3.6, -2.6), (4.2, 2.4), (2.2, 4.4), (-2.2, 4.4), (-4.2, 2.4)], c.dark, c.line)
    p.rect(-1.2, 0.2, 1.2, 2.2, c.light, c.line, 0.4)


def draw_anvil(p, c):
    tracked_hull(p, c, 6.2, 8.8)
    p.rect(-6.6, -8.8, 6.6, -7.4, c.dark, c.line, 0.4)
    p.line(0, -2, 0, -11.6, c.line, 2.4)
    p.rect(-4.6, -3.6, 4.6, 4.8, c.dark, c.line)
    p.rect(-2.8, -1.6, 2.8, 2.6, c.base, c.line, 0.4)


def draw_vane(p, c):
    tracked_hull(p, c, 4.6, 7.0)
    p.line(-1.3, -1, -1.3, -9.6, c.line, 0.9)
    p.line(1.3, -1, 1.3, -9.6, c.line, 0.9)
    p.rect(-3.4, -2.2, 3.4, 3.4, c.dark, c.line)
    p.ellipse(0, 0.6, 1.3, 1.3, c.glass, c.line, 0.4)


def draw_boulder(p, c):
    tracked_hull(p, c, 4.8, 8.0)
    p.line(0, 1, 0, -11.6, c.line, 1.1)
    p.rect(-3.8, 0.0, 3.8, 7.2, c.dark, c.line)
    p.rect(-1.4, -11.8, 1.4, -10.6, c.line)


def draw_mole(p, c):
    tracked_hull(p, c, 4.6, 7.5)
    p.rect(-3.2, 1.0, 3.2, 6.4, c.dark, c.line)
    p.line(2.0, 3.0, -1.5, -10.0, c.steel, 1.3)
    p.line(-1.5, -10.0, -4.5, -8.0, c.steel, 1.0)
    p.poly([(-1.0, -4.5), (1.0, -4.5), (1.0, -2.5), (3.0, -2.5), (3.0, -0.5), (1.0, -0.5), (1.0, 1.5), (-1.0, 1.5),
            (-1.0, -0.5), (-3.0, -0.5), (-3.0, -2.5), (-1.0, -2.5)], c.white, c.line, 0.3)


def draw_rook(p, c):
    tracked_hull(p, c, 5.0, 8.0)
    p.poly([(-4.6, -8.0), (4.6, -8.0), (3.0, -10.0), (-3.0, -10.0)], c.dark, c.line, 0.5)
    p.rect(-3.0, 1.5, -0.6, 3.9, c.dark, c.line, 0.4)
    p.rect(0.6, 1.5, 3.0, 3.9, c.dark, c.line, 0.4)
    p.rect(-3.0, 5.0, 3.0, 7.2, c.dark, c.line, 0.4)
    p.ellipse(1.8, -4.0, 1.8, 1.8, c.dark, c.line, 0.4)
    p.line(1.8, -4.0, 1.8, -8.6, c.line, 0.7)


def wheels(p, c, w, ys):
    for y in ys:
        p.rect(-w - 1.6, y - 1.3, -w + 0.2, y + 1.3, c.line)
        p.rect(w - 0.2, y - 1.3, w + 1.6, y + 1.3, c.line)


def truck(p, c, w=3.8, front=-9.5, back=9.5, cab=4.2, axles=(-6.5, 2.5, 6.5)):
    """A truck: wheels, a cab in front, and the body behind it, which the caller fills in."""
    wheels(p, c, w, axles)
    p.rect(-w, front, w, front + cab, c.dark, c.line)
    p.rect(-w + 0.8, front + 0.5, w - 0.8, front + 1.8, c.glass, c.line, 0.3)
    p.rect(-w, front + cab + 0.6, w, back, c.base, c.line)


def draw_ember(p, c):
    truck(p, c)
    p.ellipse(0, 2.6, 3.2, 6.2, c.light, c.line)
    p.line(0, -2.5, 0, 8.0, c.dark, 0.8)


def draw_quarry(p, c):
    truck(p, c)
    for y in (-2.3, 1.4, 5.1):
        p.rect(-3.0, y, -0.3, y + 2.9, c.light, c.line, 0.4)
        p.rect(0.3, y, 3.0, y + 2.9, c.light, c.line, 0.4)


def draw_lantern(p, c):
    truck(p, c)
    p.ellipse(0, 3.0, 7.0, 3.2, c.light, c.line, 0.7)
    p.line(-6.0, 3.0, 6.0, 3.0, c.line, 0.5)
    p.ellipse(0, 3.0, 1.2, 1.2, c.metal, c.line, 0.4)


def draw_cinder(p, c):
    truck(p, c)
    p.ellipse(0, 3.5, 2.2, 2.2, c.metal, c.line, 0.4)
    for dx, dy in ((-8, -3), (8, -3), (-7, 9), (7, 9), (0, 11)):
        p.line(0, 3.5, dx, dy, c.light, 0.6)
        p.ellipse(dx, dy, 0.9, 0.9, c.white, c.line, 0.3)


def draw_torrent(p, c):
    truck(p, c)
    p.rect(-3.4, -3.0, 3.4, 8.8, c.dark, c.line)
    for row in range(4):
        for col in range(3):
            p.ellipse(-2.2 + 2.2 * col, -1.4 + 2.8 * row, 0.8, 0.8, c.line)


def draw_squall(p, c):
    truck(p, c)
    for x in (-1.9, 1.9):
        p.poly([(x - 1.0, 8.5), (x - 1.0, -5.0), (x, -8.5), (x + 1.0, -5.0), (x + 1.0, 8.5)], c.light, c.line, 0.4)
        p.poly([(x - 1.0, -5.0), (x, -8.5), (x + 1.0, -5.0)], c.white, c.line, 0.3)


def draw_bastion(p, c):
    truck(p, c, w=4.4)
    for x in (-2.1, 2.1):
        p.rect(x - 1.8, -3.2, x + 1.8, 9.0, c.dark, c.line, 0.5)
        p.ellipse(x, -3.2, 1.4, 1.0, c.line)
        p.line(x, -1.0, x, 8.0, c.light, 0.6)


def draw_flint(p, c):
    truck(p, c, w=3.6)
    p.poly([(-1.6, 9.5), (-1.6, -4.0), (0, -10.5), (1.6, -4.0), (1.6, 9.5)], c.white, c.line, 0.5)
    p.poly([(-1.6, 6.0), (-4.2, 9.8), (4.2, 9.8), (1.6, 6.0)], c.dark, c.line, 0.4)
    for a in range(0, 360, 72):
        r = math.radians(a - 90)
        p.line(0, 1.0, 2.6 * math.cos(r), 1.0 + 2.6 * math.sin(r), c.base, 0.6)


def draw_ferret(p, c):
    wheels(p, c, 4.0, (-5.5, 5.0))
    p.poly([(-4.0, -6.0), (-2.0, -9.5), (2.0, -9.5), (4.0, -6.0), (4.0, 8.0), (-4.0, 8.0)], c.base, c.line)
    p.ellipse(0, 0.5, 2.4, 2.4, c.dark, c.line)
    p.line(0, 0, 0, -8.0, c.line, 0.8)
    p.line(-1.5, 6.5, -3.5, 11.0, c.line, 0.5)  # antenna


def draw_dune_runner(p, c):
    wheels(p, c, 4.6, (-6.0, 6.0))
    p.rect(-3.8, -8.0, 3.8, 8.0, None, c.line, 1.0)
    p.line(-3.8, -8.0, 3.8, 8.0, c.base, 0.9)
    p.line(3.8, -8.0, -3.8, 8.0, c.base, 0.9)
    p.rect(-3.8, -8.0, 3.8, 8.0, None, c.base, 0.7)
    p.ellipse(0, 0, 2.0, 2.0, c.dark, c.line, 0.5)
    p.line(0, 0, 0, -10.5, c.line, 1.0)


# ---- Ships (bow up) ----

def hull(p, c, w, bow, stern, fill=None, pointed=True):
    tip = bow - (w * 1.6 if pointed else 0.5)
    p.poly([(0, tip), (w, bow + w * 0.6), (w, stern - 1.0), (w * 0.7, stern), (-w * 0.7, stern), (-w, stern - 1.0),
            (-w, bow + w * 0.6)], fill or c.base, c.line, 0.6)


def gun_turret(p, c, y, r=1.5, barrels=1, length=3.0):
    for i in range(barrels):
        x = (i - (barrels - 1) / 2.0) * 0.9
        p.line(x, y, x, y - r - length, c.line, 0.6)
    p.ellipse(0, y, r, r, c.dark, c.line, 0.4)


def draw_cormorant(p, c):
    hull(p, c, 3.2, -6.5, 9.0)
    p.rect(-2.0, -0.5, 2.0, 4.5, c.white, c.line, 0.4)
    p.rect(-1.4, 0.0, 1.4, 1.3, c.glass, c.line, 0.3)
    gun_turret(p, c, -4.0, 1.2, 1, 2.5)
    p.line(-1.5, 9.0, -2.5, 11.5, c.white, 0.6)
    p.line(1.5, 9.0, 2.5, 11.5, c.white, 0.6)


def draw_marlin(p, c):
    hull(p, c, 3.4, -8.0, 11.0)
    gun_turret(p, c, -6.0, 1.4, 1, 2.5)
    p.rect(-2.2, -3.2, 2.2, 3.0, c.white, c.line, 0.4)
    p.ellipse(0, 0, 1.0, 1.0, c.steel, c.line, 0.3)
    p.rect(-1.6, 4.2, 1.6, 6.0, c.metal, c.line, 0.3)
    gun_turret(p, c, 8.2, 1.3, 1, 2.0)


def draw_ironclad(p, c):
    hull(p, c, 4.6, -8.0, 11.3)
    gun_turret(p, c, -6.0, 2.0, 2, 3.0)
    gun_turret(p, c, -1.5, 2.0, 2, 2.6)
    p.rect(-2.8, 1.2, 2.8, 5.2, c.white, c.line, 0.4)
    p.rect(-3.8, 2.0, -2.8, 3.5, c.metal, c.line, 0.3)
    p.rect(2.8, 2.0, 3.8, 3.5, c.metal, c.line, 0.3)
    gun_turret(p, c, 8.0, 2.0, 2, -7.0)


def draw_glacier(p, c):
    p.poly([(-4.5, -11.0), (3.6, -11.0), (5.2, -8.0), (5.2, 11.0), (-5.2, 11.0), (-5.2, -8.0)], c.dark, c.line, 0.6)
    p.line(-3.8, 9.5, 2.0, -9.5, c.white, 0.4)
    p.line(0.5, 10.0, 0.5, -2.0, c.white, 0.4)
    p.rect(3.0, -2.5, 5.8, 4.0, c.base, c.line, 0.4)
    p.poly([(-2.2, 2.0), (-0.6, 2.0), (-0.6, 4.2), (1.6, 5.0), (-3.4, 5.0), (-2.2, 4.2)], c.light, c.line, 0.3)


def draw_otter(p, c):
    p.rect(-4.4, -9.0, 4.4, 9.5, c.base, c.line, 0.6)
    p.rect(-3.0, -6.8, 3.0, 5.0, c.dark, c.line, 0.4)
    p.rect(-4.4, -10.6, 4.4, -9.0, c.steel, c.line, 0.4)
    p.rect(-2.6, 5.8, 2.6, 8.8, c.white, c.line, 0.4)


def draw_warden(p, c):
    hull(p, c, 4.0, -7.0, 11.0)
    for y in (-4.5, -1.0):
        p.rect(-2.8, y, -0.3, y + 2.8, c.light, c.line, 0.3)
        p.rect(0.3, y, 2.8, y + 2.8, c.light, c.line, 0.3)
    p.line(-3.0, 3.4, 3.0, 3.4, c.steel, 0.8)
    p.line(0, 3.4, 0, -6.0, c.steel, 0.6)
    p.rect(-2.4, 5.0, 2.4, 9.0, c.white, c.line, 0.4)
    p.poly([(0, 5.8), (1.4, 7.2), (0, 8.6), (-1.4, 7.2)], c.base, c.line, 0.2)


def draw_narwhal(p, c, submerged=False):
    body = c.dark if submerged else c.base
    p.ellipse(0, 1.0, 3.0, 10.4, body, c.line, 0.6)
    p.poly([(-3.8, 9.8), (3.8, 9.8), (2.0, 11.0), (-2.0, 11.0)], c.metal, c.line, 0.3)
    p.rect(-1.3, -4.0, 1.3, 0.8, c.metal if submerged else c.dark, c.line, 0.4)
    if submerged:
        p.ellipse(0, -5.6, 0.8, 0.8, c.white, c.line, 0.3)
        p.line(-1.0, -6.6, -3.2, -10.0, c.white, 0.5)
        p.line(1.0, -6.6, 3.2, -10.0, c.white, 0.5)


# ---- Aircraft (nose up) ----

def draw_tern(p, c):
    p.poly([(-9.0, -1.0), (9.0, -1.0), (9.0, 1.6), (-9.0, 1.6)], c.base, c.line)
    p.poly([(-4.0, 7.8), (4.0, 7.8), (4.0, 9.4), (-4.0, 9.4)], c.base, c.line)
    p.ellipse(0, 0, 1.6, 9.6, c.dark, c.line)
    p.ellipse(0, -4.0, 0.9, 1.8, c.glass, c.line, 0.3)


def draw_delta(p, c):
    p.poly([(0, -11.0), (8.0, 8.0), (1.8, 6.8), (0, 9.5), (-1.8, 6.8), (-8.0, 8.0)], c.base, c.line)
    p.ellipse(0, -1.0, 1.3, 8.0, c.dark, c.line, 0.5)
    p.ellipse(0, -5.0, 0.8, 1.8, c.glass, c.line, 0.3)


def draw_drake(p, c):
    p.poly([(0, -4.0), (9.4, 3.8), (9.4, 5.6), (0, 2.6), (-9.4, 5.6), (-9.4, 3.8)], c.base, c.line)
    p.poly([(-1.2, 6.5), (-4.8, 10.0), (-1.2, 9.6)], c.base, c.line, 0.4)
    p.poly([(1.2, 6.5), (4.8, 10.0), (1.2, 9.6)], c.base, c.line, 0.4)
    p.ellipse(0, 0, 1.7, 10.2, c.dark, c.line)
    p.ellipse(0, -5.0, 0.9, 1.9, c.glass, c.line, 0.3)
    for x in (-5.4, 5.4):
        p.ellipse(x, 2.2, 0.9, 1.6, c.line)


def draw_condor(p, c):
    p.poly([(0, -3.0), (11.2, 4.2), (11.2, 6.0), (0, 2.4), (-11.2, 6.0), (-11.2, 4.2)], c.base, c.line)
    p.poly([(0, 7.2), (4.6, 10.2), (4.6, 11.2), (0, 9.8), (-4.6, 11.2), (-4.6, 10.2)], c.base, c.line, 0.4)
    p.ellipse(0, 0.5, 2.0, 11.0, c.dark, c.line)
    for x in (-7.6, -4.0, 4.0, 7.6):
        p.rect(x - 0.8, 1.0 + abs(x) * 0.45 - 2.4, x + 0.8, 1.0 + abs(x) * 0.45, c.metal, c.line, 0.3)
    p.ellipse(0, -7.6, 1.0, 1.6, c.glass, c.line, 0.3)


def draw_gannet(p, c):
    p.poly([(-10.5, -2.0), (10.5, -2.0), (10.5, 0.8), (-10.5, 0.8)], c.base, c.line)
    p.poly([(-3.6, 7.6), (3.6, 7.6), (3.6, 9.2), (-3.6, 9.2)], c.base, c.line, 0.5)
    for x in (-4.6, 4.6):
        p.ellipse(x, -1.6, 1.3, 2.6, c.dark, c.line, 0.4)
        p.line(x - 2.2, -4.2, x + 2.2, -4.2, c.line, 0.5)
    p.ellipse(0, 0, 1.6, 9.4, c.dark, c.line)
    p.rect(-0.6, 1.0, 0.6, 6.0, c.white, c.line, 0.3)
    p.ellipse(0, -5.0, 0.9, 1.8, c.glass, c.line, 0.3)


def rotor(p, c, y, r):
    p.ring(0, y, r, c.steel, 0.5)
    p.line(-r * 0.72, y - r * 0.72, r * 0.72, y + r * 0.72, c.line, 0.9)
    p.line(-r * 0.72, y + r * 0.72, r * 0.72, y - r * 0.72, c.line, 0.9)


def draw_heron(p, c):
    p.rect(-0.8, 2.0, 0.8, 10.5, c.dark, c.line, 0.4)
    p.rect(-3.0, 9.2, 3.0, 10.6, c.dark, c.line, 0.3)
    p.rect(-5.4, -1.0, 5.4, 0.8, c.metal, c.line, 0.3)
    for x in (-4.6, 4.6):
        p.rect(x - 0.9, -2.6, x + 0.9, 1.4, c.line)
    p.ellipse(0, -1.5, 2.1, 5.2, c.base, c.line)
    p.ellipse(0, -4.8, 1.0, 1.4, c.glass, c.line, 0.3)
    rotor(p, c, -1.5, 8.6)


def draw_pelican(p, c):
    p.rect(-2.6, -8.5, 2.6, 8.5, c.base, c.line)
    p.ellipse(0, -8.5, 2.6, 1.6, c.glass, c.line, 0.3)
    p.rect(-1.6, -2.0, 1.6, 2.0, c.dark, c.line, 0.3)
    rotor(p, c, -6.2, 5.6)
    rotor(p, c, 6.2, 5.6)


def draw_sky_eye(p, c):
    for x0, x1 in ((-11.0, -3.2), (3.2, 11.0)):
        p.rect(x0, -3.0, x1, 3.0, c.dark, c.line, 0.5)
        for k in range(1, 4):
            x = x0 + (x1 - x0) * k / 4.0
            p.line(x, -3.0, x, 3.0, c.light, 0.35)
        p.line(x0, 0, x1, 0, c.light, 0.35)
    p.line(-3.2, 0, 3.2, 0, c.steel, 0.8)
    p.rect(-2.4, -3.6, 2.4, 3.6, c.base, c.line)
    p.ellipse(0, -6.6, 2.6, 1.8, c.white, c.line, 0.5)
    p.line(0, -3.6, 0, -5.0, c.line, 0.6)


DRAW = {
    "alpha": draw_alpha, "anvil": draw_anvil, "badger": draw_badger, "bastion": draw_bastion, "bison": draw_bison,
    "boulder": draw_boulder, "bramble": draw_bramble, "cinder": draw_cinder, "condor": draw_condor,
    "cormorant": draw_cormorant, "delta": draw_delta, "drake": draw_drake, "dune runner": draw_dune_runner,
    "ember": draw_ember, "ferret": draw_ferret, "flint": draw_flint, "gannet": draw_gannet, "glacier": draw_glacier,
    "heron": draw_heron, "ironclad": draw_ironclad, "lantern": draw_lantern, "marlin": draw_marlin,
    "mole": draw_mole, "narwhal": draw_narwhal, "otter": draw_otter, "pelican": draw_pelican, "quarry": draw_quarry,
    "rook": draw_rook, "sky eye": draw_sky_eye, "squall": draw_squall, "tern": draw_tern, "thistle": draw_thistle,
    "torrent": draw_torrent, "vane": draw_vane, "warden": draw_warden,
}
CLIMBERS = ("condor", "delta", "drake")
DIVERS = ("narwhal",)


def render_cell(fn, rgb, facing, layer=False):
    """One 24 x 24 cell: the unit turned to its facing, in a player's colour."""
    big = Image.new("RGBA", (CELL * SS, CELL * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    c = Palette(rgb)
    angle = facing * 60.0
    if layer and fn.__name__ == "draw_narwhal":
        fn(Pen(d, angle), c, submerged=True)
    elif layer:
        # Flying high: a shadow far below, the aircraft itself smaller.
        shadow = Palette((40, 40, 48))
        shadow.base = shadow.dark = shadow.light = shadow.glass = shadow.steel = shadow.metal = (40, 40, 48)
        shadow.line = (40, 40, 48)
        fn(Pen(d, angle, 0.55, 3.5, 4.5), shadow)
        fn(Pen(d, angle, 0.78, -1.5, -1.5), c)
    else:
        fn(Pen(d, angle), c)
    return big.resize((CELL, CELL), Image.LANCZOS)


def unit_sheet(name, layer=False):
    sheet = Image.new("RGBA", (CELL * 6, CELL * 5), (0, 0, 0, 0))
    colours = PLAYER_RGB + [DONE_RGB]
    for row, rgb in enumerate(colours):
        for facing in range(6):
            sheet.alpha_composite(render_cell(DRAW[name], rgb, facing, layer), (facing * CELL, row * CELL))
    return harden(sheet)


def harden(img):
    """The game's mask is one bit: a pixel at least half covered is kept whole, the rest dropped."""
    px = img.load()
    w, h = img.size
    for y in range(h):
        for x in range(w):
            r, g, b, a = px[x, y]
            px[x, y] = (r, g, b, 255) if a >= 128 else (0, 0, 0, 0)
    return img


# ---- Shops: one picture per footprint cell, the owner's colour on roofs and flags ----

def flag(p, c, x, y):
    p.line(x, y, x, y - 6.0, c.line, 0.6)
    p.poly([(x, y - 6.0), (x + 4.0, y - 5.0), (x, y - 3.8)], c.base, c.line, 0.3)


def shop_factory(p, c, part):
    if part == 0:
        p.rect(-9.0, -5.0, 9.0, 7.0, (120, 120, 126), c.line)
        for i in range(4):
            x = -9.0 + 4.5 * i
            p.poly([(x, -1.0), (x + 4.5, -5.0), (x + 4.5, -1.0)], c.base, c.line, 0.3)
        p.rect(-3.0, 2.4, 3.0, 7.0, c.dark, c.line, 0.4)
        flag(p, c, 7.0, -5.0)
    else:
        p.rect(-5.0, 4.0, 5.0, 9.0, (110, 110, 116), c.line)
        p.rect(-1.8, -8.0, 1.8, 5.0, (150, 80, 60), c.line)
        p.ellipse(0, -8.0, 1.8, 0.9, (40, 40, 40), c.line, 0.3)
        for i, (x, y, r) in enumerate(((1.5, -10.5, 1.6), (4.0, -11.0, 2.0))):
            p.ellipse(x, y, r, r * 0.8, (225, 225, 225), (120, 120, 120), 0.3)


def shop_shipyard(p, c, part):
    if part == 0:
        p.rect(-8.0, -4.0, 8.0, 8.0, (130, 126, 118), c.line)
        p.poly([(-8.0, -4.0), (0, -9.0), (8.0, -4.0)], c.base, c.line, 0.5)
        p.rect(-2.0, 3.0, 2.0, 8.0, c.dark, c.line, 0.4)
        p.rect(-6.0, 0.0, -3.0, 2.4, (170, 220, 255), c.line, 0.3)
        p.rect(3.0, 0.0, 6.0, 2.4, (170, 220, 255), c.line, 0.3)
    else:
        p.rect(-9.0, -8.0, -5.0, 9.0, (150, 140, 120), c.line)
        p.rect(5.0, -8.0, 9.0, 9.0, (150, 140, 120), c.line)
        p.rect(-9.5, -3.0, 9.5, -1.2, c.base, c.line, 0.4)
        p.line(0, -2.0, 0, 4.0, c.line, 0.5)
        p.rect(-1.4, 4.0, 1.4, 5.6, c.dark, c.line, 0.3)


def shop_airfield(p, c, part):
    if part == 0:
        p.rect(-9.0, -3.0, 9.0, 8.0, (126, 126, 132), c.line)
        for k in range(5):
            p.line(-9.0 + 3.6 * k + 1.8, -3.0, -9.0 + 3.6 * k + 1.8, 8.0, c.light if k % 2 else c.base, 1.6)
        p.rect(-9.0, -3.0, 9.0, 8.0, None, c.line)
        p.rect(-3.5, 5.0, 3.5, 8.0, (40, 40, 40), c.line, 0.3)
        p.rect(4.0, -9.0, 7.0, -3.0, (200, 200, 200), c.line, 0.4)
        p.rect(3.4, -10.5, 7.6, -8.6, c.base, c.line, 0.3)
    else:
        # The runway runs along the line from north-east to south-west through the shop.
        q = Pen(p.d, 60.0)
        q.rect(-3.2, -13.0, 3.2, 13.0, (80, 80, 86), c.line, 0.4)
        for y in (-9.0, -3.0, 3.0, 9.0):
            q.rect(-0.4, y - 1.6, 0.4, y + 1.6, (240, 240, 240))
        q.rect(-3.2, -13.0, -2.4, 13.0, c.base)
        q.rect(2.4, -13.0, 3.2, 13.0, c.base)


def shop_workshop(p, c, part):
    p.rect(-8.0, -5.0, 8.0, 8.0, (128, 124, 120), c.line)
    p.poly([(-8.0, -5.0), (8.0, -5.0), (6.0, -8.0), (-6.0, -8.0)], c.base, c.line, 0.5)
    for a in range(0, 360, 45):
        r = math.radians(a)
        p.line(0, 1.5, 4.2 * math.cos(r), 1.5 + 4.2 * math.sin(r), c.light, 1.4)
    p.ellipse(0, 1.5, 3.0, 3.0, c.light, c.line, 0.4)
    p.ellipse(0, 1.5, 1.2, 1.2, (60, 60, 60), c.line, 0.3)


def shop_powerplant(p, c, part):
    if part == 0:
        p.rect(-8.0, -4.0, 8.0, 8.0, (136, 136, 140), c.line)
        p.rect(-8.0, -6.0, 8.0, -4.0, c.base, c.line, 0.4)
        p.poly([(1.0, -2.5), (-3.0, 3.0), (0, 3.0), (-1.0, 7.0), (3.0, 1.5), (0, 1.5)], (255, 220, 40), c.line, 0.4)
    else:
        p.ellipse(0, 1.0, 8.0, 8.0, (190, 190, 184), c.line)
        p.ellipse(0, 1.0, 5.2, 5.2, (90, 90, 96), c.line, 0.4)
        p.ring(0, 1.0, 6.6, c.base, 0.8)
        p.ellipse(1.5, -3.0, 3.0, 2.2, (235, 235, 235), None)


def shop_bunker(p, c, part):
    p.ellipse(0, 0, 9.0, 8.0, (120, 122, 110), c.line)
    p.ellipse(0, 0, 6.0, 5.2, (150, 152, 138), c.line, 0.4)
    for a in (-90, 30, 150):
        r = math.radians(a)
        p.line(6.2 * math.cos(r), 5.4 * math.sin(r), 8.6 * math.cos(r), 7.6 * math.sin(r), (20, 20, 20), 1.4)
    p.ellipse(0, 0, 2.4, 2.4, c.base, c.line, 0.4)


SHOP_DRAW = {"factory": (shop_factory, 2), "shipyard": (shop_shipyard, 2), "airfield": (shop_airfield, 2),
             "workshop": (shop_workshop, 1), "powerplant": (shop_powerplant, 2), "bunker": (shop_bunker, 1)}


def shop_sheet(name):
    fn, rows = SHOP_DRAW[name]
    if name == "airfield":
        rows = 3
    sheet = Image.new("RGBA", (CELL * 5, CELL * rows), (0, 0, 0, 0))
    for owner, rgb in enumerate(PLAYER_RGB + [NEUTRAL_RGB]):
        for part in range(rows):
            big = Image.new("RGBA", (CELL * SS, CELL * SS), (0, 0, 0, 0))
            fn(Pen(ImageDraw.Draw(big)), Palette(rgb), min(part, 1))
            sheet.alpha_composite(big.resize((CELL, CELL), Image.LANCZOS), (owner * CELL, part * CELL))
    return harden(sheet)


def main():
    out_units = os.path.join(DATA, "textures", "units")
    out_shops = os.path.join(DATA, "textures", "shops")
    os.makedirs(out_units, exist_ok=True)
    os.makedirs(out_shops, exist_ok=True)
    for name in DRAW:
        write_tga(os.path.join(out_units, name + ".tga"), unit_sheet(name))
        if name in CLIMBERS or name in DIVERS:
            write_tga(os.path.join(out_units, name + "-layer.tga"), unit_sheet(name, layer=True))
    for name in SHOP_DRAW:
        write_tga(os.path.join(out_shops, name + ".tga"), shop_sheet(name))


if __name__ == "__main__":
    main()
