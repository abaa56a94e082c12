#!/usr/bin/python3
"""Makes the textures of the menu bar and its popup items.

Run from anywhere, as often as you like (the output is the same each time):

    /usr/bin/python3 tools/content/make_menus.py

It writes data/textures/interface/menubar.tga and menuitem.tga, in the colours of palette.py: steel at
rest, brass when pressed or focused, like the buttons of tools/content/make_interface.py, whose plates
they use.

How the game uses them:
- menubar, 240 x 48: two button states stacked, 24 rows each. The upper half, drawn opaque and 240 pixels
  wide, is the strip behind the bar's buttons, so it has no transparent pixel; the buttons are cut from the
  whole texture (16-pixel caps and the middle between them) and drawn side by side on the strip.
- menuitem, 240 x 40: the popup items, 20 rows each, normal above and pressed below; the smartphone draws
  its focused item pressed. Items stand edge to edge in a column, so they are square and opaque too.
"""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_interface import BRASS, STEEL, plate  # noqa: E402
from palette import OUTLINE, PANEL, PANEL_DARK, PANEL_LIGHT, TITLE_TOP, mix  # noqa: E402
from tga import MAGENTA, write_tga  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data", "textures", "interface")
WIDTH = 240


def squared(img, fill):
    """The plates' cut corners filled, so nothing of the picture is transparent."""
    px = img.load()
    for y in range(img.size[1]):
        for x in range(img.size[0]):
            if px[x, y] == MAGENTA:
                px[x, y] = fill
    return img


def menubar():
    height = 24
    img = Image.new("RGB", (WIDTH, 2 * height), MAGENTA)
    plate(img, 0, WIDTH, height, STEEL)
    plate(img, height, WIDTH, height, BRASS)
    return squared(img, OUTLINE)


def menuitem():
    height = 20
    img = Image.new("RGB", (WIDTH, 2 * height), MAGENTA)
    px = img.load()
    # At rest: the panel's navy, a little lighter at the top, with a dark rule under each item.
    for y in range(height):
        colour = PANEL_DARK if y == height - 1 else mix(mix(PANEL, PANEL_LIGHT, 0.12), TITLE_TOP, y / (height - 2))
        for x in range(WIDTH):
            px[x, y] = colour
    plate(img, height, WIDTH, height, BRASS)
    return squared(img, PANEL_DARK)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, img in (("menubar", menubar()), ("menuitem", menuitem())):
        write_tga(os.path.join(OUT, name + ".tga"), img)
        print(f"interface/{name}.tga: {img.size[0]} x {img.size[1]}")


if __name__ == "__main__":
    main()
