#!/usr/bin/env python3
"""Writes a Windows icon file from square PNG pictures of the icon, one a
size: iconfile.py OUT.ico PICTURE.png...

Sizes below 256 are stored as 32-bit bitmaps with their transparency mask,
which every part of Windows reads; the 256-pixel picture is stored as the
PNG itself, as Windows Vista and later read it, which keeps the file small.
Run by scripts/icons.sh."""
import pathlib
import struct
import sys

from pngpixels import read_png


def bitmap_entry(width, height, pixels):
    # A device-independent bitmap of twice the height: the colour rows,
    # then the mask rows, both from the bottom up. A mask bit of 1 is a
    # transparent pixel, for the parts of Windows that ignore alpha.
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = bytearray()
    for y in reversed(range(height)):
        for r, g, b, a in pixels[y * width:(y + 1) * width]:
            colours += bytes((b, g, r, a))
    mask_stride = (width + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(height)):
        row = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(pixels[y * width:(y + 1) * width]):
            if a == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + colours + mask


def main():
    target = pathlib.Path(sys.argv[1])
    entries = []
    for name in sys.argv[2:]:
        source = pathlib.Path(name)
        width, height, pixels = read_png(source)
        if width != height or not 1 <= width <= 256:
            sys.exit(f"{source}: {width}x{height}, not a square of 1 to 256 pixels")
        data = source.read_bytes() if width == 256 else bitmap_entry(width, height, pixels)
        entries.append((width, data))
    entries.sort(key=lambda entry: entry[0])

    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for width, data in entries:
        # 0 stands for 256 in the one-byte width and height.
        side = width % 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in entries:
        out += data
    target.write_bytes(bytes(out))


main()
