#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Turns the picture catalogue and its sources into C++ arrays in the Picture layout.

usage: convert_pictures.py CATALOGUE PALETTE OUTPUT.cpp HEADER

Every picture becomes u16 width, u16 height (little-endian), then its pixel rows. Names with an
index ("LemmingPictures[3]") are gathered into an array of pointers of that name.
"""

import sys

import picture_source


def picture_bytes(picture):
    width, height, rows = picture
    data = [width & 255, width >> 8, height & 255, height >> 8]
    for row in rows:
        data.extend(row)
    return data


def array_text(name, data, linkage=""):
    lines = ["%sconst uint8_t %s[] = {" % (linkage, name)]
    for i in range(0, len(data), 20):
        lines.append("    " + ", ".join(str(v) for v in data[i:i + 20]) + ",")
    lines.append("};")
    return "\n".join(lines)


def generate(pictures, header):
    singles = []
    members = {}
    for name, index, picture in pictures:
        if index is None:
            singles.append((name, picture))
        else:
            members.setdefault(name, {})
            if index in members[name]:
                raise picture_source.SourceError("%s[%d] appears twice" % (name, index))
            members[name][index] = picture
    out = ["// Generated from the sources in assets/pictures by tools/convert/pictures; edit those.",
           '#include "%s"' % header, "", "#include <cstdint>", ""]
    if members:
        out.append("namespace {")
        for name, entries in members.items():
            if sorted(entries) != list(range(len(entries))):
                raise picture_source.SourceError("%s has gaps in its indices" % name)
            for index in sorted(entries):
                out.append(array_text("%s%d" % (name, index), picture_bytes(entries[index])))
        out.extend(["}  // namespace", ""])
    for name, picture in singles:
        out.extend([array_text(name, picture_bytes(picture)), ""])
    for name, entries in members.items():
        parts = ", ".join("%s%d" % (name, i) for i in range(len(entries)))
        out.extend(["const uint8_t* const %s[%d] = {%s};" % (name, len(entries), parts), ""])
    return "\n".join(out)


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    catalogue, palette_path, output, header = argv[1:]
    try:
        palette = picture_source.load_palette(palette_path)
        text = generate(picture_source.load_catalogue(catalogue, palette), header)
    except (picture_source.SourceError, OSError, ValueError) as e:
        sys.stderr.write("convert_pictures: %s\n" % e)
        return 1
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
