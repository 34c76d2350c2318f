"""Reads the pixels of an 8-bit PNG with a palette, RGB or RGBA, not
interlaced: what rsvg-convert and the icon pictures are. Shared by the
icon scripts, so that they need nothing beyond Python itself."""
import struct
import sys
import zlib


def read_png(source):
    """Returns (width, height, pixels): pixels is a list of (r, g, b, a)
    tuples, row by row from the top."""
    data = source.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{source}: not a PNG")
    pos = 8
    chunks = {}
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    channels = {2: 3, 3: 1, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        sys.exit(f"{source}: only 8-bit palette, RGB or RGBA PNGs without interlacing")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        previous = line

    palette = chunks.get(b"PLTE", b"")
    alphas = chunks.get(b"tRNS", b"")
    pixels = []
    for line in rows:
        for x in range(width):
            if colour == 3:
                index = line[x]
                r, g, b = palette[3 * index:3 * index + 3]
                alpha = alphas[index] if index < len(alphas) else 255
            else:
                r, g, b = line[x * channels:x * channels + 3]
                alpha = line[x * channels + 3] if channels == 4 else 255
            pixels.append((r, g, b, alpha))
    return width, height, pixels
