#!/usr/bin/python3
"""A contact sheet of the unit and shop sheets, read back from the TGA files, for looking at.

Each sheet is shown twice its size on a grass-coloured ground (magenta is transparent), and beside
it one cell at its real size on plains and on water, as the map shows it.

Run:  /usr/bin/python3 tools/content/contact_sheet.py OUT.png
"""
import os
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tga import read_tga  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data")
GRASS = (92, 128, 60)
WATER = (50, 90, 150)


def keyed(path):
    """The picture with magenta made transparent."""
    img = read_tga(path).convert("RGBA")
    px = img.load()
    for y in range(img.size[1]):
        for x in range(img.size[0]):
            r, g, b, a = px[x, y]
            if (r, g, b) == (255, 0, 255):
                px[x, y] = (0, 0, 0, 0)
    return img


def on(ground, img):
    bg = Image.new("RGBA", img.size, ground + (255,))
    bg.alpha_composite(img)
    return bg


def main(out):
    units_dir = os.path.join(DATA, "textures", "units")
    shops_dir = os.path.join(DATA, "textures", "shops")
    units = sorted(f for f in os.listdir(units_dir) if f.endswith(".tga"))
    shops = sorted(f for f in os.listdir(shops_dir) if f.endswith(".tga"))
    tiles = [(f[:-4], keyed(os.path.join(units_dir, f))) for f in units]
    tiles += [("shop " + f[:-4], keyed(os.path.join(shops_dir, f))) for f in shops]
    col_w, per_row = 144 * 2 + 80, 4
    row_h = 120 * 2 + 18
    rows = (len(tiles) + per_row - 1) // per_row
    sheet = Image.new("RGBA", (col_w * per_row, row_h * rows), (30, 30, 30, 255))
    d = ImageDraw.Draw(sheet)
    for i, (name, img) in enumerate(tiles):
        x, y = (i % per_row) * col_w, (i // per_row) * row_h
        d.text((x + 4, y + 2), name, fill=(255, 255, 255, 255))
        big = on(GRASS, img).resize((img.size[0] * 2, img.size[1] * 2), Image.NEAREST)
        sheet.alpha_composite(big, (x + 4, y + 16))
        cell = img.crop((0, 0, 24, 24))
        sheet.alpha_composite(on(GRASS, cell), (x + img.size[0] * 2 + 12, y + 20))
        sheet.alpha_composite(on(WATER, cell), (x + img.size[0] * 2 + 40, y + 20))
        sheet.alpha_composite(on(GRASS, img.crop((24, 0, 48, 24))), (x + img.size[0] * 2 + 12, y + 48))
    sheet.convert("RGB").save(out)


if __name__ == "__main__":
    main(sys.argv[1])
