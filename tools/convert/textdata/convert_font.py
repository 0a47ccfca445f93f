# SPDX-License-Identifier: GPL-2.0-or-later
"""Converts the font's glyph maps (glyphs.txt) into the BuiltInFont byte stream.

The stream is the font height, one record per glyph (code, width, byte count, bitmap of two
bits per pixel, first pixel in the lowest bits, rows packed without padding) and an end record
FFh 00h 00h.
"""

import sys

from cpp_source import AssetError, byte_array, write_source

PIXEL_VALUES = {".": 0, "#": 1, "+": 2, "*": 3}
END_CODE = 0xFF


class Glyph:
    def __init__(self, code, name, width, rows):
        self.code = code
        self.name = name
        self.width = width
        self.rows = rows  # lists of pixel values, or None for a record without bitmap bytes


def parse_header(path, number, words):
    """Reads "glyph <hex> <name>" or "glyph <hex> <name> width <n> empty"."""
    if len(words) not in (3, 6):
        raise AssetError(path, number, 'expected "glyph <hex code> <name> [width <n> empty]"')
    try:
        code = int(words[1], 16)
    except ValueError:
        raise AssetError(path, number, f"bad code {words[1]!r}") from None
    if not 0 <= code < END_CODE:
        raise AssetError(path, number, f"code {code:02X}h is not 00h..FEh")
    if len(words) == 3:
        return Glyph(code, words[2], 0, [])
    if words[3] != "width" or words[5] != "empty" or not words[4].isdigit():
        raise AssetError(path, number, 'expected "width <n> empty"')
    width = int(words[4])
    if not 1 <= width <= 255:
        raise AssetError(path, number, f"width {width} is not 1..255")
    return Glyph(code, words[2], width, None)


def parse_row(path, number, text, glyph):
    if any(ch not in PIXEL_VALUES for ch in text):
        raise AssetError(path, number, f"row {text!r} holds a character other than . # + *")
    if glyph.rows and len(text) != glyph.width:
        raise AssetError(path, number, f"row is {len(text)} wide, the glyph {glyph.width}")
    if not 1 <= len(text) <= 255:
        raise AssetError(path, number, "a glyph is 1..255 pixels wide")
    glyph.width = len(text)
    glyph.rows.append([PIXEL_VALUES[ch] for ch in text])


def parse_font(path):
    """Returns (height, glyphs in file order)."""
    height = None
    glyphs = []
    current = None
    with open(path, encoding="utf-8") as source:
        lines = source.read().splitlines()
    for number, line in enumerate(lines, 1):
        text = line.strip()
        if not text or text.startswith(";"):
            continue
        words = text.split()
        if words[0] == "height" and height is None and len(words) == 2 and words[1].isdigit():
            height = int(words[1])
            if not 1 <= height <= 255:
                raise AssetError(path, number, "height is 1..255")
        elif words[0] == "glyph":
            if height is None:
                raise AssetError(path, number, "the height line comes first")
            current = parse_header(path, number, words)
            glyphs.append(current)
        elif current is not None and current.rows is not None and len(current.rows) < height:
            parse_row(path, number, text, current)
        else:
            raise AssetError(path, number, f"unexpected line {text!r}")
    if height is None:
        raise AssetError(path, len(lines), "no height line")
    for glyph in glyphs:
        if glyph.rows is not None and len(glyph.rows) != height:
            raise AssetError(path, len(lines), f"glyph {glyph.code:02X}h has "
                             f"{len(glyph.rows)} rows, not {height}")
    return height, glyphs


def pack_bitmap(rows):
    """Two bits per pixel, four pixels to a byte, first pixel in bits 0-1."""
    pixels = [value for row in rows for value in row]
    packed = bytearray((len(pixels) + 3) // 4)
    for index, value in enumerate(pixels):
        packed[index // 4] |= value << (2 * (index % 4))
    return bytes(packed)


def font_stream(height, glyphs):
    stream = bytearray([height])
    for glyph in glyphs:
        bitmap = pack_bitmap(glyph.rows) if glyph.rows is not None else b""
        stream += bytes([glyph.code, glyph.width, len(bitmap)]) + bitmap
    stream += bytes([END_CODE, 0, 0])
    return bytes(stream)


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: convert_font.py glyphs.txt output.cpp")
    try:
        height, glyphs = parse_font(argv[1])
    except AssetError as error:
        sys.exit(str(error))
    definition = byte_array("BuiltInFont", font_stream(height, glyphs))
    write_source(argv[2], "convert_font.py", [argv[1]], "assets/font.h", [definition])


if __name__ == "__main__":
    main(sys.argv)
