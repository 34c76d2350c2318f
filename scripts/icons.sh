#!/usr/bin/env bash
# Draws the desktop icons, desktop/icons/SIZExSIZE/starloom.png, and the
# Windows icon, src/ui/window/icons/icon.ico, from src/ui/window/icons/icon.svg. The
# pictures are kept in the repository, so a build needs no converter; run
# this again after a change to the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages librsvg2-bin python3

for size in 16 32 48 64 128 256; do
    mkdir -p "desktop/icons/${size}x${size}"
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "desktop/icons/${size}x${size}/starloom.png" src/ui/window/icons/icon.svg
done

# The sizes Windows asks an icon for: Explorer's views, the taskbar, the
# title bar and shortcuts at 100 % to 250 % display scaling.
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
ico_pictures=()
for size in 16 20 24 32 40 48 64 256; do
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "$pictures/$size.png" src/ui/window/icons/icon.svg
    ico_pictures+=("$pictures/$size.png")
done
python3 scripts/iconfile.py src/ui/window/icons/icon.ico "${ico_pictures[@]}"

# The window's own icon, as pixels built into the program.
python3 scripts/iconpixels.py
