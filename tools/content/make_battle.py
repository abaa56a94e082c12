#!/usr/bin/python3
"""Draws the battle window's pictures and the unit guide's pictures.

Run from anywhere, as often as you like (the output is the same each time):

    /usr/bin/python3 tools/content/make_battle.py

It writes, under data/textures/:
- attackfire.tga, defendfire.tga: six 24 x 24 frames in a row of a muzzle flash, drawn over a soldier
  12 pixels below it (attackfire, the upper side firing down at the lower one) or 12 pixels above it
  (defendfire, the lower side firing up). The flash flares in the first frames and dies away.
- interface/fastcombat.tga: the quick battle panel, 240 wide: two 24 x 24 wells for the units on their
  ground at x 4 and 212, y 22; two 16 x 16 wells for the rank icons at x 8 and 216, y 4; the trooper
  strips at y 9 (boxes 7 x 6 every 8 pixels from x 28 rightwards and from x 205 leftwards); the
  names on the bands at y 28.
- units/<name>-img.tga for every unit type of the roster: the unit guide's picture, the unit's
  sprite enlarged three times on the ground, sea, sky or space it moves in. The guide draws it opaque.
Colours come from palette.py; magenta is transparent.
"""
import math
import os
import random
import re
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from palette import (  # noqa: E402
    BRASS_BOTTOM, BRASS_DARK, BRASS_LIGHT, OUTLINE, PANEL, PANEL_DARK, PANEL_LIGHT, STEEL_DARK, TITLE_BOTTOM,
    TITLE_TOP, mix)
from tga import MAGENTA, read_tga, write_tga  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data")
TEXTURES = os.path.join(DATA, "textures")
CELL = 24
FRAMES = 6
GUIDE_SIZE = 88
GUIDE_SCALE = 3


def flash_frame(frame, downwards):
    """One frame of a muzzle flash: a hot core and a cone of sparks along the line of fire."""
    img = Image.new("RGBA", (CELL, CELL), MAGENTA + (0,))
    px = img.load()
    rng = random.Random(500 + frame * 2 + (1 if downwards else 0))
    # The flash grows over three frames and fades over the last three.
    strength = [0.55, 1.0, 0.9, 0.65, 0.4, 0.2][frame]
    length = 4 + 16 * strength
    width = 2.5 + 6 * strength
    cx, cy = 12.0, 3.0 if downwards else 21.0
    direction = 1 if downwards else -1
    for y in range(CELL):
        for x in range(CELL):
            along = (y + 0.5 - cy) * direction
            if along < -1 or along > length:
                continue
            half = width * (1 - along / (length + 1)) + 0.5
            off = abs(x + 0.5 - cx)
            if off > half:
                continue
            heat = (1 - along / (length + 1)) * (1 - off / (half + 0.5))
            heat *= 0.6 + 0.4 * strength
            if heat < 0.12:
                continue
            if rng.random() < 0.15 * (1 - strength):
                continue  # the fading flash breaks up
            if heat > 0.55:
                colour = mix((255, 236, 160), (255, 255, 240), (heat - 0.55) / 0.45)
            elif heat > 0.3:
                colour = mix((242, 150, 40), (255, 236, 160), (heat - 0.3) / 0.25)
            else:
                colour = mix((150, 60, 20), (242, 150, 40), heat / 0.3)
            px[x, y] = colour + (255,)
    # Sparks beyond the cone.
    for _ in range(int(6 * strength) + 1):
        sx = int(cx + rng.uniform(-width, width))
        sy = int(cy + direction * rng.uniform(length * 0.6, length + 3))
        if 0 <= sx < CELL and 0 <= sy < CELL:
            px[sx, sy] = (255, 220, 120, 255)
    return img


def fire_sheet(downwards):
    sheet = Image.new("RGBA", (CELL * FRAMES, CELL), MAGENTA + (0,))
    for f in range(FRAMES):
        sheet.paste(flash_frame(f, downwards), (f * CELL, 0))
    return sheet


def well(px, x0, y0, w, h):
    """A sunken frame for a picture: dark edges top and left, light edges bottom and right."""
    for y in range(y0 - 1, y0 + h + 1):
        for x in range(x0 - 1, x0 + w + 1):
            if y == y0 - 1 or x == x0 - 1:
                px[x, y] = PANEL_DARK
            elif y == y0 + h or x == x0 + w:
                px[x, y] = PANEL_LIGHT
            else:
                px[x, y] = OUTLINE


def fast_panel():
    width, height = 240, 52
    img = Image.new("RGB", (width, height), PANEL)
    px = img.load()
    for y in range(height):
        for x in range(width):
            ring = min(x, y, width - 1 - x, height - 1 - y)
            if ring == 0:
                px[x, y] = OUTLINE
            elif ring == 1:
                px[x, y] = PANEL_LIGHT if (x == 1 or y == 1) else PANEL_DARK
            elif y < 22:
                px[x, y] = mix(TITLE_TOP, TITLE_BOTTOM, (y - 2) / 20)
            elif y == 22:
                px[x, y] = BRASS_BOTTOM
            else:
                px[x, y] = mix(PANEL, PANEL_DARK, (y - 23) / 28)
    # The wells of the units on their ground and of the rank icons.
    well(px, 4, 22, 24, 24)
    well(px, 212, 22, 24, 24)
    well(px, 8, 4, 16, 16)
    well(px, 216, 4, 16, 16)
    # The trooper strips: a dark groove under the boxes, ten boxes long on each side.
    for y in range(8, 16):
        for x in range(27, 108):
            px[x, y] = STEEL_DARK if y in (8, 15) else PANEL_DARK
        for x in range(133, 214):
            px[x, y] = STEEL_DARK if y in (8, 15) else PANEL_DARK
    # Crossed blades in the middle: the two sides meet.
    cx, cy = 120, 34
    for t in range(-9, 10):
        for dx, dy in ((t, t), (t, -t)):
            for w in (0, 1):
                x, y = cx + dx + w, cy + dy
                if 24 <= y < height - 2:
                    px[x, y] = BRASS_LIGHT if abs(t) < 7 else BRASS_DARK
    for x in range(cx - 3, cx + 5):
        for y in range(cy - 3, cy + 4):
            if abs(x - cx - 0.5) + abs(y - cy) < 4:
                px[x, y] = BRASS_BOTTOM
    return img


# ---- the unit guide's pictures ----

def unit_domain(script):
    where = re.search(r'where_move="([^"]*)"', script)
    words = where.group(1) if where else ""
    if "space" in words:
        return "space"
    if "air" in words:
        return "air"
    if "water" in words:
        return "sea"
    return "ground"


def backdrop(domain, seed):
    rng = random.Random(seed)
    img = Image.new("RGB", (GUIDE_SIZE, GUIDE_SIZE))
    px = img.load()
    horizon = 58
    for y in range(GUIDE_SIZE):
        for x in range(GUIDE_SIZE):
            if domain == "space":
                colour = mix((6, 8, 22), (18, 24, 58), y / GUIDE_SIZE)
            elif domain == "air":
                colour = mix((92, 142, 196), (186, 214, 236), y / GUIDE_SIZE)
            elif y < horizon:
                colour = mix((120, 164, 204), (196, 220, 236), y / horizon)
            elif domain == "sea":
                colour = mix((44, 102, 156), (24, 64, 112), (y - horizon) / (GUIDE_SIZE - horizon))
                if (x + 3 * y) % 11 == 0 and rng.random() < 0.5:
                    colour = mix(colour, (200, 226, 236), 0.5)
            else:
                colour = mix((104, 150, 66), (70, 112, 46), (y - horizon) / (GUIDE_SIZE - horizon))
                if rng.random() < 0.08:
                    colour = mix(colour, (50, 84, 34), 0.6)
            px[x, y] = colour
    if domain == "space":
        for _ in range(40):
            x, y = rng.randrange(GUIDE_SIZE), rng.randrange(GUIDE_SIZE)
            px[x, y] = mix((180, 190, 220), (255, 255, 255), rng.random())
        for y in range(GUIDE_SIZE):  # the rim of the earth below
            for x in range(GUIDE_SIZE):
                d = math.hypot(x - 44, y - 200)
                if d < 128:
                    px[x, y] = mix((40, 90, 160), (70, 130, 90), max(0.0, min(1.0, (128 - d) / 30)))
                elif d < 131:
                    px[x, y] = (120, 170, 230)
    elif domain == "air":
        for cx, cy, r in ((20, 66, 12), (34, 70, 10), (66, 24, 9), (76, 28, 7)):
            for y in range(cy - r, cy + r):
                for x in range(cx - 2 * r, cx + 2 * r):
                    if 0 <= x < GUIDE_SIZE and 0 <= y < GUIDE_SIZE and ((x - cx) / 2.0) ** 2 + (y - cy) ** 2 < r * r:
                        px[x, y] = mix(px[x, y], (244, 248, 252), 0.7)
    # A thin frame.
    for i in range(GUIDE_SIZE):
        for x, y in ((i, 0), (i, GUIDE_SIZE - 1), (0, i), (GUIDE_SIZE - 1, i)):
            px[x, y] = OUTLINE
    return img


def guide_picture(name, script):
    sprite_sheet = read_tga(os.path.join(TEXTURES, "units", name + ".tga"))
    facing = 1  # towards the upper right: the unit faces into the page
    sprite = sprite_sheet.crop((facing * CELL, 0, facing * CELL + CELL, CELL))
    big = sprite.resize((CELL * GUIDE_SCALE, CELL * GUIDE_SCALE), Image.NEAREST)
    img = backdrop(unit_domain(script), sum(map(ord, name)))
    px = img.load()
    bp = big.load()
    size = CELL * GUIDE_SCALE
    x0 = (GUIDE_SIZE - size) // 2
    y0 = (GUIDE_SIZE - size) // 2 + (6 if unit_domain(script) in ("ground", "sea") else 0)
    # A soft shadow under ground and sea units, then the sprite itself.
    if unit_domain(script) in ("ground", "sea"):
        for y in range(size):
            for x in range(size):
                if bp[x, y] != MAGENTA:
                    sx, sy = x0 + x + 3, y0 + y + 3
                    if 0 < sx < GUIDE_SIZE - 1 and 0 < sy < GUIDE_SIZE - 1:
                        px[sx, sy] = mix(px[sx, sy], (0, 0, 0), 0.35)
    for y in range(size):
        for x in range(size):
            if bp[x, y] != MAGENTA:
                tx, ty = x0 + x, y0 + y
                if 0 < tx < GUIDE_SIZE - 1 and 0 < ty < GUIDE_SIZE - 1:
                    px[tx, ty] = bp[x, y]
    return img


def main():
    write_tga(os.path.join(TEXTURES, "attackfire.tga"), fire_sheet(True))
    write_tga(os.path.join(TEXTURES, "defendfire.tga"), fire_sheet(False))
    print("attackfire.tga, defendfire.tga: 144 x 24")
    panel = fast_panel()
    write_tga(os.path.join(TEXTURES, "interface", "fastcombat.tga"), panel)
    print(f"interface/fastcombat.tga: {panel.size[0]} x {panel.size[1]}")
    units = os.path.join(DATA, "scripts", "units")
    names = sorted(n[:-4] for n in os.listdir(units) if n.endswith(".xml"))
    for name in names:
        with open(os.path.join(units, name + ".xml"), encoding="latin-1") as f:
            script = f.read()
        write_tga(os.path.join(TEXTURES, "units", name + "-img.tga"), guide_picture(name, script))
    print(f"units/*-img.tga: {len(names)} guide pictures of {GUIDE_SIZE} x {GUIDE_SIZE}")


if __name__ == "__main__":
    main()
