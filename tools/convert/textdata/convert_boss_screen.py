# SPDX-License-Identifier: GPL-2.0-or-later
"""Converts the boss screen's page (text.txt and attributes.txt) into BossTextScreen.

The block is the 4,096-byte text page of the 80 x 25 colour text mode: cells of (character,
attribute), row by row, the 2,000 visible cells first and then 48 blank cells (a space in
grey on black) that fill the rest of the page.
"""

import sys

from cpp_source import AssetError, byte_array, write_source

COLUMNS = 80
ROWS = 25
PAGE_BYTES = 4096
BLANK_CELL = bytes([0x20, 0x07])


def page_lines(path):
    """The lines between bars ("|...|"), with the line numbers; ';' lines are comments."""
    lines = []
    with open(path, encoding="ascii") as source:
        for number, line in enumerate(source.read().splitlines(), 1):
            if not line.strip() or line.startswith(";"):
                continue
            if line.startswith("|") and line.endswith("|") and len(line) >= 2:
                lines.append((number, line[1:-1]))
            elif not line.startswith("attribute"):
                raise AssetError(path, number, "a page line stands between two bars: |...|")
    if len(lines) != ROWS:
        raise AssetError(path, 1, f"{len(lines)} page lines, not {ROWS}")
    for number, text in lines:
        if len(text) != COLUMNS:
            raise AssetError(path, number, f"{len(text)} characters, not {COLUMNS}")
    return lines


def parse_legend(path):
    legend = {}
    with open(path, encoding="ascii") as source:
        for number, line in enumerate(source.read().splitlines(), 1):
            words = line.split(";", 1)[0].split()
            if not words or words[0] != "attribute":
                continue
            if len(words) != 3 or len(words[1]) != 1:
                raise AssetError(path, number, 'expected "attribute <letter> <value>"')
            try:
                value = int(words[2], 0)
            except ValueError:
                raise AssetError(path, number, f"bad value {words[2]!r}") from None
            if not 0 <= value <= 255:
                raise AssetError(path, number, "an attribute is 0..255")
            legend[words[1]] = value
    return legend


def page_bytes(text_path, attribute_path):
    text = page_lines(text_path)
    attributes = page_lines(attribute_path)
    legend = parse_legend(attribute_path)
    page = bytearray()
    for (number, characters), (attribute_number, letters) in zip(text, attributes):
        for ch in characters:
            if not " " <= ch <= "~":
                raise AssetError(text_path, number, f"character {ch!r} is not printable ASCII")
        for letter in letters:
            if letter not in legend:
                raise AssetError(attribute_path, attribute_number,
                                 f"letter {letter!r} is not in the legend")
        for ch, letter in zip(characters, letters):
            page += bytes([ord(ch), legend[letter]])
    page += BLANK_CELL * ((PAGE_BYTES - len(page)) // 2)
    return bytes(page)


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: convert_boss_screen.py text.txt attributes.txt output.cpp")
    try:
        page = page_bytes(argv[1], argv[2])
    except AssetError as error:
        sys.exit(str(error))
    write_source(argv[3], "convert_boss_screen.py", argv[1:3], "assets/boss_screen.h",
                 [byte_array("BossTextScreen", page, size_in_type=True)])


if __name__ == "__main__":
    main(sys.argv)
