#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, for ctest (the Windows
# build's CMAKE_CROSSCOMPILING_EMULATOR): the Qt variables that a test sets
# (QT_QPA_PLATFORM, QT_SCALE_FACTOR) reach the program. Wine keeps every
# QT_ variable out of a Windows program's environment, since they are meant
# for the Linux Qt, so they are set inside Wine by cmd. Qt's test output goes
# to standard output, as with a console. WINEPREFIX and WINEPATH come from
# scripts/windows.sh.
set -euo pipefail
# Wine's Z: drive is the root of this machine.
program=Z:${1//\//\\}
shift
sets='set QT_FORCE_STDERR_LOGGING=1&& '
while IFS= read -r name; do
    sets+="set $name=${!name}&& "
done < <(compgen -e | grep '^QT_' || true)
exec wine cmd /c "$sets$program $*"
