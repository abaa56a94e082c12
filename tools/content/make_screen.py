#!/usr/bin/python3
"""Draws the pictures of the game screen: the map marks, the status pictures and its panels.

Run from anywhere, as often as you like (the output is the same each time):

    /usr/bin/python3 tools/content/make_screen.py

It writes, below data/textures/ (magenta is transparent):
- cursor: 24 x 24 cells; cell 0 the map cursor, cell 1 the selection mark, drawn under the cursor on the
  cursor's cell while a unit is selected (a ring inside the cursor's rim).
- masks: cell 0 out of the selected unit's reach, 1 explored but not seen now, 2 never explored. The
  renderer copies through a mask without blending, so the shades are dithers: every other pixel, one in
  four, and all but one in four dark.
- traces: the nine track marks in row 0. Mark n joins two sides of the hex through its middle:
  0 N-S, 1 S-NE, 2 SW-NE, 3 NW-SE, 4 NW-S, 5 SE-N, 6 SW-N, 7 SW-SE, 8 NW-NE (the game's track table).
- explosion: six frames in row 0.
- health_bar: 22 x 8; rows 0-3 the bar's ground, rows 4-7 its fill, of which the game shows as much as
  troopers x 20 / max troopers + 1 pixels (21 when full), drawn through the mask over the ground.
- rank: 9 x 9 cells; ranks 1 to 12 in row 0, the low-fuel mark at (0, 9).
- icons: 16 x 16 icons, 16 a row: 0-11 ranks 1 to 12, 24-27 the owner colours of players 0 to 3,
  32/48 carries units yes/no, 33/49 captures buildings yes/no.
- backscreen: the picture behind the menus while no map is loaded, 240 x 320.
- interface/cellinfo: the 72 x 72 cell information panel.
- interface/infopanel: the information panel's frame, 240 x 88, cut like the dialog frame.
- interface/weaponmarks: the weapon-mark strip, 60 wide: a row of 9 pixels for the ground of five
  slots, then one row per mark, each only in its own slot (underwater, water, ground, air, high air),
  so that the marks of a weapon lie over the ground side by side.
- interface/action-*: the pop-up action buttons, 24 x 24, the normal state over the pressed one.
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from draw_terrain import CELL, MASK, MIDPOINTS, RIM  # noqa: E402
from palette import (  # noqa: E402
    BRASS_BOTTOM, BRASS_DARK, BRASS_LIGHT, BRASS_OUTLINE, BRASS_TOP, MARK, MARK_SHADOW, OUTLINE, PANEL, PANEL_DARK,
    PANEL_LIGHT, STEEL_BOTTOM, STEEL_DARK, STEEL_LIGHT, STEEL_OUTLINE, STEEL_TOP, TITLE_BOTTOM, TITLE_TOP, mix)
from tga import MAGENTA, write_tga  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data", "textures")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
CLEAR = MAGENTA + (0,)

# The players' colours as the game's playerColor gives them (0x00BBGGRR there): blue, green, yellow, red.
PLAYERS = [(0x3B, 0x6E, 0xFF), (0x18, 0xFF, 0x00), (0xF3, 0xEC, 0x22), (0xFF, 0x4B, 0x4B)]
SHADE = (6, 10, 16)
TRACK = (70, 52, 30)
GOLD = (236, 196, 84)
SILVER = (214, 222, 230)


def sheet(width, height):
    return Image.new("RGBA", (width, height), CLEAR)


def put(img, x, y, colour):
    if 0 <= x < img.size[0] and 0 <= y < img.size[1]:
        img.putpixel((x, y), tuple(colour) + (255,))


# ---- Map marks ----

def hex_outline(img, ox, colour, inset):
    """The hex's rim, drawn `inset` pixels inside the cell's edge, two pixels thick."""
    for y in range(CELL):
        for x in range(CELL):
            if not MASK[y][x]:
                continue
            near = any(not (0 <= x + dx < CELL and 0 <= y + dy < CELL and MASK[y + dy][x + dx])
                       for dx in range(-inset - 1, inset + 2) for dy in range(-inset - 1, inset + 2)
                       if abs(dx) + abs(dy) <= inset + 1)
            far = any(not (0 <= x + dx < CELL and 0 <= y + dy < CELL and MASK[y + dy][x + dx])
                      for dx in range(-inset + 1, inset) for dy in range(-inset + 1, inset)
                      if abs(dx) + abs(dy) <= inset - 1) if inset > 0 else False
            if near and not far:
                put(img, ox + x, y, colour)


def cursor_sheet():
    img = sheet(2 * CELL, CELL)
    # The cursor: a white rim with a dark line inside it, seen on every terrain.
    hex_outline(img, 0, SHADE, 2)
    hex_outline(img, 0, (250, 250, 250), 1)
    # The selection mark: a brass ring inside the cursor's rim, so that both show on one cell.
    hex_outline(img, CELL, BRASS_DARK, 5)
    hex_outline(img, CELL, GOLD, 4)
    return img


def mask_cells():
    img = sheet(3 * CELL, CELL)
    for cell, keep in enumerate((lambda x, y: (x + y) % 2 == 0,            # out of reach: half
                                 lambda x, y: x % 2 == 0 and y % 2 == 0,   # fogged: a quarter
                                 lambda x, y: not (x % 2 == 1 and y % 2 == 1))):  # unexplored: three quarters
        for y in range(CELL):
            for x in range(CELL):
                if MASK[y][x] and keep(x, y):
                    put(img, cell * CELL + x, y, SHADE)
    return img


TRACK_SIDES = [(0, 3), (3, 1), (4, 1), (5, 2), (5, 3), (2, 0), (4, 0), (4, 2), (5, 1)]


def traces_sheet():
    img = sheet(9 * CELL, CELL)
    centre = (12.0, 12.0)
    for mark, sides in enumerate(TRACK_SIDES):
        for side in sides:
            mx, my = MIDPOINTS[side]
            dx, dy = mx - centre[0], my - centre[1]
            length = math.hypot(dx, dy)
            nx, ny = -dy / length, dx / length  # the two treads lie either side of the path
            for step in range(0, int(length * 2) + 1):
                t = step / (length * 2)
                if step % 3 == 2:
                    continue  # tread pattern
                for off in (-2.5, 2.5):
                    x = int(centre[0] + dx * t + nx * off)
                    y = int(centre[1] + dy * t + ny * off)
                    if 0 <= x < CELL and 0 <= y < CELL and MASK[y][x]:
                        put(img, mark * CELL + x, y, TRACK)
    return img


def explosion_sheet():
    img = sheet(6 * CELL, CELL)
    for frame in range(6):
        radius = 3 + frame * 1.8
        fade = frame / 5.0
        for y in range(CELL):
            for x in range(CELL):
                d = math.hypot(x + 0.5 - 12, y + 0.5 - 12)
                ragged = radius * (0.85 + 0.15 * math.sin(7 * math.atan2(y - 12, x - 12) + frame))
                if d > ragged:
                    continue
                core = d / max(ragged, 1)
                if frame >= 4 and core < 0.5 - 0.2 * (frame - 4):
                    continue  # the burst opens into smoke
                hot = mix((255, 250, 200), (240, 120, 20), core)
                colour = mix(hot, (70, 60, 56), fade * 0.9 + core * 0.1)
                put(img, frame * CELL + x, y, colour)
    return img


def health_bar():
    img = sheet(22, 8)
    for y in range(4):
        for x in range(22):
            edge = y in (0, 3) or x in (0, 21)
            put(img, x, y, SHADE if edge else (96, 24, 20))
    for y in (5, 6):
        for x in range(1, 22):
            put(img, x, y + 0, mix((120, 230, 90), (40, 150, 40), y - 5))
    return img


def chevrons(draw_px, ox, oy, size, count, colour):
    """`count` chevrons stacked in a size x size box."""
    for n in range(count):
        top = oy + 1 + n * (size // 3)
        for i in range(size // 2):
            for t in (0, 1):
                draw_px(ox + i, top + i // 2 + t, colour)
                draw_px(ox + size - 1 - i, top + i // 2 + t, colour)


def star(draw_px, cx, cy, r, colour):
    points = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    for y in range(int(min(ys)), int(max(ys)) + 1):
        for x in range(int(min(xs)), int(max(xs)) + 1):
            if inside_polygon(x + 0.5, y + 0.5, points):
                draw_px(x, y, colour)


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def rank_picture(draw_px, ox, oy, size, rank):
    """Ranks 1-3 chevrons, 4-6 chevrons under a bar, 7-9 stars in silver, 10-12 stars in gold."""
    if rank <= 3:
        chevrons(draw_px, ox, oy, size, rank, SILVER)
    elif rank <= 6:
        chevrons(draw_px, ox, oy + size // 4, size, rank - 3, SILVER)
        for x in range(size):
            draw_px(ox + x, oy, GOLD)
            draw_px(ox + x, oy + 1, GOLD)
    else:
        count = (rank - 7) % 3 + 1
        colour = SILVER if rank <= 9 else GOLD
        r = size / (2.2 if count == 1 else 3.2)
        for k in range(count):
            cx = ox + size * (k + 0.5) / count
            star(draw_px, cx, oy + size / 2, r, colour)


def rank_sheet():
    img = sheet(12 * 9, 18)

    def px(x, y, colour):
        put(img, x, y, colour)

    for rank in range(1, 13):
        ox = (rank - 1) * 9
        for y in range(9):
            for x in range(9):
                put(img, ox + x, y, SHADE)
        rank_picture(lambda x, y, c: px(x, y, c) if ox <= x < ox + 9 and 0 <= y < 9 else None,
                     ox + 1, 1, 7, rank)
    # Low fuel: a red drop on a dark ground.
    for y in range(9):
        for x in range(9):
            d = math.hypot(x + 0.5 - 4.5, y + 0.5 - 5.5)
            if d < 3.2 or (abs(x + 0.5 - 4.5) < (y - 0.5) * 0.6 and y < 4):
                put(img, x, 9 + y, (250, 60, 40))
            elif d < 4.4 or (abs(x + 0.5 - 4.5) < (y + 0.5) * 0.8 and y < 5):
                put(img, x, 9 + y, SHADE)
    return img


def icon_sheet():
    img = sheet(16 * 16, 4 * 16)

    def px(x, y, colour):
        put(img, x, y, colour)

    def ground(icon):
        ox, oy = (icon % 16) * 16, (icon // 16) * 16
        for y in range(1, 15):
            for x in range(1, 15):
                edge = x in (1, 14) or y in (1, 14)
                put(img, ox + x, oy + y, OUTLINE if edge else PANEL_DARK)
        return ox, oy

    for rank in range(1, 13):
        ox, oy = ground(rank - 1)
        rank_picture(px, ox + 3, oy + 3, 10, rank)
    for player, colour in enumerate(PLAYERS):
        ox, oy = (24 + player) % 16 * 16, (24 + player) // 16 * 16
        for y in range(2, 14):
            for x in range(2, 14):
                edge = x in (2, 13) or y in (2, 13)
                put(img, ox + x, oy + y, OUTLINE if edge else mix(colour, (255, 255, 255), 0.25 * (y < 5)))
    for yes, base in ((True, 32), (False, 48)):
        tint = (120, 200, 110) if yes else (120, 120, 128)
        # 32/48: a carrier with a load on its deck.
        ox, oy = ground(base)
        for y in range(8, 12):
            for x in range(3 + (y - 8), 13 - (y - 8)):
                put(img, ox + x, oy + y, tint)
        if yes:
            for y in range(5, 8):
                for x in range(6, 10):
                    put(img, ox + x, oy + y, GOLD)
        # 33/49: a flag on a pole.
        ox, oy = ground(base + 1)
        for y in range(3, 13):
            put(img, ox + 5, oy + y, SILVER)
        for y in range(3, 8):
            for x in range(6, 12 - abs(y - 5)):
                put(img, ox + x, oy + y, tint)
        if not yes:
            for i in range(3, 13):
                put(img, ox + i, oy + i, (220, 60, 50))
                put(img, ox + i, oy + i + 1, (220, 60, 50))
    return img


# ---- Panels ----

def framed(width, height, title=False):
    """A panel in the dialog frame's colours: outline, lit bevel, and the panel."""
    img = Image.new("RGB", (width, height), PANEL)
    px = img.load()
    for y in range(height):
        for x in range(width):
            ring = min(x, y, width - 1 - x, height - 1 - y)
            if ring == 0:
                px[x, y] = OUTLINE
            elif ring == 1:
                lit = x == 1 or y == 1
                px[x, y] = PANEL_LIGHT if lit and x < width - 2 and y < height - 2 else PANEL_DARK
            elif title and y <= 16:
                px[x, y] = mix(TITLE_TOP, TITLE_BOTTOM, (y - 2) / 14)
    return img


def info_panel():
    """240 x 88: a name band at the top, two value fields, four weapon rows with their mark slots."""
    img = framed(240, 88)
    px = img.load()
    for y in range(3, 21):
        for x in range(3, 237):
            px[x, y] = mix(TITLE_TOP, TITLE_BOTTOM, (y - 3) / 17)
    for y in (21,):
        for x in range(3, 237):
            px[x, y] = BRASS_BOTTOM
    for row in range(4):
        top = 42 + row * 11
        for y in range(top, top + 10):
            for x in range(6, 234):
                px[x, y] = PANEL_DARK if row % 2 == 0 else mix(PANEL_DARK, PANEL, 0.4)
    return img


def cell_info():
    """72 x 72 with rounded corners: bar tracks at the top, a hex well for the cell, a name band."""
    img = Image.new("RGBA", (72, 72), CLEAR)
    for y in range(72):
        for x in range(72):
            cx, cy = min(x, 71 - x), min(y, 71 - y)
            if cx + cy < 3:
                continue
            ring = min(cx, cy)
            colour = OUTLINE if ring == 0 or cx + cy == 3 else PANEL_LIGHT if ring == 1 and (x < 36 or y < 36) else \
                PANEL_DARK if ring == 1 else PANEL
            put(img, x, y, colour)
    for top in (4, 12):
        for y in range(top - 1, top + 7):
            for x in range(6, 66):
                put(img, x, y, PANEL_DARK if y in (top - 1, top + 6) else SHADE)
        for y in range(top - 2, top + 8):
            put(img, 35, y, MARK)  # the middle: bonuses grow right of it, penalties left
    for y in range(CELL):
        for x in range(CELL):
            if MASK[y][x]:
                put(img, 24 + x, 24 + y, SHADE)
    for y in range(52, 67):
        for x in range(4, 68):
            put(img, x, y, mix(TITLE_TOP, TITLE_BOTTOM, (y - 52) / 14))
    return img


MARK_SLOT = 12


def weapon_marks():
    """Row 0 the ground of five slots; rows 1-5 one mark each in its own slot."""
    img = sheet(5 * MARK_SLOT, 6 * 9)
    for slot in range(5):
        for y in range(9):
            for x in range(MARK_SLOT - 1):
                edge = x in (0, MARK_SLOT - 2) or y in (0, 8)
                put(img, slot * MARK_SLOT + x, y, OUTLINE if edge else PANEL_DARK)
    marks = [
        # underwater: a fish-like hull under a wave
        lambda x, y: (y == 2 and x % 3 != 0) or (4 <= y <= 6 and 2 <= x <= 8 and abs(y - 5) <= (x - 1) / 3),
        # water: a boat hull
        lambda x, y: (5 <= y <= 6 and 1 + (y - 5) <= x <= 9 - (y - 5)) or (2 <= y <= 4 and x == 5),
        # ground: a tank
        lambda x, y: (4 <= y <= 6 and 1 <= x <= 9) or (y == 3 and 3 <= x <= 6) or (y == 2 and 6 <= x <= 9),
        # air: a plane
        lambda x, y: (y == 4 and 1 <= x <= 9) or (x == 5 and 1 <= y <= 7) or (y == 7 and 3 <= x <= 7),
        # high air: a plane over a line of cloud
        lambda x, y: (y == 3 and 2 <= x <= 8) or (x == 5 and 1 <= y <= 5) or (y == 7 and x % 2 == 1),
    ]
    colours = [(90, 170, 230), (120, 200, 240), (170, 210, 110), (240, 230, 150), (250, 250, 250)]
    for n, (shape, colour) in enumerate(zip(marks, colours)):
        for y in range(9):
            for x in range(MARK_SLOT - 1):
                if 1 <= x <= 9 and 1 <= y <= 7 and shape(x, y):
                    put(img, n * MARK_SLOT + x, 9 * (n + 1) + y, colour)
    return img


def badge(img, top, pressed):
    """A round badge in the buttons' steel, brass when pressed."""
    outline, light, grad_top, grad_bottom, dark = (
        (BRASS_OUTLINE, BRASS_LIGHT, BRASS_TOP, BRASS_BOTTOM, BRASS_DARK) if pressed else
        (STEEL_OUTLINE, STEEL_LIGHT, STEEL_TOP, STEEL_BOTTOM, STEEL_DARK))
    for y in range(24):
        for x in range(24):
            d = math.hypot(x + 0.5 - 12, y + 0.5 - 12)
            if d > 11.5:
                continue
            if d > 10.5:
                colour = outline
            elif d > 9.5:
                colour = light if y < 12 else dark
            else:
                colour = mix(grad_top, grad_bottom, y / 23)
            put(img, x, top + y, colour)


def symbol_pixels(name):
    """The symbol of an action as a set of (x, y) in a 24 x 24 badge."""
    pts = set()

    def line(x0, y0, x1, y1, w=1):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            t = i / n
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for dx in range(-w + 1, w):
                for dy in range(-w + 1, w):
                    pts.add((int(round(x + dx)), int(round(y + dy))))

    def disc(cx, cy, r):
        for y in range(24):
            for x in range(24):
                if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                    pts.add((x, y))

    if name == "move":  # an arrow to the right
        line(6, 12, 16, 12, 2)
        for i in range(6):
            line(17 - i, 12 - i, 17 - i, 12 + i)
    elif name == "attack":  # cross hairs
        for y in range(24):
            for x in range(24):
                if abs(math.hypot(x + 0.5 - 12, y + 0.5 - 12) - 6) < 0.8:
                    pts.add((x, y))
        line(12, 4, 12, 9)
        line(12, 15, 12, 20)
        line(4, 12, 9, 12)
        line(15, 12, 20, 12)
    elif name == "container":  # a crate with a door
        for x in range(6, 18):
            pts.add((x, 7))
            pts.add((x, 17))
        for y in range(7, 18):
            pts.add((6, y))
            pts.add((17, y))
        line(10, 10, 10, 17, 2)
        line(13, 10, 13, 17, 2)
    elif name == "reammo":  # three rounds
        for cx in (8, 12, 16):
            line(cx, 9, cx, 17, 2)
            disc(cx - 0.5, 8.5, 1.6)
    elif name == "refuel":  # a fuel can
        for y in range(9, 19):
            for x in range(7, 16):
                pts.add((x, y))
        line(14, 9, 17, 6, 1)
        line(9, 7, 12, 7, 1)
    elif name == "repair":  # a wrench
        line(7, 17, 15, 9, 2)
        disc(15.5, 8.5, 3.2)
    elif name in ("climb", "dive"):  # an arrow up or down with a line under or over it
        up = name == "climb"
        line(12, 7, 12, 17, 2)
        tip = 6 if up else 18
        for i in range(5):
            y = tip + (i if up else -i)
            line(12 - i, y, 12 + i, y)
        bar = 19 if up else 5
        line(7, bar, 17, bar)
    return pts


ACTIONS = ["move", "attack", "container", "reammo", "refuel", "repair", "climb", "dive"]


def action_button(name):
    img = sheet(24, 48)
    pts = symbol_pixels(name)
    for state in (0, 1):
        badge(img, 24 * state, state == 1)
        for dx, dy, colour in ((1, 1, MARK_SHADOW), (0, 0, MARK)):
            for x, y in pts:
                if 0 <= x + dx < 24 and 0 <= y + dy < 24 and math.hypot(x + dx + 0.5 - 12, y + dy + 0.5 - 12) < 9.5:
                    put(img, x + dx, 24 * state + y + dy, colour)
    return img


# ---- The picture behind the menus ----

def backscreen():
    w, h = 240, 320
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = mix((22, 38, 58), (8, 14, 22), y / h)
    # A field of hexes fading into the dusk, lit from the horizon.
    for row in range(-1, 9):
        for col in range(-1, 17):
            ox, oy = col * 16, 150 + row * 24 + (12 if col % 2 else 0)
            glow = max(0.0, 1.0 - row / 8.0)
            land = mix((40, 62, 44), (90, 120, 70), glow * (0.6 + 0.4 * math.sin(col * 1.7 + row)))
            for y in range(CELL):
                for x in range(CELL):
                    if MASK[y][x] and 0 <= ox + x < w and 0 <= oy + y < h:
                        px[ox + x, oy + y] = mix(land, (20, 30, 30), 0.35) if RIM[y][x] else land
    for y in range(110, 150):
        for x in range(w):
            f = (y - 110) / 40.0
            px[x, y] = mix(px[x, y], (226, 160, 80), 0.5 * f)
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSerif-Bold.ttf"), 40)
    title = "Tarvenn"
    box = draw.textbbox((0, 0), title, font=font)
    tx = (w - (box[2] - box[0])) // 2 - box[0]
    draw.text((tx + 2, 52), title, font=font, fill=(8, 10, 14))
    draw.text((tx, 50), title, font=font, fill=(236, 212, 150))
    small = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans.ttf"), 10)
    line = "hex strategy on land, at sea and in the air"
    box = draw.textbbox((0, 0), line, font=small)
    draw.text(((w - (box[2] - box[0])) // 2, 100), line, font=small, fill=(190, 204, 214))
    return img


def main():
    interface = os.path.join(DATA, "interface")
    os.makedirs(interface, exist_ok=True)
    pictures = {
        "cursor": cursor_sheet(),
        "masks": mask_cells(),
        "traces": traces_sheet(),
        "explosion": explosion_sheet(),
        "health_bar": health_bar(),
        "rank": rank_sheet(),
        "icons": icon_sheet(),
        "backscreen": backscreen(),
        "interface/cellinfo": cell_info(),
        "interface/infopanel": info_panel(),
        "interface/weaponmarks": weapon_marks(),
    }
    for name in ACTIONS:
        pictures["interface/action-" + name] = action_button(name)
    for name, img in pictures.items():
        write_tga(os.path.join(DATA, name + ".tga"), img)
        print(f"textures/{name}.tga: {img.size[0]} x {img.size[1]}")


if __name__ == "__main__":
    main()
