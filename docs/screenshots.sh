#!/usr/bin/env bash
# Takes the README's pictures of both modes from the built program with the
# sample records, under an Xvfb server of its own, with ImageMagick.
# usage: docs/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/xvfb.sh
ensure_packages xvfb xauth imagemagick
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

start_xvfb "$work" 640x480x24
export XDG_RUNTIME_DIR=$work

cp "$build/src/app/starloom" sample/stat.ini sample/idol.ini "$work/"
"$work/starloom" &
app_pid=$!
window=$("$xwin" wait "StarLoom V.2 - for QZ." "$app_pid")
sleep 0.5

shot() { import -window root -crop "$1+0+0" +repage "$2"; }

# Browse mode: 한별 (first row) checked against 콘서트 투어 (third job).
"$xwin" click "$window" 60 37
sleep 0.2
"$xwin" click "$window" 60 175
sleep 0.3
for _ in 1 2; do "$xwin" key Down; sleep 0.1; done
"$xwin" key Return
sleep 0.3
shot 497x197 docs/browse-mode.png

# Edit mode: a double click on 서아 (second row).
"$xwin" click "$window" 60 47
"$xwin" click "$window" 60 47
sleep 0.5
shot 497x307 docs/edit-mode.png

"$xwin" close "$window"
wait "$app_pid" || true
app_pid=
# The pictures must not change the sample files.
cmp sample/idol.ini "$work/idol.ini"
