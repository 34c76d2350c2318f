#!/usr/bin/env bash
# Runs a test under a private X server, for the tests that start GTK
# through Qt's gtk3 platform theme, which needs a display even when the
# window itself is drawn offscreen:
#   under_xvfb.sh COMMAND [ARGUMENTS...]
# Ends with the command's status, or 77 (a skip) where Xvfb is missing.
set -euo pipefail
if ! command -v Xvfb >/dev/null || ! command -v xauth >/dev/null; then
    echo "SKIP: Xvfb and xauth are not installed (packages xvfb, xauth)"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/starloom-xvfb.XXXXXX")
# shellcheck source=../../scripts/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb "$work" || exit 1
# No session bus and no accessibility bridge for GTK to talk to. In a
# sanitizer build the bridge's strings, kept for the life of the process,
# would be GTK's one leak; it is not the program's.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus NO_AT_BRIDGE=1
printf 'leak:atk_bridge_adaptor_init\n' >"$work/lsan.supp"
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0
status=0
"$@" || status=$?
exit "$status"
