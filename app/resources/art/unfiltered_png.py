#!/usr/bin/env python3
"""Rewrites 8-bit RGB PNG pictures in place with every row unfiltered (filter type 0).

Vorn decodes its window picture and its icon at every start. Unfiltered rows cost a few
kilobytes more to store but take half the time to decode, because no row has to be
reconstructed from the one above it. The pixels stay the same.

    python3 unfiltered_png.py PICTURE.png...
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
BYTES_PER_PIXEL = 3


def chunks(data):
    if not data.startswith(SIGNATURE):
        raise ValueError("not a PNG file")
    at = len(SIGNATURE)
    while at < len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        yield data[at + 4 : at + 8], data[at + 8 : at + 8 + length]
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfiltered_row(kind, row, above):
    row = bytearray(row)
    for x in range(len(row)):
        a = row[x - BYTES_PER_PIXEL] if x >= BYTES_PER_PIXEL else 0
        b = above[x]
        c = above[x - BYTES_PER_PIXEL] if x >= BYTES_PER_PIXEL else 0
        predicted = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
        row[x] = (row[x] + predicted) & 0xFF
    return row


def rewrite(path):
    with open(path, "rb") as file:
        data = file.read()
    header = None
    compressed = b""
    kept = []
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            compressed += body
        elif kind != b"IEND":
            kept.append((kind, body))
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or colour != 2 or interlace != 0:
        raise ValueError(f"{path}: not an 8-bit RGB picture without interlacing")

    stride = width * BYTES_PER_PIXEL
    filtered = zlib.decompress(compressed)
    rows = bytearray()
    above = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        above = unfiltered_row(filtered[start], filtered[start + 1 : start + 1 + stride], above)
        rows += b"\0" + above

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    out = SIGNATURE + chunk(b"IHDR", header)
    out += b"".join(chunk(kind, body) for kind, body in kept)
    out += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as file:
        file.write(out)


if __name__ == "__main__":
    for picture in sys.argv[1:]:
        rewrite(picture)
