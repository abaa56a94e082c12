#!/usr/bin/python3
"""Makes the textures of the menu bar and its popup items.

Run from anywhere:   /usr/bin/python3 tools/content/make_menus.py
It writes, under data/textures/interface/:
  menubar.tga   240 x 48: the bar's button states stacked, normal above, pressed below. The game draws the
                upper half opaque as the strip behind the bar buttons, so it holds no transparent pixel,
                and cuts buttons from the whole picture: a 16-pixel cap at each side and the middle
                between them, so the caps carry the bevel of a button's ends.
  menuitem.tga  240 x 40: a popup item, normal above and pressed (the focused item) below.
Every picture is drawn from the palette below, the bronze of the interface, so that it can be made again.
"""
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tga import MAGENTA, write_tga  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "data", "textures", "interface")

# The interface palette: dark outline, bronze body from shadow to light, the amber highlight of focus.
OUTLINE = (28, 20, 8)
SHADOW = (64, 45, 14)
BODY = (109, 77, 22)
BODY_LIGHT = (150, 112, 46)
EDGE_LIGHT = (214, 184, 122)
AMBER = (190, 118, 16)
AMBER_LIGHT = (236, 170, 52)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def bevel_box(draw, box, top, bottom, light, dark):
    """A box filled with a vertical blend from `top` to `bottom`, lit on its top and left edges."""
    x0, y0, x1, y1 = box
    for y in range(y0, y1 + 1):
        draw.line([(x0, y), (x1, y)], fill=mix(top, bottom, (y - y0) / max(1, y1 - y0)))
    draw.line([(x0, y0), (x1, y0)], fill=light)
    draw.line([(x0, y0), (x0, y1)], fill=light)
    draw.line([(x0, y1), (x1, y1)], fill=dark)
    draw.line([(x1, y0), (x1, y1)], fill=dark)


def menubar():
    w, h = 240, 24
    img = Image.new("RGB", (w, 2 * h))
    d = ImageDraw.Draw(img)
    # Normal: raised bronze, outlined so neighbouring buttons stay apart.
    d.rectangle([0, 0, w - 1, h - 1], fill=OUTLINE)
    bevel_box(d, (1, 1, w - 2, h - 2), BODY_LIGHT, SHADOW, EDGE_LIGHT, OUTLINE)
    d.line([(2, 2), (w - 3, 2)], fill=mix(BODY_LIGHT, EDGE_LIGHT, 0.4))
    # Pressed: sunk, the light along the bottom and the right, the body in amber.
    d.rectangle([0, h, w - 1, 2 * h - 1], fill=OUTLINE)
    bevel_box(d, (1, h + 1, w - 2, 2 * h - 2), AMBER, mix(AMBER, SHADOW, 0.5), OUTLINE, EDGE_LIGHT)
    return img


def menuitem():
    w, h = 240, 20
    img = Image.new("RGB", (w, 2 * h))
    d = ImageDraw.Draw(img)
    # Normal: a flat dark panel with a fine rule under it, so items read as rows.
    for y in range(h):
        d.line([(0, y), (w - 1, y)], fill=mix(BODY, SHADOW, 0.35 + 0.4 * y / (h - 1)))
    d.line([(0, h - 1), (w - 1, h - 1)], fill=OUTLINE)
    # Pressed, and the smartphone's focused item: an amber band.
    for y in range(h):
        d.line([(0, h + y), (w - 1, h + y)], fill=mix(AMBER_LIGHT, AMBER, y / (h - 1)))
    d.line([(0, 2 * h - 1), (w - 1, 2 * h - 1)], fill=OUTLINE)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, image in (
        ("menubar", menubar()),
        ("menuitem", menuitem()),
    ):
        write_tga(os.path.join(OUT, name + ".tga"), image)
        print(f"{name}.tga {image.size[0]}x{image.size[1]}")


if __name__ == "__main__":
    main()
