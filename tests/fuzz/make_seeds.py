#!/usr/bin/env python3
"""Writes the seed corpus of the data fuzzer: tests/fuzz/corpus/<reader>/.

Small hand-made files that reach each reader's branches, and copies of small shipped data files.
The committed seeds are this program's output; run it again after a format changes:

    /usr/bin/python3 tests/fuzz/make_seeds.py
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(TOP, "data")
CORPUS = os.path.join(HERE, "corpus")


def seed(reader, name, data):
    folder = os.path.join(CORPUS, reader)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode("latin-1") if isinstance(data, str) else data)


def shipped(reader, *relative):
    for path in relative:
        with open(os.path.join(DATA, path), "rb") as f:
            seed(reader, "shipped-" + path.replace("/", "-"), f.read())


# ---- TGA ----
def tga_header(kind, width, height, depth, descriptor=0, map_type=0, map_length=0, map_bits=0, id_length=0):
    return struct.pack("<BBBHHBHHHHBB", id_length, map_type, kind, 0, map_length, map_bits, 0, 0, width, height,
                       depth, descriptor)


def tga_seeds():
    seed("tga", "true24-top.tga", tga_header(2, 2, 2, 24, 0x20) + bytes(range(12)))
    seed("tga", "true32-bottom.tga", tga_header(2, 2, 2, 32) + bytes(range(16)))
    seed("tga", "grey.tga", tga_header(3, 3, 2, 8) + bytes(range(6)))
    seed("tga", "palette.tga", tga_header(1, 2, 2, 8, 0, 1, 3, 24) + bytes(range(9)) + bytes((0, 1, 2, 1)))
    seed("tga", "rle24.tga", tga_header(10, 4, 2, 24) + bytes((0x83, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                                 0x80, 13, 14, 15)))
    seed("tga", "rle32-id.tga", tga_header(10, 2, 2, 32, 0x20, id_length=3) + b"abc" +
         bytes((0x81, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12)))
    shipped("tga", "textures/interface/button-uparrow.tga")


# ---- Fonts ----
def font_texture(bands):
    """A 24-bit top-down texture of glyph bands: each band is a list of glyph widths, 3 rows high."""
    green, magenta, white = (0, 255, 0), (255, 0, 255), (255, 255, 255)
    height = 3
    width = max(sum(w + 1 for w in band) for band in bands) + 1
    rows = []
    for band in bands:
        for r in range(height):
            row = []
            for w in band:
                row += [white if (r + len(row)) % 2 else magenta] * w + [green]
            rows.append(row + [magenta] * (width - len(row)))
        rows.append([green] + [magenta] * (width - 1))
    out = bytearray(tga_header(2, width, len(rows), 24, 0x20))
    for row in rows:
        for r, g, b in row:
            out += bytes((b, g, r))
    return bytes(out)


def font_seeds():
    seed("font", "three-bands.tga", font_texture([[2, 3, 1], [4, 1], [2, 2, 2, 2]]))
    seed("font", "one-band.tga", font_texture([[5]]))
    shipped("font", "textures/smallfont.tga")


def utf16(text):
    return b"\xff\xfe" + text.encode("utf-16-le")


def syms_seeds():
    shipped("syms", "scripts/syms.txt")
    seed("syms", "short.txt", utf16("ab0\r\nAB\u0410\u044f"))
    seed("syms", "unmarked.txt", "abc".encode("utf-16-le"))
    seed("syms", "beyond.txt", utf16("a\u0500b\uffffc"))


# ---- Strings, config.xml, ui.xml ----
def strings_seeds():
    shipped("strings", "scripts/strings/engine.xml", "scripts/strings/widgets.xml")
    seed("strings", "include.xml", "<Include file='other.xml'/><str ID='x' id='Key' English='E' Russian='\xc0'/>"
         "<INCLUDE file='strings\\engine.xml'/><Include file='..\\config.xml'/><Include/>"
         "<Str id='Empty'/><Str English='no id'/><Str id='Code' English='\x01bred'/>")


def config_seeds():
    seed("config", "typical.xml", "<Var name=\"WasStarted\" value=\"1\"/><Var name=\"Language\" value=\"1\"/>"
         "<Var name=\"Sound\" value=\"10\"/><Var name=\"PlayerName\" svalue=\"Zo\xeb &amp; Ren\xe9\"/>")
    seed("config", "odd.xml", "<?xml version=\"1.0\"?><var name='a' value='12abc' svalue='s'/><VAR name='b' "
         "svalue='&#x41;&#10;x'/><Var value='3'/><Other name='c' value='4'/><Var name='d' value='99999999999'/>"
         "<Var name='a' value='-7'><Var name='nested' value='1'/></Var>")


def ui_seeds():
    shipped("ui", "scripts/ui.xml")
    seed("ui", "widgets.xml",
         "<Window name='Dialog' class='UIDialog' x='10' y='20' w='200' h='150' texture='interface\\window' "
         "backColor='102030' borderColor='0x405060' borderColorHi='FFFFFF'>"
         "<Window class='UIStatic' x='5' y='5' w='100' h='20' text='LoadingStr' wrap='1' center='1' "
         "autosize='1' font='small' color='FF8000'/>"
         "<Window class='UIButton' id='3' x='5' y='30' w='60' h='18' texture='interface\\button' "
         "keyNum='2' strparam='Other' icon='interface\\select'/>"
         "<Window class='UISelect' id='4' x='5' y='50' w='100' h='18' varname='Language' restart='true'>"
         "<Select value='LangEnglish'/><Select value='LangRussian'/></Window>"
         "<Window class='UIEdit' x='5' y='70' w='100' h='16'/>"
         "<Window class='UIList' x='5' y='90' w='100' h='40' selColor='00FF00'/>"
         "<Window class='UIIconList' x='110' y='90' w='64' h='40'/>"
         "<Window class='UIAnimPic' x='1' y='1' texture='interface\\button-' fps='0'/>"
         "</Window>"
         "<Window name='Other' class='UISubmenu' lightColor='7A9EB6' darkColor='080E14'>"
         "<Window class='UIButton' id='10' text='SEPARATOR' keyNum='1'/></Window>"
         "<Window name='Bar' class='UIMenu' texture='menubar' itemtex='menuitem' valign='bottom'>"
         "<Window class='UIButton' id='1' text='MenuGame' strparam='Other' keyNum='1'/></Window>"
         "<Window name='Unknown' class='NoSuchClass'/><Window name='Empty' class='UIWnd' w='-5' h='99999'/>")


def xml_seeds():
    # Constructs the shape check must end where the reader does: a comment whose end lies in its start,
    # character references that run to the next ';' past quotes and markup, in values, text and a
    # declaration, CDATA and unknown markup.
    hidden = "<a><a><a></a></a></a>"
    seed("xml", "comment.xml", "<r><!--><q a='-->" + hidden + "'/></r>")
    seed("xml", "hex-value.xml", "<r><q a=\"&#x\" b='x;\">" + hidden + "'></q></r>")
    seed("xml", "text.xml", "<r>&#x<!--x;" + hidden + "--> &#<!--#12;<b/>--></r>")
    seed("xml", "declaration.xml", "<?xml version=\"&#x\"?><r a='x;\"?>" + hidden + "'/>")
    seed("xml", "plain.xml", "<?xml version='1.0'?><!DOCTYPE r><r a='&#x41;&amp;' b=c><![CDATA[<a>]]><c d='1' e='2'"
         " f='3'/>&#65;<!-- x --></r >")


# ---- checkfile.bin ----
def check_record(name, total):
    units = name.encode("utf-16-le")[:128]
    return units + bytes(128 - len(units)) + struct.pack("<I", total)


def checkfile_seeds():
    shipped("checkfile", "checkfile.bin")
    seed("checkfile", "two.bin", b"TVCC" + struct.pack("<i", 2) + check_record("scripts\\units\\alpha.xml", 5) +
         check_record("maps\\duel.bim", 7))
    seed("checkfile", "long-name.bin", b"TVCC" + struct.pack("<i", 1) + ("x" * 64).encode("utf-16-le") +
         struct.pack("<I", 1))


# ---- Unit and shop scripts ----
def unit_seeds():
    shipped("unit", "scripts/units/alpha.xml", "scripts/units/condor.xml", "scripts/units/cormorant.xml")
    seed("unit", "odd.xml", "<unit name='odd' armor='1' max_troopers='1' where_move='highair underwater' "
         "move_range='255' canCarry='alpha  beta' flags='capture transport tracks dive'>"
         "<move_cost plains='-1' forest='1e9' hills='x'/>"
         "<weapon name='A' minrange='2' maxrange='1'/><weapon/><weapon/><weapon/><weapon/></unit>")


def shop_seeds():
    shipped("shop", "scripts/shops/factory.xml", "scripts/shops/airfield.xml")
    seed("shop", "odd.xml", "<shop energy='-32767' materials='x' sight='127' type='factory repair' "
         "accept_units='ground air'><cell dir0='-1' image='255' canmove='1'/><cell image='256'/></shop>")


# ---- Battle landscapes and maps.txt ----
def land(width, height, cells):
    out = bytearray(struct.pack("<HH", width, height))
    for terrain, picture, road, rail, fort, obj in cells:
        out += struct.pack("<6H", terrain, picture, road, rail, fort, obj)
    return bytes(out)


def landscape_seeds():
    none = 0xFFFF
    cells = [((c + r) % 9, (r << 8) | c, c if r == 2 else none, none, 3 if c == 6 else none, 0)
             for r in range(5) for c in range(13)]
    seed("landscape", "field.land", land(13, 5, cells))
    seed("landscape", "small.land", land(2, 1, [(0, 0, none, none, none, 0), (8, 0x0101, 1, 2, 3, 4)]))
    seed("landscape", "short.land", land(13, 5, cells)[:400])


def maps_seeds():
    shipped("maps", "maps.txt")
    seed("maps", "odd.txt", "maps\\duel\r\n\r\n  maps\\frontier\tmaps\\crossroads\rmaps\\..\\..\\x\n"
         "\\abs\nC:\\drive\nmaps\\" + "x" * 1100 + "\nmaps\\\xc0\xff\x00tail")


def campaign_seeds():
    shipped("campaign", "scripts/campaigns/tidewater.xml")
    seed("campaign", "odd.xml", "<?xml version='1.0'?><!-- two --><Campaign name='CampTidewater'/>"
         "<CAMPAIGN desc='CampTidewaterDesc' firstmap='..\\maps\\duel.bim'/><campaign desc='NoSuchKey' "
         "firstmap='missing.bim'/><campaign name='CampTidewater' desc='CampTidewaterDesc' firstmap='duel.bim'>"
         "<campaign name='inner'/></campaign>")


# ---- The cabinet's setup file ----
def setup_file(strings, directories, files):
    def text(value):
        return struct.pack("<H", len(value)) + value

    s = b"".join(struct.pack("<H", i) + text(t) for i, t in strings)
    d = b"".join(struct.pack("<HH", i, 2 * len(parts)) + b"".join(struct.pack("<H", p) for p in parts)
                 for i, parts in directories)
    f = b"".join(struct.pack("<HHHI", n, directory, n, 0x12345678) + text(name) for n, directory, name in files)
    header = bytearray(100)
    struct.pack_into("<HHH", header, 48, len(strings), len(directories), len(files))
    struct.pack_into("<III", header, 60, 100, 100 + len(s), 100 + len(s) + len(d))
    return bytes(header) + s + d + f


def cabinet_seeds():
    seed("cabinet", "nested.000", setup_file(
        [(1, b"%CE1%\0"), (2, b"Game\0"), (3, b"Data"), (4, b"")],
        [(1, [1, 2, 0]), (2, [2, 3, 4, 0])],
        [(1, 1, b"game.exe\0"), (2, 2, b"units.dat\0"), (3, 2, b"TARVEN~1.001\0")]))
    seed("cabinet", "escapes.000", setup_file(
        [(1, b".."), (2, b"C:"), (3, b"a\\b"), (4, b"ok")],
        [(1, [1, 0]), (2, [2, 0]), (3, [3, 4, 0])],
        [(1, 1, b"x"), (2, 4, b"..\\y"), (3, 3, b"z"), (0, 0, b"setup")]))


if __name__ == "__main__":
    for reader in ("tga", "font", "syms", "strings", "config", "ui", "xml", "checkfile", "unit", "shop", "landscape", "maps",
                   "campaign", "cabinet"):
        shutil.rmtree(os.path.join(CORPUS, reader), ignore_errors=True)
    tga_seeds()
    font_seeds()
    syms_seeds()
    strings_seeds()
    config_seeds()
    ui_seeds()
    xml_seeds()
    checkfile_seeds()
    unit_seeds()
    shop_seeds()
    landscape_seeds()
    maps_seeds()
    campaign_seeds()
    cabinet_seeds()
