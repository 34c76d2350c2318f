#!/usr/bin/env bash
# Runs the real StarLoom program under its own Xvfb server and drives it as
# a user and a window manager would. One scenario a run:
#   e2e.sh SCENARIO STARLOOM XWIN FIXTURES
# The program gets a folder of its own with copies of the fixture record
# files, so that it reads and writes them beside the executable.
set -euo pipefail

scenario=$1 starloom=$2 xwin=$3 fixtures=$4
title='StarLoom V.2 - for QZ.'

work=$(mktemp -d "${TMPDIR:-/tmp}/starloom-e2e.XXXXXX")
xvfb_pid='' app_pids=()
cleanup() {
    local pid
    for pid in "${app_pids[@]}" $xvfb_pid; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL ($scenario): $*" >&2
    if [ -s "$work/app.log" ]; then
        echo "--- what the program printed:" >&2
        tail -n 60 "$work/app.log" >&2
    fi
    exit 1
}

# Our own server on a free display, with a cookie so that no one else on the
# machine can connect to it while the test runs.
start_x() {
    local cookie number
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    export XAUTHORITY=$work/Xauthority
    : >"$XAUTHORITY"
    xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
    Xvfb -displayfd 5 -auth "$XAUTHORITY" -nolisten tcp -screen 0 1024x768x24 \
        5>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        number=$(head -n1 "$work/display" 2>/dev/null || true)
        [ -n "$number" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
        sleep 0.05
    done
    [ -n "$number" ] || fail "Xvfb gave no display number"
    xauth -q -f "$XAUTHORITY" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
    export DISPLAY=:$number
}

# The program folder: the executable and the fixture record files.
prepare_folder() {
    mkdir -p "$work/app"
    cp "$starloom" "$work/app/starloom"
    cp "$fixtures/stat.ini" "$fixtures/idol.ini" "$work/app/"
    # The folder lock lives in the runtime folder; a private one keeps the
    # test apart from a StarLoom the user may have open.
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# No session bus: the program has none to talk to, and libdbus would
# otherwise try to start one through the X server.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus

# Starts the program; its process id is left in $app_pid. In a sanitizer
# build, strict string checks stay off for it: libxkbcommon-x11 copies X
# atom names with strndup(), which reads no further than the length given,
# yet the strict check reads on to a terminating NUL that the X reply does
# not have. Every other check stays as the test command set it.
start_app() {
    local asan=${ASAN_OPTIONS:-}
    [ -z "$asan" ] || asan=$asan:strict_string_checks=0
    QT_QPA_PLATFORM=xcb ASAN_OPTIONS=$asan "$work/app/starloom" >>"$work/app.log" 2>&1 &
    app_pid=$!
    app_pids+=("$app_pid")
}

# Waits up to ten seconds for a process to end; its exit code is left in
# $status.
wait_exit() {
    local pid=$1
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null && fail "process $pid still runs"
    status=0
    wait "$pid" || status=$?
}

window_of() {
    "$xwin" wait "$title" "$1" 10000 || fail "no window of process $1"
}

expect_size() {
    local size
    size=$("$xwin" size "$1")
    [ "$size" = "$2" ] || fail "window is $size, expected $2 ($3)"
}

expect_saved() {
    cmp "$work/app/stat.ini" "$fixtures/stat.saved" || fail "stat.ini differs from stat.saved"
    cmp "$work/app/idol.ini" "${1:-$fixtures/idol.saved}" || fail "idol.ini differs from what was expected"
}

expect_untouched() {
    cmp "$work/app/stat.ini" "$fixtures/stat.ini" || fail "stat.ini was changed"
    cmp "$work/app/idol.ini" "$fixtures/idol.ini" || fail "idol.ini was changed"
}

# Client points of the controls used below: the centre of each.
click_control() {
    local window=$1 x=$2 y=$3 width=$4 height=$5
    "$xwin" click "$window" $((x + width / 2)) $((y + height / 2))
    sleep 0.1
}

# Adds the idol "Nova 별" (MC, 11 to 55) through the window's own controls,
# as a user would with the mouse and the keyboard, and leaves in
# $work/idol.expected what idol.ini then holds after a save.
add_nova() {
    local window=$1
    "$xwin" focus "$window"
    click_control "$window" 384 112 105 17        # cmdAdd, 아이돌 추가
    expect_size "$window" 497x307 "edit mode after 아이돌 추가"
    click_control "$window" 32 240 73 18          # txtName
    "$xwin" type 'Nova 별'
    for i in 0 1 2 3 4; do
        click_control "$window" $((136 + 72 * i)) 240 57 18   # txtStat(i)
        "$xwin" type "$((i + 1))$((i + 1))"
    done
    click_control "$window" 32 264 73 20          # cmbSet: its list opens
    "$xwin" type M                                # the entry MC
    "$xwin" key Return
    sleep 0.1
    click_control "$window" 320 264 73 25         # cmdSave, 저장(&S)
    expect_size "$window" 497x197 "browse mode after 저장"
    cp "$fixtures/idol.saved" "$work/idol.expected"
    printf 'Nova 별,MC,11,22,33,44,55\r\n' | iconv -f UTF-8 -t CP949 >>"$work/idol.expected"
}

start_x
prepare_folder

case $scenario in
close_saves)
    # Open, then close with the title bar's close button: both files are
    # written back in the record format.
    start_app
    window=$(window_of "$app_pid")
    [ "$("$xwin" title "$window")" = "$title" ] || fail "wrong title"
    expect_size "$window" 497x197 "browse mode"
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    expect_saved
    ;;

add_idol)
    # Add an idol through the window itself, as a user would with the
    # mouse and the keyboard, then close: its line follows the loaded rows.
    start_app
    window=$(window_of "$app_pid")
    add_nova "$window"
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    if ! cmp -s "$work/app/idol.ini" "$work/idol.expected"; then
        iconv -f CP949 -t UTF-8 "$work/app/idol.ini" | cat -A >&2 || true
        fail "the added idol is not the last line of idol.ini"
    fi
    expect_saved "$work/idol.expected"
    ;;

close_in_edit_mode)
    # The close button works in edit mode too; what stands in the panel
    # without 저장 is not part of the roster, so the files come back as
    # after a plain close.
    start_app
    window=$(window_of "$app_pid")
    "$xwin" focus "$window"
    click_control "$window" 384 112 105 17        # cmdAdd, 아이돌 추가
    expect_size "$window" 497x307 "edit mode after 아이돌 추가"
    click_control "$window" 32 240 73 18          # txtName
    "$xwin" type 'Unsaved'
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close in edit mode"
    expect_saved
    ;;

sigterm_saves)
    # A logout ends the program with SIGTERM: it saves as a close does.
    start_app
    window=$(window_of "$app_pid")
    kill -TERM "$app_pid"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
    expect_saved
    ;;

second_start)
    # While one program has the folder open, a second start says so in a
    # message box and ends with code 1, the files untouched.
    start_app
    first=$app_pid
    first_window=$(window_of "$first")
    start_app
    second=$app_pid
    box=$(window_of "$second")
    [ "$box" != "$first_window" ] || fail "second start showed no window of its own"
    size=$("$xwin" size "$box")
    [ "$size" != 497x197 ] || fail "second start opened a main window"
    "$xwin" close "$box"
    wait_exit "$second"
    [ "$status" -eq 1 ] || fail "second start ended with code $status, expected 1"
    expect_untouched
    "$xwin" close "$first_window"
    wait_exit "$first"
    [ "$status" -eq 0 ] || fail "first program ended with code $status"
    expect_saved

    # A program killed outright leaves its lock behind; the next start
    # sees that its owner is gone and opens the window.
    cp "$fixtures/stat.ini" "$fixtures/idol.ini" "$work/app/"
    start_app
    killed=$app_pid
    window_of "$killed" >/dev/null
    kill -KILL "$killed"
    wait_exit "$killed"
    ls "$XDG_RUNTIME_DIR"/starloom-*.lock >/dev/null 2>&1 || fail "SIGKILL left no lock file"
    expect_untouched
    start_app
    window=$(window_of "$app_pid")
    expect_size "$window" 497x197 "start after a stale lock"
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after the stale lock"
    expect_saved
    ;;

conflict_copy)
    # Another program adds an idol to idol.ini while the window is open, in
    # which the user adds one too. The close keeps the other program's file
    # and puts the session's roster beside it; closed by a signal, the
    # program says where on standard error.
    start_app
    window=$(window_of "$app_pid")
    add_nova "$window"
    printf 'Other,MC,1,2,3,4,5\r\n' >>"$work/app/idol.ini"
    cp "$work/app/idol.ini" "$work/idol.other"
    kill -TERM "$app_pid"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
    cmp "$work/app/idol.ini" "$work/idol.other" || fail "the other program's idol.ini was overwritten"
    cmp "$work/app/stat.ini" "$fixtures/stat.saved" || fail "stat.ini differs from stat.saved"
    copies=("$work/app/idol (충돌 "*").ini")
    [ ${#copies[@]} -eq 1 ] && [ -f "${copies[0]}" ] || fail "no conflict copy beside idol.ini: $(ls "$work/app")"
    cmp "${copies[0]}" "$work/idol.expected" || fail "the conflict copy is not the session's roster"
    grep -qF "${copies[0]}" "$work/app.log" || fail "standard error does not name the conflict copy"
    ;;

*)
    fail "unknown scenario"
    ;;
esac
echo "PASS ($scenario)"
