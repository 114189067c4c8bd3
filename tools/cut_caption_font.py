#!/usr/bin/env python3
"""Cuts the window's captions out of the system's Chinese font, at build time.

    cut_caption_font.py FORM SOURCE_FONT OUTPUT

The toolbar's captions are the only texts of the first frame. Drawn from the full
WenQuanYi Micro Hei (a 5 MB collection of some 49,000 glyphs), the first of them costs the
program the opening of that file, its character map and its layout tables before the window
can show; the few glyphs the captions use, with the font's metrics, hinting and layout
tables as they are, make a font of some kilobytes that the program carries in itself and
draws them from. Every other text (Chinese names of computers, anything not in the cut)
still comes from the full fonts.

The cut also holds Latin-1 (the letters fontconfig needs to call a font English): Qt keeps
one font engine for every script only for a font that covers Latin, and without them the
first caption loads the font twice, once for its letters and once for its line height.
Latin names of computers, which the full font drew before, come from the same glyphs.

The cut font gets a family name of its own, so the full font stays reachable for whatever
the cut one lacks. It keeps the source's copyright and licence records (Apache-2.0) and
says in its description that it is a subset.
"""
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FAMILY = "Classroom Map Captions"
POSTSCRIPT_NAME = "ClassroomMapCaptions"
NOTICE = ("A subset of WenQuanYi Micro Hei holding only the characters of Classroom Map's "
          "captions, cut from the installed font when the program is built.")

# Printable ASCII and Latin-1: see above.
LATIN = [*range(0x20, 0x7F), *range(0xA0, 0x100)]

# A caption line of the window description: Caption = 'text', a quote inside written twice.
CAPTION = re.compile(r"^\s*Caption\s*=\s*'((?:[^']|'')*)'\s*$")


def caption_characters(form_path):
    characters = set()
    with open(form_path, encoding="utf-8") as form:
        for line in form:
            match = CAPTION.match(line)
            if match:
                characters.update(match.group(1).replace("''", "'"))
    return "".join(sorted(characters))



def cut(form_path, source_path, output_path):
    text = caption_characters(form_path)
    if not text:
        sys.exit(f"{form_path}: no captions")
    options = subset.Options()
    options.font_number = 0          # the proportional face, not the fixed-pitch one
    options.layout_features = ["*"]  # shaping as with the full font
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = True           # the same pixels as the full font at every size
    options.drop_tables += ["FFTM"]  # FontForge's timestamps, of no use to anyone drawing
    font = subset.load_font(source_path, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text, unicodes=LATIN)
    subsetter.subset(font)

    cmap = font.getBestCmap()
    missing = [c for c in text if ord(c) not in cmap]
    if missing:
        sys.exit(f"{source_path}: no glyph for {''.join(missing)!r}")

    for record in font["name"].names:
        if record.nameID in (1, 4, 16, 18):
            record.string = FAMILY
        elif record.nameID == 3:
            record.string = f"{FAMILY}: subset of WenQuanYi Micro Hei"
        elif record.nameID == 6:
            record.string = POSTSCRIPT_NAME
        elif record.nameID == 10:
            record.string = NOTICE
    font.save(output_path)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.split("\n\n")[1])
    cut(*sys.argv[1:])
