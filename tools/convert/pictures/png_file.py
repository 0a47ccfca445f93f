# SPDX-License-Identifier: GPL-2.0-or-later
"""Reading and writing PNG files with the standard library only.

Reads 8-bit (and 1/2/4-bit) indexed-colour PNGs, the form our pictures are kept in, and writes
indexed, RGB or RGBA PNGs (the pictures themselves, contact sheets, screen mock-ups and the
program's icons).
"""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class PngError(Exception):
    pass


def _chunks(data):
    if data[:8] != SIGNATURE:
        raise PngError("not a PNG file")
    pos = 8
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise PngError("truncated chunk")
        yield kind, body
        pos += 12 + length
        if kind == b"IEND":
            return
    raise PngError("missing IEND")


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(raw, stride, height, bpp):
    rows = []
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if len(line) != stride:
            raise PngError("truncated image data")
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = prev[i]
            if kind == 0:
                continue
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 255
            elif kind == 4:
                upleft = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, up, upleft)) & 255
            else:
                raise PngError("bad filter type %d" % kind)
        rows.append(line)
        prev = line
    return rows


def read_indexed(path):
    """Returns (width, height, rows of palette indices, palette as a list of (r, g, b))."""
    with open(path, "rb") as f:
        data = f.read()
    header = None
    palette = []
    idat = bytearray()
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body) - 2, 3)]
        elif kind == b"IDAT":
            idat += body
    if header is None:
        raise PngError("missing IHDR")
    width, height, depth, colour_type, _, _, interlace = header
    if colour_type != 3:
        raise PngError("%s: not an indexed-colour PNG (colour type %d)" % (path, colour_type))
    if interlace != 0:
        raise PngError("%s: interlaced PNGs are not supported" % path)
    if depth not in (1, 2, 4, 8):
        raise PngError("%s: bad bit depth %d" % (path, depth))
    stride = (width * depth + 7) // 8
    lines = _unfilter(zlib.decompress(bytes(idat)), stride, height, 1)
    rows = []
    per_byte = 8 // depth
    mask = (1 << depth) - 1
    for line in lines:
        row = []
        for x in range(width):
            byte = line[x // per_byte]
            shift = 8 - depth * (x % per_byte + 1)
            row.append((byte >> shift) & mask)
        rows.append(row)
    return width, height, rows, palette


def _chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def _encode(width, height, colour_type, raw_rows, extra_chunks):
    raw = bytearray()
    for row in raw_rows:
        raw.append(0)
        raw += row
    out = bytearray(SIGNATURE)
    out += _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    for kind, body in extra_chunks:
        out += _chunk(kind, body)
    out += _chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += _chunk(b"IEND", b"")
    return bytes(out)


def write_indexed(path, rows, palette):
    """Writes rows of indices with a 256-entry palette of (r, g, b) in 0..255."""
    height = len(rows)
    width = len(rows[0]) if rows else 0
    plte = bytes(c for rgb in palette for c in rgb)
    data = _encode(width, height, 3, [bytes(r) for r in rows], [(b"PLTE", plte)])
    with open(path, "wb") as f:
        f.write(data)


def write_rgb(path, rows):
    """Writes rows of (r, g, b) tuples in 0..255."""
    height = len(rows)
    width = len(rows[0]) if rows else 0
    raw_rows = [bytes(c for rgb in row for c in rgb) for row in rows]
    data = _encode(width, height, 2, raw_rows, [])
    with open(path, "wb") as f:
        f.write(data)


def write_rgba(path, rows):
    """Writes rows of (r, g, b, a) tuples in 0..255."""
    height = len(rows)
    width = len(rows[0]) if rows else 0
    raw_rows = [bytes(c for rgba in row for c in rgba) for row in rows]
    data = _encode(width, height, 6, raw_rows, [])
    with open(path, "wb") as f:
        f.write(data)
