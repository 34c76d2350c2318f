#!/usr/bin/env bash
# Runs a test under a private X server, for the tests that start GTK
# through Qt's gtk3 platform theme, which needs a display even when the
# window itself is drawn offscreen, and for the tests of how the window
# meets a real window manager (--wm: Openbox, on that server only):
#   under_xvfb.sh [--wm] COMMAND [ARGUMENTS...]
# Ends with the command's status, or 77 (a skip) where Xvfb or Openbox is
# missing.
set -euo pipefail
wm=no
if [ "${1:-}" = --wm ]; then
    wm=yes
    shift
fi
if ! command -v Xvfb >/dev/null || ! command -v xauth >/dev/null; then
    echo "SKIP: Xvfb and xauth are not installed (packages xvfb, xauth)"
    exit 77
fi
if [ "$wm" = yes ] && ! command -v openbox >/dev/null; then
    echo "SKIP: Openbox is not installed (package openbox)"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/starloom-xvfb.XXXXXX")
# shellcheck source=../../scripts/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
wm_pid=''
trap '[ -z "$wm_pid" ] || { kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; }; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb "$work" || exit 1
if [ "$wm" = yes ]; then
    # Its own settings folder, and no session manager to register with;
    # it runs the startup command once it manages the screen.
    XDG_CONFIG_HOME=$work/wm-config openbox --sm-disable --startup "touch $work/wm-ready" \
        >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 200); do
        [ -e "$work/wm-ready" ] && break
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -e "$work/wm-ready" ]; then
        echo "Openbox did not start:" >&2
        cat "$work/wm.log" >&2
        exit 1
    fi
fi
# No session bus and no accessibility bridge for GTK to talk to. In a
# sanitizer build the bridge's strings, kept for the life of the process,
# would be GTK's one leak; it is not the program's.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus NO_AT_BRIDGE=1
printf 'leak:atk_bridge_adaptor_init\n' >"$work/lsan.supp"
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0
# On the X server itself, libxkbcommon-x11 copies X atom names with
# strndup(), which reads no further than the length given, yet a strict
# string check reads on to a terminating NUL that the X reply lacks.
[ -z "${ASAN_OPTIONS:-}" ] || [ "$wm" = no ] || export ASAN_OPTIONS=$ASAN_OPTIONS:strict_string_checks=0
status=0
"$@" || status=$?
exit "$status"
