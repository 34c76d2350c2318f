#!/usr/bin/env bash
# Builds StarLoom and starts it from run/, which gets the sample record files
# the first time (a user's own files there are never overwritten).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

korean_font=()
fc-list :lang=ko 2>/dev/null | grep -q . || korean_font=(fonts-nanum)
ensure_packages "${build_packages[@]}" "${run_packages[@]}" "${korean_font[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs" --target starloom

mkdir -p run
# Replaced, not overwritten in place: a program already running from run/
# keeps its file, and this start reaches its own "already open" message.
cp build/src/app/starloom run/starloom.new
mv -f run/starloom.new run/starloom
if [ ! -e run/stat.ini ] && [ ! -e run/idol.ini ]; then
    cp sample/stat.ini sample/idol.ini run/
fi
exec run/starloom
