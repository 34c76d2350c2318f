#!/usr/bin/env bash
# Takes the README's pictures of both modes, and of the fit table beside the
# window, from the built program with the
# sample records, under an Xvfb server of its own, with ImageMagick, on a
# desktop as Korean users have it: Noto Sans CJK KR at GNOME's 11 pt, set
# through Qt's gtk3 platform theme.
# usage: docs/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/xvfb.sh
ensure_packages xvfb xauth imagemagick fonts-noto-cjk qt6-gtk-platformtheme
build=${1:-build}
xwin=$build/tests/e2e/xwin
for needed in "$build/src/app/starloom" "$xwin"; do
    [ -x "$needed" ] || { echo "$needed is missing: build $build first (with its tests)" >&2; exit 1; }
done
work=$(mktemp -d)
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

# Wide enough for the fit table beside the window.
start_xvfb "$work" 2400x800x24
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORMTHEME=gtk3
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
printf '[Settings]\ngtk-font-name=Noto Sans CJK KR 11\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"

cp "$build/src/app/starloom" sample/stat.ini sample/idol.ini "$work/"
"$work/starloom" &
app_pid=$!
window=$("$xwin" wait "StarLoom V.2 - for QZ." "$app_pid")
sleep 0.5

shot() { import -window root -crop "$1+0+0" +repage "$2"; }

# The points clicked below are those of this font's layout, grown from 497
# to 932 pixels wide so that its text fits.
size=$("$xwin" size "$window")
[ "$size" = 932x369 ] || { echo "the window is $size, not 932x369: the points clicked below are off" >&2; exit 1; }

# Browse mode: 한별 (first row) checked against 콘서트 투어 (third job).
"$xwin" click "$window" 100 54
sleep 0.2
"$xwin" click "$window" 100 327
sleep 0.3
for _ in 1 2; do "$xwin" key Down; sleep 0.1; done
"$xwin" key Return
sleep 0.3
shot 932x369 docs/browse-mode.png

# The fit table, opened with Ctrl+J from the job list, beside the window;
# Escape closes it and gives the keyboard back to the window.
"$xwin" key Ctrl+j
fit=$("$xwin" wait "직업 적합표" "$app_pid")
sleep 0.5
read -r fit_x fit_y < <("$xwin" place "$fit")
fit_size=$("$xwin" size "$fit")
fit_w=${fit_size%x*} fit_h=${fit_size#*x}
[ "$fit_y" -eq 0 ] && [ "$fit_x" -ge 932 ] || { echo "the fit table ($fit_size) is at $fit_x,$fit_y, not beside the window" >&2; exit 1; }
height=$((fit_h > 369 ? fit_h : 369))
shot "$((fit_x + fit_w))x$height" docs/fit-window.png
"$xwin" key Escape
sleep 0.3

# Edit mode: a double click on 서아 (second row).
"$xwin" click "$window" 100 79
"$xwin" click "$window" 100 79
sleep 0.5
shot 932x576 docs/edit-mode.png

"$xwin" close "$window"
wait "$app_pid" || true
app_pid=
# The pictures must not change the sample files.
cmp sample/idol.ini "$work/idol.ini"
