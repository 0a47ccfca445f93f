#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Turns a palette table ("index red green blue", 0..63) into a C++ array of 768 bytes.

usage: convert_palette.py TABLE OUTPUT.cpp HEADER NAME
"""

import sys

import picture_source


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    table, output, header, name = argv[1:]
    try:
        palette = picture_source.load_palette(table)
    except (picture_source.SourceError, OSError, ValueError) as e:
        sys.stderr.write("convert_palette: %s\n" % e)
        return 1
    lines = ["// Generated from %s by tools/convert/pictures; edit the table." % table.split("/")[-1],
             '#include "%s"' % header, "", "#include <cstdint>", "",
             "const uint8_t %s[768] = {" % name]
    for index, (red, green, blue) in enumerate(palette):
        lines.append("    %d, %d, %d,  // %d" % (red, green, blue, index))
    lines.extend(["};", ""])
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
