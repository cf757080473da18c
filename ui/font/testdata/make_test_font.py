#!/usr/bin/python3
"""Writes a small TrueType font with known metrics for the font tests.

Units per em 1000; every glyph is a box from y = -200 to 800 (so the font's bounding box is
yMin -200, yMax 800); underline position -100, thickness 50. Advances: a 500, b 600, e 500,
U+00E9 (e acute, precomposed) 700, '?' 400, space 300. U+0301 (combining acute) has a glyph of
its own (advance 0), so that composing is observable. Usage: make_test_font.py OUT.ttf
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box(width):
    pen = TTGlyphPen(None)
    if width > 0:
        pen.moveTo((50, -200))
        pen.lineTo((50, 800))
        pen.lineTo((width - 50, 800))
        pen.lineTo((width - 50, -200))
        pen.closePath()
    return pen.glyph()


advances = {".notdef": 500, "space": 300, "a": 500, "b": 600, "e": 500, "eacute": 700,
            "question": 400, "acutecomb": 0}
cmap = {0x20: "space", 0x61: "a", 0x62: "b", 0x65: "e", 0xE9: "eacute", 0x3F: "question",
        0x301: "acutecomb"}
order = list(advances)

fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(order)
fb.setupCharacterMap(cmap)
fb.setupGlyf({name: box(advances[name] if name != "space" else 0) for name in order})
fb.setupHorizontalMetrics({name: (advances[name], 50) for name in order})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "ZV Test", "styleName": "Regular"})
fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
fb.setupPost(underlinePosition=-100, underlineThickness=50)
fb.save(sys.argv[1])
