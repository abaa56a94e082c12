#!/usr/bin/python3
"""Makes the game's string scripts from the tables in tools/content/strings/.

Run from anywhere:   /usr/bin/python3 tools/content/make_strings.py
Each strings/<name>.tsv (UTF-8; columns id, English, German, Spanish, Russian; the first line names them)
becomes data/scripts/strings/<name>.xml. The game reads a string script as 8-bit text in the code page of
the current language, so each attribute is written in its own code page: Russian in 1251, the others in
1252. The Str elements stand at the top level of the file, where the game looks for them. A text that
names the controls (tap or click, which key) may have a build's own form under its key with "_PC" (the
desktop: mouse, arrows, Space) or "_PPC" (the Pocket PC: pen, direction pad) appended; the smartphone,
and a build without its own form, shows the plain key's text. The texts may use only characters the
fonts have (glyphs.SYMBOLS) and spaces; a text that cannot be shown stops the tool with its key.
"""
import csv
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from glyphs import SYMBOLS  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
# The attribute order of every Str element and the code page of each.
LANGUAGES = [("English", "cp1252"), ("Russian", "cp1251"), ("German", "cp1252"), ("Spanish", "cp1252")]
DRAWABLE = set(SYMBOLS) | {" "}


def attribute(text, codepage, key):
    missing = sorted(set(ch for ch in text if ch not in DRAWABLE))
    if missing:
        raise SystemExit(f"{key}: no glyph for {missing!r}")
    escaped = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
    return escaped.encode(codepage)


def convert(tsv_path, xml_path):
    with open(tsv_path, encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    out = bytearray()
    seen = set()
    for row in rows:
        key = row["id"]
        if not key.isascii() or key in seen:
            raise SystemExit(f"{tsv_path}: bad or repeated key {key!r}")
        seen.add(key)
        out += b'<Str id="' + key.encode("ascii") + b'"'
        for language, codepage in LANGUAGES:
            if row.get(language):
                out += b" " + language.encode("ascii") + b'="' + attribute(row[language], codepage, key) + b'"'
        out += b"/>\n"
    with open(xml_path, "wb") as f:
        f.write(out)
    return len(rows)


def main():
    target = os.path.join(ROOT, "data", "scripts", "strings")
    os.makedirs(target, exist_ok=True)
    source = os.path.join(HERE, "strings")
    for name in sorted(os.listdir(source)):
        if name.endswith(".tsv"):
            n = convert(os.path.join(source, name), os.path.join(target, name[:-4] + ".xml"))
            print(f"{name[:-4]}.xml: {n} texts")


if __name__ == "__main__":
    main()
