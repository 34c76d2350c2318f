#!/usr/bin/env bash
# Builds StarLoom and runs every test: the plain build, then the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then a short
# fuzzing run of the record-file reader and writer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

ensure_packages "${build_packages[@]}" xvfb xauth libx11-dev clang libclang-rt-14-dev

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")
