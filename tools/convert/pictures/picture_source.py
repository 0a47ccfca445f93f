# SPDX-License-Identifier: GPL-2.0-or-later
"""Loading the game palette and the editable picture sources.

A picture source is either an indexed PNG whose palette is the game palette, or a text pixel map
(.pix). A pixel map holds legend lines "C=N comment" that give the palette index N of the
character C, comment lines starting with '#', and blocks of grid rows separated by blank lines.
Within a block the rows are split at whitespace into frames standing side by side, so one file
can hold a whole animation; frames are numbered block by block, left to right.
"""

import os
import re

import png_file

LEGEND = re.compile(r"^(\S)=(\d+)(\s.*)?$")


class SourceError(Exception):
    pass


def load_palette(path):
    """Returns the 256 (r, g, b) entries (0..63 each) of a palette table "index r g b"."""
    entries = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.split("#", 1)[0].split()
            if not text:
                continue
            if len(text) != 4:
                raise SourceError("%s:%d: expected 'index red green blue'" % (path, number))
            index, red, green, blue = (int(v) for v in text)
            if not 0 <= index <= 255 or index in entries:
                raise SourceError("%s:%d: bad or repeated index %d" % (path, number, index))
            if not all(0 <= v <= 63 for v in (red, green, blue)):
                raise SourceError("%s:%d: components must be 0..63" % (path, number))
            entries[index] = (red, green, blue)
    if len(entries) != 256:
        raise SourceError("%s: %d entries, expected 256" % (path, len(entries)))
    return [entries[i] for i in range(256)]


def to_rgb8(palette):
    """The 6-bit DAC values widened to 8 bits the way a VGA shows them (63 -> 255)."""
    return [tuple((v << 2) | (v >> 4) for v in rgb) for rgb in palette]


def _load_png(path, palette):
    width, height, rows, png_palette = png_file.read_indexed(path)
    wanted = to_rgb8(palette)
    used = {v for row in rows for v in row}
    for index in sorted(used):
        if index >= len(png_palette) or tuple(png_palette[index]) != wanted[index]:
            raise SourceError("%s: palette entry %d differs from the game palette "
                              "(was the palette reordered by an editor?)" % (path, index))
    return [(width, height, rows)]


def _load_pix(path):
    legend = {}
    blocks = []
    block = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, line in enumerate(lines + [""], 1):
        match = LEGEND.match(line)
        if match:
            char, index = match.group(1), int(match.group(2))
            if index > 255 or char in legend:
                raise SourceError("%s:%d: bad or repeated legend entry" % (path, number))
            legend[char] = index
        elif line.startswith("#"):
            continue
        elif not line.strip():
            if block:
                blocks.append(block)
                block = []
        else:
            block.append((number, line.split()))
    frames = []
    for block in blocks:
        count = len(block[0][1])
        columns = [[] for _ in range(count)]
        for number, tokens in block:
            if len(tokens) != count:
                raise SourceError("%s:%d: %d frames in this row, %d in the first" %
                                  (path, number, len(tokens), count))
            for i, token in enumerate(tokens):
                try:
                    columns[i].append([legend[c] for c in token])
                except KeyError as e:
                    raise SourceError("%s:%d: character %s is not in the legend" %
                                      (path, number, e))
        for rows in columns:
            width = len(rows[0])
            if any(len(r) != width for r in rows):
                raise SourceError("%s: rows of one frame differ in length" % path)
            frames.append((width, len(rows), rows))
    return frames


def load_frames(path, palette):
    """Returns the frames of a source as (width, height, rows of indices)."""
    extension = os.path.splitext(path)[1].lower()
    if extension == ".png":
        return _load_png(path, palette)
    if extension == ".pix":
        return _load_pix(path)
    raise SourceError("%s: unknown picture source type" % path)


def mirrored(frame, width=None):
    """The frame flipped left to right within `width` columns (its own width by default): a
    narrower frame is first widened with transparent columns on its right, so that it keeps its
    place in the box it is drawn in."""
    own_width, height, rows = frame
    width = own_width if width is None else width
    return width, height, [list(reversed(r + [0] * (width - own_width))) for r in rows]


def load_catalogue(path, palette):
    """Reads a catalogue: "name source frame width height [mirrored]" per picture.

    Returns a list of (name, index or None, (width, height, rows)) in catalogue order.
    """
    folder = os.path.dirname(path)
    cache = {}
    pictures = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            if len(fields) not in (5, 6) or (len(fields) == 6 and fields[5] != "mirrored"):
                raise SourceError("%s:%d: expected 'name source frame width height "
                                  "[mirrored]'" % (path, number))
            name, source, frame, width, height = fields[0], fields[1], *map(int, fields[2:5])
            match = re.match(r"^([A-Za-z]\w*)(?:\[(\d+)\])?$", name)
            if not match:
                raise SourceError("%s:%d: bad picture name %s" % (path, number, name))
            if source not in cache:
                cache[source] = load_frames(os.path.join(folder, source), palette)
            frames = cache[source]
            if frame >= len(frames):
                raise SourceError("%s:%d: %s has only %d frames" %
                                  (path, number, source, len(frames)))
            picture = frames[frame]
            if len(fields) == 6:
                if not picture[0] <= width:
                    raise SourceError("%s:%d: %s frame %d is wider than %d" %
                                      (path, number, source, frame, width))
                picture = mirrored(picture, width)
            if (picture[0], picture[1]) != (width, height):
                raise SourceError("%s:%d: %s frame %d is %dx%d, the catalogue says %dx%d" %
                                  (path, number, source, frame, picture[0], picture[1],
                                   width, height))
            if not (0 <= width <= 320 and 0 <= height <= 200):
                raise SourceError("%s:%d: larger than the screen" % (path, number))
            index = int(match.group(2)) if match.group(2) is not None else None
            pictures.append((match.group(1), index, picture))
    return pictures
