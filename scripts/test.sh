#!/usr/bin/env bash
# Builds StarLoom and runs every test: the plain build, then the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then a short
# fuzzing run of the record-file reader and writer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

# The text fit tests need Hangul glyphs in the fonts Korean desktops set
# (Noto Sans CJK KR, NanumGothic) and a Latin one (DejaVu Sans), and one
# end-to-end test sets the font through Qt's gtk3 platform theme; the install
# tests check the desktop entry with desktop-file-validate and start it with
# GLib's gio, as a desktop would; the screen reader test reads the window over
# a private session bus (dbus) and accessibility bus (at-spi2-core) with
# pyatspi, for Debian's own python3; the window's boxes are tried under a
# real window manager, Openbox.
ensure_packages "${build_packages[@]}" "${run_packages[@]}" fonts-nanum fonts-noto-cjk fonts-dejavu-core \
    qt6-gtk-platformtheme openbox \
    xvfb xauth libx11-dev libxtst-dev clang libclang-rt-14-dev desktop-file-utils libglib2.0-bin \
    dbus at-spi2-core python3-pyatspi

stage() { echo "== $1 (after ${SECONDS}s)"; }

stage "plain build and tests"
# The benchmarks are not run here, only built, so that they keep building.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARLOOM_BENCHMARKS=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

# Every sanitizer report ends its process with a failure, and so fails its
# test. Leaks are checked too, with no suppressions: Qt's offscreen platform,
# its fonts and its dialogs leave nothing behind that LeakSanitizer reports.
stage "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=99:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=99"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARLOOM_SANITIZE=ON -DSTARLOOM_BENCHMARKS=ON
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs")

# A minute of fuzzing on a copy of the corpus, so that the inputs it finds do
# not pile up in the repository; run it longer by hand the same way.
stage "fuzzing the record-file reader and writer"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARLOOM_FUZZ=ON
cmake --build build-fuzz -j "$jobs" --target fuzz_recordformat
rm -rf build-fuzz/corpus-run && cp -r fuzz/corpus build-fuzz/corpus-run
build-fuzz/fuzz/fuzz_recordformat -max_total_time=60 -timeout=10 -max_len=512 -dict=fuzz/records.dict \
    -artifact_prefix=build-fuzz/ -print_final_stats=1 build-fuzz/corpus-run

stage "all passed"
