#!/usr/bin/python3
"""Writes small font files of formats the font engine does not take (they never reach FreeType),
as fuzzing seeds beside the test font: a PCF font compressed with gzip, a BDF font, a WOFF2
header and a Type 1 font, plain (PFA) and in segments (PFB).
Usage: make_other_font_files.py FOLDER
"""
import gzip
import os
import struct
import sys

folder = sys.argv[1]


def write(name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


# PCF: the header, one table of contents entry, and an empty properties table (little-endian).
PCF_PROPERTIES = 1
properties = struct.pack("<iiii", 0, 0, 0, 0)
pcf = b"\1fcp" + struct.pack("<i", 1) + struct.pack("<iiii", PCF_PROPERTIES, 0, len(properties), 24) + properties
write("font.pcf.gz", gzip.compress(pcf))

bdf = ["STARTFONT 2.1", "FONT -misc-zvseed-medium-r-normal--8-80-75-75-c-80-iso10646-1", "SIZE 8 75 75",
       "FONTBOUNDINGBOX 8 8 0 -1", "STARTPROPERTIES 2", "FONT_ASCENT 7", "FONT_DESCENT 1", "ENDPROPERTIES",
       "CHARS 1", "STARTCHAR a", "ENCODING 97", "SWIDTH 500 0", "DWIDTH 8 0", "BBX 8 8 0 -1", "BITMAP"]
bdf += ["81", "FF"] * 4 + ["ENDCHAR", "ENDFONT", ""]
write("font.bdf", "\n".join(bdf).encode())

# WOFF2: signature, flavour, length, one table, no data.
write("font.woff2", b"wOF2" + struct.pack(">IIHH", 0x00010000, 48, 1, 0) + bytes(36))

pfa = (b"%!PS-AdobeFont-1.0: ZVSeed 001.000\n/FontName /ZVSeed def\n/FontType 1 def\n"
       b"/FontMatrix [0.001 0 0 0.001 0 0] readonly def\ncurrentdict end\ncurrentfile eexec\n")
write("font.pfa", pfa)
write("font.pfb", b"\x80\x01" + struct.pack("<I", len(pfa)) + pfa + b"\x80\x03")
