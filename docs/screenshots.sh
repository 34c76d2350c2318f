#!/usr/bin/env bash
# Takes the README's pictures of both modes from the built program with the
# sample records, under an Xvfb server of its own, with ImageMagick.
# usage: docs/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages xvfb imagemagick
build=${1:-build}
xwin=$build/tests/e2e/xwin
work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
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
