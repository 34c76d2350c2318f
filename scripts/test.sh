#!/usr/bin/env bash
# Builds StarLoom and runs every test: the plain build, then the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and once more
# under clang's UndefinedBehaviorSanitizer, then a short fuzzing run of the
# record-file reader and writer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

# The text fit tests need Hangul glyphs in the fonts Korean desktops set
# (Noto Sans CJK KR, NanumGothic) and a Latin one (DejaVu Sans), and one
# end-to-end test sets the font through Qt's gtk3 platform theme; the install
# tests check the desktop entry with desktop-file-validate and start it with
# GLib's gio, as a desktop would; the screen reader test reads the window over
# a private session bus (dbus) and accessibility bus (at-spi2-core) with
# pyatspi, for Debian's own python3, which also reads each run's results, and
# another runs the screen reader Debian ships, Orca, on such a bus; the
# window's boxes are tried under a real window manager, Openbox; the screen's
# scale is set as X desktops set it, with xrdb.
ensure_packages "${build_packages[@]}" "${run_packages[@]}" fonts-nanum fonts-noto-cjk fonts-dejavu-core \
    qt6-gtk-platformtheme adwaita-qt6 openbox \
    xvfb xauth x11-xserver-utils libx11-dev libxtst-dev clang libclang-rt-14-dev desktop-file-utils libglib2.0-bin \
    dbus at-spi2-core python3 python3-pyatspi orca ibus ibus-hangul

# Every stage runs, whatever became of the ones before it, so that one
# failure does not hide another; the script then names the stages that
# failed and ends with a failure. A stage is a function that stops at its
# first failing command.
failed_stages=()
stage() { # name function
    echo "== $1 (after ${SECONDS}s)"
    local status=0
    set +e
    (set -e; "$2")
    status=$?
    set -e
    if [ "$status" -ne 0 ]; then
        echo "== FAILED: $1 (status $status)"
        failed_stages+=("$1")
    fi
}

# Runs the tests of a build folder, then says how many ran, passed and were
# skipped, and why each skipped test skipped; fails when a test failed.
run_tests() {
    local build=$1 status=0
    shift
    (cd "$build" && ctest --output-on-failure -j "$jobs" --output-junit junit.xml "$@") || status=$?
    echo "-- $build: $(python3 scripts/testsummary.py "$build/junit.xml")"
    return "$status"
}

# The benchmarks are not run here, only built, so that they keep building.
plain() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARLOOM_BENCHMARKS=ON
    cmake --build build -j "$jobs"
    run_tests build
}

# Every sanitizer report ends its process with a failure, and so fails its
# test. Leaks are checked too, with no suppressions: Qt's offscreen platform,
# its fonts and its dialogs leave nothing behind that LeakSanitizer reports.
sanitized() {
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=99:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=99"
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARLOOM_SANITIZE=ON -DSTARLOOM_BENCHMARKS=ON
    cmake --build build-asan -j "$jobs"
    run_tests build-asan
}

# clang's UndefinedBehaviorSanitizer checks what GCC's does not, such as a
# subtraction of pointers into two different objects; built with clang, as
# the fuzz target is, and ending its process at the first report. The
# install tests strip with GNU strip, as in the other builds: llvm-strip
# takes each "%" of a path for a random digit of its temporary file's name.
clang_undefined() {
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=99"
    CC=clang CXX=clang++ cmake -S . -B build-ubsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARLOOM_SANITIZE_UNDEFINED=ON \
        -DSTARLOOM_BENCHMARKS=ON -DCMAKE_STRIP="$(command -v strip)"
    cmake --build build-ubsan -j "$jobs"
    run_tests build-ubsan
}

# A little over a minute of fuzzing on a copy of the corpus, so that the
# inputs it finds do not pile up in the repository; run it longer by hand the
# same way. Short inputs first, where most of the code is; then long ones,
# from the corpus's long-line seeds and up to 20,000 bytes from the start
# (-len_control=0), for the lines of over 4 KiB that a table splits once for
# all their fields.
fuzzing() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARLOOM_FUZZ=ON
    cmake --build build-fuzz -j "$jobs" --target fuzz_recordformat
    rm -rf build-fuzz/corpus-run && cp -r fuzz/corpus build-fuzz/corpus-run
    fuzz 45 512
    fuzz 30 20000 -len_control=0
}
fuzz() { # seconds max_len [libFuzzer options...]
    build-fuzz/fuzz/fuzz_recordformat -max_total_time="$1" -timeout=10 -max_len="$2" "${@:3}" -dict=fuzz/records.dict \
        -artifact_prefix=build-fuzz/ -print_final_stats=1 build-fuzz/corpus-run
}

stage "plain build and tests" plain
stage "tests under AddressSanitizer and UndefinedBehaviorSanitizer" sanitized
stage "tests under clang's UndefinedBehaviorSanitizer" clang_undefined
stage "fuzzing the record-file reader and writer" fuzzing

if [ ${#failed_stages[@]} -gt 0 ]; then
    echo "== ${#failed_stages[@]} stage(s) FAILED (after ${SECONDS}s):"
    printf '   %s\n' "${failed_stages[@]}"
    exit 1
fi
echo "== all passed (after ${SECONDS}s)"
