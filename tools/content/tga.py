"""The one TGA writer of the content tools, and a reader of what it writes.

A picture is written as 24-bit true colour, run-length encoded (type 10) where that is smaller, and
uncompressed (type 2) otherwise. Magenta (255, 0, 255) is the game's transparent colour: write it
where a picture has no pixel.

The game's loader takes the rows of a run-length file in the opposite order to the one the format
means by the descriptor's bit 5, while it reads uncompressed 24-bit files as the format means them.
Both kinds are therefore written top row first, the uncompressed ones with bit 5 set and the
run-length ones with it clear. Ordinary picture viewers show the run-length files upside down;
read_tga reads both kinds as the game does.
"""
import struct

from PIL import Image

MAGENTA = (255, 0, 255)
HEADER = "<BBBHHBHHHHBB"


def _header(image_type, width, height, descriptor):
    return struct.pack(HEADER, 0, 0, image_type, 0, 0, 0, 0, 0, width, height, 24, descriptor)


def _rows(image):
    """The picture as rows of B, G, R pixels, top row first; alpha below 128 becomes magenta."""
    rgba = image.convert("RGBA")
    width, height = rgba.size
    pixels = [bytes((b, g, r)) if a >= 128 else bytes((255, 0, 255)) for r, g, b, a in rgba.getdata()]
    return width, height, [pixels[y * width:(y + 1) * width] for y in range(height)]


def _encode_row(row, out):
    """Run-length packets of one row: a run of two or more equal pixels is one repeat packet, the
    pixels between runs go in literal packets. No packet runs on into the next row."""
    literal = []

    def flush_literal():
        for start in range(0, len(literal), 128):
            chunk = literal[start:start + 128]
            out.append(len(chunk) - 1)
            for p in chunk:
                out.extend(p)
        literal.clear()

    i, n = 0, len(row)
    while i < n:
        j = i + 1
        while j < n and j - i < 128 and row[j] == row[i]:
            j += 1
        if j - i >= 2:
            flush_literal()
            out.append(127 + j - i)
            out.extend(row[i])
        else:
            literal.append(row[i])
        i = j
    flush_literal()


def encode_tga(image):
    """The bytes of the TGA file of a PIL image (any mode), the smaller of the two kinds."""
    width, height, rows = _rows(image)
    plain = bytearray(_header(2, width, height, 0x20))
    for row in rows:
        for p in row:
            plain += p
    packed = bytearray(_header(10, width, height, 0))
    for row in rows:
        _encode_row(row, packed)
    return bytes(packed if len(packed) < len(plain) else plain)


def write_tga(path, image):
    with open(path, "wb") as f:
        f.write(encode_tga(image))


def read_tga(path):
    """A picture this module wrote, as an RGB image the right way up (as the game reads it)."""
    with open(path, "rb") as f:
        data = f.read()
    id_length, _, image_type, _, _, _, _, _, width, height, depth, descriptor = struct.unpack_from(HEADER, data)
    if image_type not in (2, 10) or depth != 24 or id_length:
        raise ValueError(f"{path}: not a 24-bit true colour TGA of the content tools")
    pos, pixels = 18, bytearray()
    if image_type == 2:
        pixels = data[pos:pos + width * height * 3]
        top_first = descriptor & 0x20
    else:
        while len(pixels) < width * height * 3:
            c = data[pos]
            pos += 1
            if c >= 128:
                pixels += data[pos:pos + 3] * (c - 127)
                pos += 3
            else:
                pixels += data[pos:pos + 3 * (c + 1)]
                pos += 3 * (c + 1)
        top_first = not descriptor & 0x20
    img = Image.frombytes("RGB", (width, height), bytes(pixels[:width * height * 3]), "raw", "BGR")
    return img if top_first else img.transpose(Image.FLIP_TOP_BOTTOM)
