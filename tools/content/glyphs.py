"""The characters the game's fonts have, shared by the font tool (which draws them) and the string tool
(which refuses a text that uses any other), so that texts can be made without the picture library.
"""

# Every character the game's texts may use, in picture order. Space is not listed: the game draws it as
# the width of 'b'. Codes above 1279 cannot have a picture.
SYMBOLS = (
    [chr(c) for c in range(0x21, 0x7F)]
    + [chr(c) for c in range(0xA1, 0x100) if c != 0xAD]  # Latin-1: German and Spanish letters, ¡ ¿ « » ...
    + ["\u0401"] + [chr(c) for c in range(0x410, 0x450)] + ["\u0451"]  # Cyrillic А-я, Ё ё
)
