#!/usr/bin/python3
"""Draws the interface textures of the buttons, selectors, list arrows and dialog frames.

Run from anywhere, as often as you like (the output is the same each time):

    /usr/bin/python3 tools/content/make_interface.py

It writes data/textures/interface/*.tga. Colours come from palette.py; magenta is transparent.

How the game uses them:
- button, select, button-uparrow, button-downarrow: two states stacked, the normal one in the top half,
  the pressed (also: focused) one in the bottom half. A button is drawn as its 16-pixel left cap, the
  middle section repeated to the button's width, and its 16-pixel right cap, so the middle section is
  the same in every column. A button takes the texture's width and half its height unless its script
  says otherwise. Message boxes put buttons half the texture high below one line of text, which allows
  at most 18 rows per state with the 13-pixel main font.
- window: the dialog frame, cut into 16 x 24 corners, edges and a centre that are copied unscaled from
  the texture's corners, so it is as large as the largest dialog (the full 240 x 320 screen). The top
  band holds the title.
"""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from palette import (  # noqa: E402
    BRASS_BOTTOM, BRASS_DARK, BRASS_LIGHT, BRASS_OUTLINE, BRASS_TOP, MARK, MARK_SHADOW, OUTLINE, PANEL,
    PANEL_DARK, PANEL_LIGHT, STEEL_BOTTOM, STEEL_DARK, STEEL_LIGHT, STEEL_OUTLINE, STEEL_TOP, TITLE_BOTTOM,
    TITLE_TOP, mix)
from tga import MAGENTA, write_tga  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data", "textures", "interface")

BUTTON_WIDTH = 128
STATE_HEIGHT = 18

STEEL = (STEEL_OUTLINE, STEEL_LIGHT, STEEL_TOP, STEEL_BOTTOM, STEEL_DARK)
BRASS = (BRASS_OUTLINE, BRASS_DARK, BRASS_TOP, BRASS_BOTTOM, BRASS_LIGHT)


def plate(img, top, width, height, colours):
    """A rounded plate with a one-pixel outline: first inner row `light`, a vertical gradient, last inner
    row `dark`. The pressed colours put the shadow on top, so the plate looks pushed in."""
    outline, first_row, grad_top, grad_bottom, last_row = colours
    px = img.load()
    for y in range(height):
        for x in range(width):
            # Two transparent pixels cut each corner.
            corner_x = min(x, width - 1 - x)
            corner_y = min(y, height - 1 - y)
            if corner_x + corner_y < 2:
                px[x, top + y] = MAGENTA
                continue
            if corner_x == 0 or corner_y == 0 or corner_x + corner_y == 2:
                colour = outline
            elif y == 1:
                colour = first_row
            elif y == height - 2:
                colour = last_row
            else:
                colour = mix(grad_top, grad_bottom, (y - 2) / max(1, height - 5))
            px[x, top + y] = colour


def button_texture(width, height):
    img = Image.new("RGB", (width, 2 * height), MAGENTA)
    plate(img, 0, width, height, STEEL)
    plate(img, height, width, height, BRASS)
    return img


def arrow(img, top, width, height, up):
    """A light triangle, five rows high, with a shadow one pixel down and right."""
    px = img.load()
    cx = width // 2
    rows = 5
    first = top + (height - rows) // 2
    for dy, colour in ((1, MARK_SHADOW), (0, MARK)):
        for i in range(rows):
            half = i if up else rows - 1 - i
            y = first + i + dy
            for x in range(cx - half - 1, cx + half + 1):
                px[x + dy, y] = colour


def arrow_texture(up):
    img = button_texture(32, 16)
    arrow(img, 0, 32, 16, up)
    arrow(img, 16, 32, 16, up)
    return img


def side_arrow(img, x0, top, height, left):
    """A small light triangle pointing left or right, four columns wide, with a shadow below it."""
    px = img.load()
    mid = top + height // 2
    for dy, colour in ((1, MARK_SHADOW), (0, MARK)):
        for i in range(4):
            half = i if left else 3 - i
            for y in range(mid - half - 1 + dy, mid + half + dy):
                px[x0 + i, y] = colour


def select_texture(width, height):
    """A button plate holding a dark field for the choice's text, with an arrow in each cap: the
    selector cycles through its choices both ways. The left arrow leaves the cap's first columns to
    the hotkey digit."""
    img = button_texture(width, height)
    px = img.load()
    for top, frame in ((0, STEEL_DARK), (height, BRASS_DARK)):
        for y in range(3, height - 3):
            for x in range(12, width - 12):
                edge = y in (3, height - 4) or x in (12, width - 13)
                px[x, top + y] = frame if edge else mix(PANEL_DARK, PANEL, (y - 4) / max(1, height - 9))
        side_arrow(img, 7, top, height, True)
        side_arrow(img, width - 11, top, height, False)
    return img


def window_texture(width, height):
    """The dialog frame: an outline, a bevel, a title band with a brass rule under it, and the panel.
    Its corners are square, so no pixel is transparent."""
    img = Image.new("RGB", (width, height), PANEL)
    px = img.load()
    for y in range(height):
        for x in range(width):
            inner_x = min(x, width - 1 - x)
            inner_y = min(y, height - 1 - y)
            ring = min(inner_x, inner_y)
            if ring == 0:
                colour = OUTLINE
            elif ring in (1, 2):
                lit = (x == ring or y == ring) and x < width - ring - 1 and y < height - ring - 1
                colour = PANEL_LIGHT if lit and ring == 1 else mix(PANEL_LIGHT, PANEL, 0.5) if lit else PANEL_DARK
            elif y <= 16:
                colour = mix(TITLE_TOP, TITLE_BOTTOM, (y - 3) / 13)
            elif y == 17:
                colour = BRASS_BOTTOM
            elif y == 18:
                colour = PANEL_DARK
            else:
                colour = PANEL
            px[x, y] = colour
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    textures = {
        "button": button_texture(BUTTON_WIDTH, STATE_HEIGHT),
        "button-uparrow": arrow_texture(True),
        "button-downarrow": arrow_texture(False),
        "select": select_texture(BUTTON_WIDTH, STATE_HEIGHT),
        "window": window_texture(240, 320),
    }
    for name, img in textures.items():
        write_tga(os.path.join(OUT, name + ".tga"), img)
        print(f"interface/{name}.tga: {img.size[0]} x {img.size[1]}")


if __name__ == "__main__":
    main()
