#!/usr/bin/python3
"""Writes a small TrueType font with known metrics for the font tests, and optionally the same
font with CFF outlines (OpenType, "OTTO") and as a WOFF file.

Units per em 1000; every glyph is a box from y = -200 to 800 (so the font's bounding box is
yMin -200, yMax 800); underline position -100, thickness 50. Advances: a 500, b 600, e 500,
U+00E9 (e acute, precomposed) 700, '?' 400, space 300. U+0301 (combining acute) has a glyph of
its own (advance 0), so that composing is observable.
Usage: make_test_font.py OUT.ttf [OUT.otf OUT.woff]
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont


def draw_box(pen, width):
    if width > 0:
        pen.moveTo((50, -200))
        pen.lineTo((50, 800))
        pen.lineTo((width - 50, 800))
        pen.lineTo((width - 50, -200))
        pen.closePath()


def box(width):
    pen = TTGlyphPen(None)
    draw_box(pen, width)
    return pen.glyph()


def cff_box(advance, width):
    pen = T2CharStringPen(advance, None)
    draw_box(pen, width)
    return pen.getCharString()


advances = {".notdef": 500, "space": 300, "a": 500, "b": 600, "e": 500, "eacute": 700,
            "question": 400, "acutecomb": 0}
cmap = {0x20: "space", 0x61: "a", 0x62: "b", 0x65: "e", 0xE9: "eacute", 0x3F: "question",
        0x301: "acutecomb"}
order = list(advances)

def build(ttf):
    fb = FontBuilder(1000, isTTF=ttf)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    ink = {name: advances[name] if name != "space" else 0 for name in order}
    if ttf:
        fb.setupGlyf({name: box(ink[name]) for name in order})
    else:
        fb.setupCFF("ZVTest-Regular", {"FullName": "ZV Test"},
                    {name: cff_box(advances[name], ink[name]) for name in order}, {})
    fb.setupHorizontalMetrics({name: (advances[name], 50) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "ZV Test", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost(underlinePosition=-100, underlineThickness=50)
    return fb


build(True).save(sys.argv[1])
if len(sys.argv) == 4:
    build(False).save(sys.argv[2])
    woff = TTFont(sys.argv[1])
    woff.flavor = "woff"
    woff.save(sys.argv[3])
