"""The one TGA writer of the content tools: uncompressed true colour (type 2), 24 bits, top row first.

Such files read the same in the game's loader and in ordinary picture viewers. Magenta (255, 0, 255) is the
game's transparent colour: write it where a picture has no pixel.
"""
import struct

MAGENTA = (255, 0, 255)


def write_tga(path, image):
    """Writes a PIL image (any mode; alpha below 128 becomes magenta) as a 24-bit top-down TGA."""
    rgba = image.convert("RGBA")
    width, height = rgba.size
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20)
    out = bytearray(header)
    for r, g, b, a in rgba.getdata():
        if a < 128:
            r, g, b = MAGENTA
        out += bytes((b, g, r))
    with open(path, "wb") as f:
        f.write(out)
