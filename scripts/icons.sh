#!/usr/bin/env bash
# Draws the desktop icons, desktop/icons/SIZExSIZE/starloom.png, from
# src/ui/icons/icon.svg. The pictures are kept in the repository, so a build
# needs no converter; run this again after a change to the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages librsvg2-bin

for size in 16 32 48 64 128 256; do
    mkdir -p "desktop/icons/${size}x${size}"
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "desktop/icons/${size}x${size}/starloom.png" src/ui/icons/icon.svg
done

# The window's own icon, as pixels built into the program.
ensure_packages python3
python3 scripts/iconpixels.py
