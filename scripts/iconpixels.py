#!/usr/bin/env python3
"""Writes src/ui/window/icons/iconpixels.inc, the window icon's pixels as the
program keeps them (ARGB32, one 0xAARRGGBB word a pixel), from
src/ui/window/icons/icon.png: the window shows its icon without decoding a PNG
and without loading Qt's image plugins at every start. Run by
scripts/icons.sh."""
import pathlib

from pngpixels import read_png

root = pathlib.Path(__file__).resolve().parent.parent
source = root / "src/ui/window/icons/icon.png"
target = root / "src/ui/window/icons/iconpixels.inc"

width, height, rgba = read_png(source)
pixels = [a << 24 | r << 16 | g << 8 | b for r, g, b, a in rgba]

out = [f"// The window icon, {width} x {height}, made from icon.png by scripts/iconpixels.py.",
       f"constexpr int iconWidth = {width};", f"constexpr int iconHeight = {height};",
       "constexpr quint32 iconPixels[] = {"]
for i in range(0, len(pixels), 8):
    out.append("    " + ", ".join(f"0x{p:08X}" for p in pixels[i:i + 8]) + ",")
out.append("};")
target.write_text("\n".join(out) + "\n")
