#!/usr/bin/python3
"""Makes the game's four bitmap fonts and the character list they share.

Run from anywhere:   /usr/bin/python3 tools/content/make_fonts.py
It writes data/textures/{mainfont,mainfont-gray,smallfont,smallfont-gray}.tga and data/scripts/syms.txt.
Needs python3-pil and fonts-dejavu-core (Debian); the game itself reads only the written files.

Layout of a font sheet: bands of h + 1 rows. A band holds h rows of glyph pictures side by side from the
left edge, each followed by one column of pure green; its last row is pure green (the separator row, whose
leftmost pixel tells the game the band height). Everything else is magenta, the transparent colour.
Glyphs have sharp edges against the transparent colour and a one-pixel dark shadow, so that they read on
light and dark ground alike. A glyph picture is as wide as the character's ink plus the shadow column, which
spaces the letters.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from glyphs import SYMBOLS  # noqa: E402
from tga import MAGENTA, write_tga  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
GREEN = (0, 255, 0)
SHEET_WIDTH = 256


# name: (font file, pixel size, glyph colour, shadow row). Glyphs are FreeType's hinted monochrome
# pictures: sharp against the transparent magenta. The main fonts' bands have a row below the lowest ink
# for the shadow; the small fonts' bands stop at the ink, to keep their lines 9 pixels high.
FONTS = {
    "mainfont": ("DejaVuSans.ttf", 10, (255, 255, 255), True),
    "mainfont-gray": ("DejaVuSans.ttf", 10, (150, 150, 150), True),
    "smallfont": ("DejaVuSans.ttf", 7, (255, 255, 255), False),
    "smallfont-gray": ("DejaVuSans.ttf", 7, (150, 150, 150), False),
}
SHADOW = (24, 24, 24)


def glyph_coverage(font, ch, top, height):
    """The character's ink (0 or 255), cut to its columns, with one column after it for the shadow,
    which is also the space between two letters."""
    canvas = Image.new("L", (4 * font.size + 8, height), 0)
    draw = ImageDraw.Draw(canvas)
    draw.fontmode = "1"
    draw.text((font.size, -top), ch, font=font, fill=255)
    box = canvas.getbbox()
    left, right = (box[0], box[2]) if box else (font.size, font.size + 1)
    img = Image.new("L", (right - left + 1, height), 0)
    img.paste(canvas.crop((left, 0, right, height)), (0, 0))
    return img


def glyph_picture(coverage, colour):
    """Ink in `colour`, its shadow one pixel down and right, magenta elsewhere."""
    w, h = coverage.size
    cov = coverage.load()
    pic = Image.new("RGB", (w, h), MAGENTA)
    px = pic.load()
    for y in range(h):
        for x in range(w):
            if cov[x, y]:
                px[x, y] = colour
            elif x > 0 and y > 0 and cov[x - 1, y - 1]:
                px[x, y] = SHADOW
    return pic


def render_font(file, size, colour, shadow_row):
    font = ImageFont.truetype(os.path.join(FONT_DIR, file), size)
    # The band spans the ink of every character, accented capitals and descenders included.
    top = min(font.getbbox(ch)[1] for ch in SYMBOLS)
    bottom = max(font.getbbox(ch)[3] for ch in SYMBOLS)
    h = bottom - top + (1 if shadow_row else 0)
    pictures = [glyph_picture(glyph_coverage(font, ch, top, h), colour) for ch in SYMBOLS]
    # Lay the pictures out in bands, each followed by its green column.
    bands, row, x = [], [], 0
    for pic in pictures:
        if x + pic.width + 1 > SHEET_WIDTH:
            bands.append(row)
            row, x = [], 0
        row.append(pic)
        x += pic.width + 1
    bands.append(row)
    sheet = Image.new("RGB", (SHEET_WIDTH, len(bands) * (h + 1)), MAGENTA)
    draw = ImageDraw.Draw(sheet)
    for b, row in enumerate(bands):
        y, x = b * (h + 1), 0
        for pic in row:
            sheet.paste(pic, (x, y))
            x += pic.width
            draw.line([(x, y), (x, y + h - 1)], fill=GREEN)
            x += 1
        draw.line([(0, y + h), (SHEET_WIDTH - 1, y + h)], fill=GREEN)
    # The scan reads green as separators: glyph pictures must never contain it.
    assert all(p != GREEN for pic in pictures for p in pic.getdata())
    return sheet, h


def write_symbols(path):
    text = "".join(ch + ("\r\n" if i % 32 == 31 else "") for i, ch in enumerate(SYMBOLS))
    with open(path, "wb") as f:
        f.write("\ufeff".encode("utf-16-le") + text.encode("utf-16-le"))


def main():
    assert all(ord(ch) < 1280 for ch in SYMBOLS)
    os.makedirs(os.path.join(ROOT, "data", "textures"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "data", "scripts"), exist_ok=True)
    for name, (file, size, colour, shadow_row) in FONTS.items():
        sheet, h = render_font(file, size, colour, shadow_row)
        write_tga(os.path.join(ROOT, "data", "textures", name + ".tga"), sheet)
        print(f"{name}: {sheet.width} x {sheet.height}, line height {h}")
    write_symbols(os.path.join(ROOT, "data", "scripts", "syms.txt"))
    print(f"syms.txt: {len(SYMBOLS)} characters")


if __name__ == "__main__":
    main()
