#!/usr/bin/env bash
# Runs the real StarLoom program under its own Xvfb server and drives it as
# a user and a window manager would. One scenario a run:
#   e2e.sh SCENARIO STARLOOM XWIN FIXTURES [DESKTOPLABEL]
# The program gets a folder of its own with copies of the fixture record
# files, so that it reads and writes them beside the executable.
set -euo pipefail

scenario=$1 starloom=$2 xwin=$3 fixtures=$4 desktoplabel=${5:-}
title='StarLoom V.2 - for QZ.'

work=$(mktemp -d "${TMPDIR:-/tmp}/starloom-e2e.XXXXXX")
xvfb_pid='' app_pids=() term_pids=()
cleanup() {
    end_processes
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL ($scenario): $*" >&2
    show_tail "$work/app.log" "what the program printed" 60
    exit 1
}
# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The controls are found where the program under test places them.
read_layout "$starloom"

# Our own server on a free display, with a cookie so that no one else on the
# machine can connect to it while the test runs.
# shellcheck source=../../scripts/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
start_x() {
    command -v Xvfb >/dev/null || skip_all "Xvfb is not installed (xvfb)"
    command -v xauth >/dev/null || skip_all "xauth is not installed (xauth)"
    start_xvfb "$work" 1024x768x24 || fail "Xvfb did not start"
}

# The program folder: the executable and the fixture record files.
prepare_folder() {
    mkdir -p "$work/app"
    cp "$starloom" "$work/app/starloom"
    cp "$fixtures/stat.ini" "$fixtures/idol.ini" "$work/app/"
    # The program locks its own folder, which is the test's alone; where a
    # folder cannot take that lock, the lock file goes to the runtime
    # folder, and a private one keeps the test apart from the user's.
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# No session bus: the program has none to talk to, and libdbus would
# otherwise try to start one through the X server.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus

# Starts the program; its process id is left in $app_pid.
start_app() {
    start_command "$work/app/starloom"
}

window_of() {
    "$xwin" wait "$title" "$1" 10000 || fail "no window of process $1"
}

expect_size() {
    local size
    size=$("$xwin" size "$1")
    [ "$size" = "$2" ] || fail "window is $size, expected $2 ($3)"
}

# Expects a size within two pixels of another in each direction.
expect_near() { # size expected what
    local w=${1%x*} h=${1#*x} ew=${2%x*} eh=${2#*x}
    [ $((w - ew)) -ge -2 ] && [ $((w - ew)) -le 2 ] && [ $((h - eh)) -ge -2 ] && [ $((h - eh)) -le 2 ] \
        || fail "window is $1, expected $2 within two pixels ($3)"
}

expect_saved() {
    cmp "$work/app/stat.ini" "$fixtures/stat.saved" || fail "stat.ini differs from stat.saved"
    cmp "$work/app/idol.ini" "${1:-$fixtures/idol.saved}" || fail "idol.ini differs from what was expected"
}

expect_untouched() {
    cmp "$work/app/stat.ini" "$fixtures/stat.ini" || fail "stat.ini was changed"
    cmp "$work/app/idol.ini" "$fixtures/idol.ini" || fail "idol.ini was changed"
}

# idol.saved with the idols of add_idol_in appended, in the record format.
expect_idols_added() {
    local name
    cp "$fixtures/idol.saved" "$work/idol.expected"
    for name in "$@"; do
        printf '%s,MC,11,22,33,44,55\r\n' "$name" | iconv -f UTF-8 -t CP949 >>"$work/idol.expected"
    done
    if ! cmp -s "$work/app/idol.ini" "$work/idol.expected"; then
        iconv -f CP949 -t UTF-8 "$work/app/idol.ini" | cat -A >&2 || true
        fail "idol.ini does not hold the loaded rows and then $*"
    fi
    expect_saved "$work/idol.expected"
}

# A home folder of the test's own: a roster that a session's end could not
# save goes to a copy in the documents folder, never the user's.
use_private_home() {
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
    rm -rf "$HOME"
    mkdir -p "$HOME"
}

# The roster of the session, with the idols named appended, is in a
# conflict copy in the private home's documents folder, which standard
# error names; the copy is then taken away for the next round.
expect_rescued() {
    local name copies
    cp "$fixtures/idol.saved" "$work/idol.expected"
    for name in "$@"; do
        printf '%s,MC,11,22,33,44,55\r\n' "$name" | iconv -f UTF-8 -t CP949 >>"$work/idol.expected"
    done
    copies=("$HOME/Documents/idol (충돌 "*").ini")
    [ ${#copies[@]} -eq 1 ] && [ -f "${copies[0]}" ] || fail "no copy of the roster in the documents folder: $(ls -A "$HOME" "$HOME/Documents" 2>&1)"
    cmp -s "${copies[0]}" "$work/idol.expected" || fail "the copy in the documents folder is not the session's roster"
    grep -qF "${copies[0]}" "$work/app.log" || fail "standard error does not name the copy in the documents folder"
    rm -f "${copies[0]}"
}

# A second start that must be refused: its message box comes up, the line
# it also writes on standard error holds $2, and closing the box ends the
# program with code 1. The rest of the arguments are its command line.
expect_refused() {
    local what=$1 text=$2 box
    shift 2
    : >"$work/app.log"
    start_command "$@"
    box=$(window_of "$app_pid")
    [ "$("$xwin" size "$box")" != 497x197 ] || fail "$what: a second main window opened"
    "$xwin" close "$box"
    wait_exit "$app_pid"
    [ "$status" -eq 1 ] || fail "$what: ended with code $status, expected 1"
    grep -qF "$text" "$work/app.log" || fail "$what: the program did not say \"$text\""
}

# Starts the program and expects its window in browse mode; a close then
# ends it with code 0 and writes both files as after a plain close.
expect_opens_and_saves() {
    local what=$1 window
    start_app
    window=$(window_of "$app_pid")
    expect_size "$window" 497x197 "$what"
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status: $what"
    expect_saved
}

# The program folder holds the program and its two files, nothing more but
# the files a save replaced, which stay hidden until the next start.
expect_only_record_files() {
    [ "$(ls -A "$work/app" | grep -v '^\.[a-z]*\.ini\.starloom-kept-' | sort | tr '\n' ' ')" = "idol.ini starloom stat.ini " ] \
        || fail "$1: the program folder holds $(ls -A "$work/app" | tr '\n' ' ')"
}

# Ends the X server under the running program, which then ends with code
# 1 and says $1 on standard error.
lose_display() {
    kill -KILL "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=''
    wait_exit "$app_pid"
    [ "$status" -eq 1 ] || fail "exit code $status after the display was lost, expected 1"
    grep -qF "$1" "$work/app.log" || fail "after the display was lost the program did not say \"$1\""
}

# With the roster's menu open: chooses 아이돌 삭제(&D) and waits for its
# question.
ask_delete() {
    type_text d
    "$xwin" wait '아이돌 삭제' "$app_pid" 10000 >/dev/null || fail "the Delete question did not open"
    settle "$focused"
}

# With the roster's menu open: deletes the idol, answering 예, the default.
delete_from_menu() {
    ask_delete
    keys Return
}

# Undo, redo and the sorted roster, from the keyboard alone: Up from the
# roster's first row onto the header and Space sort the roster by name (서아,
# 한별, Jiho); on the sorted roster Ctrl+Home picks 서아, whose delete Ctrl+Z
# takes back; Jiho saved with 99 and 5 typed, the 5 undone in its own box
# first, then the Save undone with Ctrl+Z and redone with Ctrl+Shift+Z; 한별
# deleted, the delete undone and redone with Ctrl+Y. The close writes what the
# roster shows, in the file's own order. The window manager's part is only to
# give the window the focus, at the start and after each question box.
scenario_undo_and_sort_keys() {
    local window
    start_app
    window=$(window_of "$app_pid")
    focus_window "$window"
    keys Up space Down                            # sorted by name, back on the roster
    keys Ctrl+Home Menu                           # 서아, first by name, and its menu
    delete_from_menu
    focus_window "$window"                        # as a window manager gives it back
    keys Ctrl+z                                   # 서아 comes back
    keys Ctrl+End Return                          # Jiho, Modify
    await_size "$window" 497x307 "edit mode after Return on the sorted roster"
    keys Tab Tab Tab                              # to txtStat(0), its text selected
    type_text 99
    keys Tab                                      # txtStat(1), its text selected
    type_text 5
    keys Ctrl+z                                   # the box's own typing: 44 again
    keys Alt+s
    await_size "$window" 497x197 "browse mode after Alt+S"
    keys Ctrl+z Ctrl+Shift+z                      # the Save undone and redone
    keys Up Menu                                  # 한별 and its menu
    delete_from_menu
    focus_window "$window"
    keys Ctrl+z Ctrl+y                            # the delete undone and redone
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    { sed -n 2p "$fixtures/idol.saved"; printf 'Jiho,MC,99,44,79,35,71\r\n' | iconv -f UTF-8 -t CP949; } \
        >"$work/idol.expected"
    if ! cmp -s "$work/app/idol.ini" "$work/idol.expected"; then
        iconv -f CP949 -t UTF-8 "$work/app/idol.ini" | cat -A >&2 || true
        fail "idol.ini is not the roster the keys made"
    fi
    expect_saved "$work/idol.expected"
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
    add_idol_in "$window" 'Nova 별'
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    expect_idols_added 'Nova 별'
    ;;

first_start_samples)
    # A program folder with no record file and the samples in sample/, as
    # the Windows zip brings them: the start copies them in before it reads
    # them, an idol added goes after the sample roster, and a start that
    # finds one record file copies no sample beside it.
    samples=$(dirname "${BASH_SOURCE[0]}")/../../sample
    rm "$work/app/stat.ini" "$work/app/idol.ini"
    mkdir "$work/app/sample"
    cp "$samples/stat.ini" "$samples/idol.ini" "$work/app/sample/"
    start_app
    window=$(window_of "$app_pid")
    cmp "$work/app/stat.ini" "$samples/stat.ini" || fail "stat.ini is not the sample's copy"
    cmp "$work/app/idol.ini" "$samples/idol.ini" || fail "idol.ini is not the sample's copy"
    add_idol_in "$window" 'Nova 별'
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    cp "$samples/idol.ini" "$work/idol.expected"
    printf 'Nova 별,MC,11,22,33,44,55\r\n' | iconv -f UTF-8 -t CP949 >>"$work/idol.expected"
    cmp "$work/app/idol.ini" "$work/idol.expected" || fail "idol.ini does not hold the sample roster and then Nova 별"
    cmp "$work/app/stat.ini" "$samples/stat.ini" || fail "the close changed stat.ini"
    rm "$work/app/idol.ini"
    start_app
    window=$(window_of "$app_pid")
    [ ! -e "$work/app/idol.ini" ] || fail "a start beside the player's stat.ini copied the sample idol.ini"
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after the second close"
    [ ! -s "$work/app/idol.ini" ] || fail "the second start's close wrote a roster it never had"
    cmp "$work/app/stat.ini" "$samples/stat.ini" || fail "the second start changed stat.ini"
    ;;

folder_not_utf8)
    # A Windows zip brings the program folder as 스타 in code page 949 bytes,
    # and the program is started from another folder that holds record
    # files of its own: it reads and writes the files beside itself, and
    # locks its own folder, never the working folder's.
    cp949=$'\xbd\xba\xc5\xb8'
    mv "$work/app" "$work/$cp949"
    mkdir "$work/other"
    printf 'Other,1,2,3,4,5\r\n' >"$work/other/stat.ini"
    printf 'Elsewhere,MC,1,2,3,4,5\r\n' >"$work/other/idol.ini"
    cp -a "$work/other" "$work/other.before"
    cd "$work/other"
    start_command "../$cp949/starloom"
    cd "$work"
    window=$(window_of "$app_pid")
    ! ls "$XDG_RUNTIME_DIR"/starloom-*.lock >/dev/null 2>&1 || fail "the folder was not locked itself"
    add_idol_in "$window" 'Nova 별'
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    diff -r "$work/other.before" "$work/other" >&2 || fail "the working folder's files were changed"
    mv "$work/$cp949" "$work/app"
    expect_idols_added 'Nova 별'
    expect_only_record_files "after a start from another folder"
    ;;

close_in_edit_mode)
    # The close button works in edit mode too; what stands in the panel
    # without 저장 is not part of the roster, so the files come back as
    # after a plain close.
    start_app
    window=$(window_of "$app_pid")
    start_new_idol "$window"
    type_text 'Unsaved'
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

    # A program killed outright takes its lock with it: the kernel drops
    # the lock on the folder with the process, and no lock file is left
    # anywhere, so the next start opens the window.
    cp "$fixtures/stat.ini" "$fixtures/idol.ini" "$work/app/"
    start_app
    killed=$app_pid
    window_of "$killed" >/dev/null
    kill -KILL "$killed"
    wait_exit "$killed"
    ! ls "$XDG_RUNTIME_DIR"/starloom-*.lock >/dev/null 2>&1 || fail "SIGKILL left a lock file in the runtime folder"
    expect_only_record_files "after SIGKILL"
    expect_untouched
    expect_opens_and_saves "start after SIGKILL"
    ;;

second_start_any_path)
    # Window A holds the folder. Starts that reach it another way are refused
    # all the same: through a symbolic link, with another runtime folder or
    # none, through a bind mount, as another user. Each knock brings A to
    # the front. Only A's change reaches the files.
    start_app
    first=$app_pid
    first_window=$(window_of "$first")
    add_idol_in "$first_window" FromA
    start_cover "$work/cover"
    "$xwin" above "$cover_window" "$first_window" 2>/dev/null || fail "the cover window is not above A"

    busy='StarLoom이 이미 이 폴더의 파일로 열려 있습니다.'
    ln -s app "$work/link"
    expect_refused "start through a symbolic link" "$busy" "$work/link/starloom"
    await_above "$first_window" "$cover_window" || fail "the second start did not bring A to the front"

    mkdir -m 700 "$work/runtime2"
    expect_refused "start with another runtime folder" "$busy" \
        env XDG_RUNTIME_DIR="$work/runtime2" "$work/app/starloom"
    expect_refused "start without a runtime folder" "$busy" env -u XDG_RUNTIME_DIR "$work/app/starloom"

    why=$(why_no_mount_namespace "$work/app")
    if [ -z "$why" ]; then
        mkdir "$work/bind"
        expect_refused "start through a bind mount" "$busy" unshare -m sh -c \
            'mount --bind "$1" "$2" && exec "$2/starloom"' sh "$work/app" "$work/bind"
    else
        skip_part "the start through a bind mount: $why"
    fi

    why=$(why_no_other_user)
    if [ -z "$why" ]; then
        # The folder is shared: the other user may read and run it. The
        # user gets a runtime folder and the X cookie of its own.
        chmod 711 "$work"
        mkdir -m 700 "$work/runtime-nobody"
        cp "$XAUTHORITY" "$work/xauth-nobody"
        chown nobody "$work/runtime-nobody" "$work/xauth-nobody"
        # A's window answers no knock of another user's: that start cannot
        # tell A from any other program, and says so.
        expect_refused "start as another user" '다른 프로그램이 이 폴더의 파일을 쓰고 있어서 창을 열지 않습니다.' \
            env XDG_RUNTIME_DIR="$work/runtime-nobody" XAUTHORITY="$work/xauth-nobody" \
            setpriv --reuid=nobody --regid=nogroup --clear-groups "$work/app/starloom"
        # A user who may enter the folder but not read it cannot reach its
        # lock, and is refused rather than given a lock of their own.
        chmod 733 "$work/app"
        expect_refused "start as another user who may not read the folder" \
            "StarLoom이 이 폴더의 파일을 잠그지 못해 창을 열지 않습니다. ($work/app)" \
            env XDG_RUNTIME_DIR="$work/runtime-nobody" XAUTHORITY="$work/xauth-nobody" \
            setpriv --reuid=nobody --regid=nogroup --clear-groups "$work/app/starloom"
        chmod 755 "$work/app"
        ! ls "$work/runtime-nobody"/starloom-*.lock >/dev/null 2>&1 || fail "the other user got a lock file of their own"
    else
        skip_part "the start as another user: $why"
    fi

    kill -KILL "$cover_pid"
    expect_untouched
    "$xwin" close "$first_window"
    wait_exit "$first"
    [ "$status" -eq 0 ] || fail "first program ended with code $status"
    expect_idols_added FromA
    ;;

lock_held_by_other_program)
    # Any program that may read the folder can take its lock: with no
    # StarLoom there to answer the knock, the start says that another
    # program holds the folder and how to get on, not that a StarLoom
    # window is open; the files are left alone. Once that program ends, the
    # window opens.
    # This shell holds it, on the folder opened for reading, as flock(1)
    # or any other program can.
    command -v flock >/dev/null || skip_all "flock is not installed (util-linux)"
    exec 9<"$work/app"
    flock -n -x 9 || fail "could not lock the program folder"
    expect_refused "start beside another program's lock" \
        '다른 프로그램이 이 폴더의 파일을 쓰고 있어서 창을 열지 않습니다.' "$work/app/starloom"
    ! grep -qF 'StarLoom이 이미' "$work/app.log" || fail "the start said a StarLoom window holds the folder"
    expect_untouched
    exec 9<&-
    expect_opens_and_saves "start once the other program let the folder go"
    ;;

stale_lock_files)
    # Lock files of an earlier version in the runtime folder, empty or
    # garbled, and a runtime folder the program may not write to: none of
    # them keeps the window from opening.
    hash=$(printf '%s' "$(realpath "$work/app")" | sha1sum | cut -d' ' -f1)
    for content in '' 'garbage: no process id' ; do
        printf '%s' "$content" >"$XDG_RUNTIME_DIR/starloom-$hash.lock"
        cp "$fixtures/stat.ini" "$fixtures/idol.ini" "$work/app/"
        expect_opens_and_saves "start beside a lock file holding \"$content\""
    done
    rm -f "$XDG_RUNTIME_DIR/starloom-$hash.lock"
    cp "$fixtures/stat.ini" "$fixtures/idol.ini" "$work/app/"
    if [ -z "$(why_no_mount_namespace "$XDG_RUNTIME_DIR")" ]; then
        # Root writes through any mode bits: a read-only mount it is.
        start_command unshare -m sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && exec "$2"' \
            sh "$XDG_RUNTIME_DIR" "$work/app/starloom"
    else
        chmod 500 "$XDG_RUNTIME_DIR"
        start_app
    fi
    window=$(window_of "$app_pid")
    "$xwin" close "$window"
    wait_exit "$app_pid"
    chmod 700 "$XDG_RUNTIME_DIR"
    [ "$status" -eq 0 ] || fail "exit code $status with a read-only runtime folder"
    expect_saved
    expect_only_record_files "after the starts beside stale lock files"
    ;;

sighup_saves)
    # The terminal that started the program is closed: SIGHUP saves as the
    # close button does, an idol added before included.
    start_app
    window=$(window_of "$app_pid")
    add_idol_in "$window" 'Hup 별'
    kill -HUP "$app_pid"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after SIGHUP"
    expect_idols_added 'Hup 별'
    ;;

signals_close_or_pass)
    # Started with nohup: the terminal's hangup passes the program by, and so
    # does a reader gone away (SIGPIPE); SIGUSR1, SIGUSR2 and SIGALRM close
    # and save as SIGTERM does, an idol added before included.
    start_command nohup "$work/app/starloom"
    window=$(window_of "$app_pid")
    add_idol_in "$window" 'Nohup 별'
    kill -HUP "$app_pid"
    kill -PIPE "$app_pid"
    settle "$window"
    kill -0 "$app_pid" 2>/dev/null || fail "SIGHUP under nohup or SIGPIPE ended the program"
    expect_size "$window" 497x197 "the window after SIGHUP under nohup and SIGPIPE"
    kill -USR1 "$app_pid"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after SIGUSR1"
    expect_idols_added 'Nohup 별'
    for signal in USR2 ALRM; do
        cp "$fixtures/stat.ini" "$fixtures/idol.ini" "$work/app/"
        start_app
        window_of "$app_pid" >/dev/null
        kill -"$signal" "$app_pid"
        wait_exit "$app_pid"
        [ "$status" -eq 0 ] || fail "exit code $status after SIG$signal"
        expect_saved
    done
    ;;

display_lost_saves)
    # The X server goes away under the window: the program cannot close its
    # window any more, yet the files are saved before it ends, with the
    # idol added before. Qt ends the process with exit(1) from inside the
    # event loop, the application object alive, so in a sanitizer build
    # what it still holds is no leak of the program's and is not checked.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:detect_leaks=0} start_app
    window=$(window_of "$app_pid")
    add_idol_in "$window" 'Lost 별'
    lose_display '화면과의 연결이 끊겨 창을 닫지 못하고 끝납니다. 파일은 저장했습니다.'
    expect_idols_added 'Lost 별'
    ;;

no_display)
    # No X server to open the window on: one Korean line that says why,
    # code 1, and the files as they were, with nothing added to the folder.
    for display in '' ':'$((900 + RANDOM % 90)); do
        : >"$work/app.log"
        status=0
        if [ -z "$display" ]; then
            env -u DISPLAY QT_QPA_PLATFORM=xcb "$work/app/starloom" >"$work/app.log" 2>&1 || status=$?
            reason='DISPLAY 환경 변수가 비어 있어 연결할 X 서버가 없습니다'
        else
            DISPLAY=$display QT_QPA_PLATFORM=xcb "$work/app/starloom" >"$work/app.log" 2>&1 || status=$?
            reason="X 서버 $display에 연결할 수 없습니다"
        fi
        [ "$status" -eq 1 ] || fail "exit code $status without a display \"$display\", expected 1"
        expected="StarLoom을 시작할 수 없습니다: 창을 띄울 화면이 없습니다 ($reason)."
        [ "$(cat "$work/app.log")" = "$expected" ] || fail "without a display \"$display\" the program said: $(cat "$work/app.log")"
        expect_untouched
        expect_only_record_files "without a display \"$display\""
    done
    # A platform plugin that cannot start is named, with the particle its
    # name takes (wayland: 를).
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland "$work/app/starloom" >"$work/app.log" 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "exit code $status without a Wayland display, expected 1"
    grep -qxF 'StarLoom을 시작할 수 없습니다: 창을 띄울 화면이 없습니다 (화면 플러그인 "wayland"를 시작할 수 없습니다).' "$work/app.log" \
        || fail "without a Wayland display the program said: $(cat "$work/app.log")"
    expect_untouched
    ;;

end_with_failing_save)
    # The session ends while the files cannot be written (here the program
    # folder becomes read-only under the running program). After SIGHUP no
    # box is shown: the failure goes to standard error and the exit code is
    # 1; after a lost display it says so on standard error too. The old
    # files stay whole both times.
    why=$(why_no_mount_namespace "$work/app" nsenter)
    [ -z "$why" ] || skip_all "$why"
    use_private_home
    for ending in sighup display; do
        cp "$fixtures/stat.ini" "$fixtures/idol.ini" "$work/app/"
        : >"$work/app.log"
        # As in display_lost_saves, no leak check after a lost display.
        leaks=
        [ "$ending" = sighup ] || leaks=detect_leaks=0
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS${leaks:+:$leaks}} \
            start_command unshare -m sh -c 'mount --bind "$1" "$1" && exec "$1/starloom"' sh "$work/app"
        window=$(window_of "$app_pid")
        add_idol_in "$window" 'Never 별'
        nsenter -t "$app_pid" -m mount -o remount,bind,ro "$work/app" || fail "cannot make the folder read-only"
        if [ "$ending" = sighup ]; then
            kill -HUP "$app_pid"
            wait_exit "$app_pid"
            [ "$status" -eq 1 ] || fail "exit code $status after SIGHUP with a failing save, expected 1"
            grep -qF '다음 파일을 저장하지 못했습니다.' "$work/app.log" \
                || fail "the failed save after SIGHUP was not printed on standard error"
        else
            lose_display '파일을 저장하지 못했고, 이전 파일은 그대로 남아 있습니다.'
        fi
        expect_untouched
        # Nothing of the session is lost: the folder took no copy, the
        # documents folder did.
        expect_rescued 'Never 별'
    done
    ;;

conflict_copy)
    # Another program adds an idol to idol.ini while the window is open, in
    # which the user adds one too. The close keeps the other program's file
    # and puts the session's roster beside it; closed by a signal, the
    # program says where on standard error.
    start_app
    window=$(window_of "$app_pid")
    add_idol_in "$window" 'Nova 별'
    cp "$fixtures/idol.saved" "$work/idol.expected"
    printf 'Nova 별,MC,11,22,33,44,55\r\n' | iconv -f UTF-8 -t CP949 >>"$work/idol.expected"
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

hint_then_save)
    # Type "B,2" into the name box: the comma is refused and its hint shows.
    # A click on 저장(S) at once lands on the button, not on the hint, and
    # the idol is saved.
    start_app
    window=$(window_of "$app_pid")
    start_new_idol "$window"
    "$xwin" type 'B,2'
    click_control "$window" cmdSave               # 저장(&S), at once
    await_size "$window" 497x197 "browse mode after 저장 right after the refusal"
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    cp "$fixtures/idol.saved" "$work/idol.expected"
    printf 'B2,,,,,,\r\n' >>"$work/idol.expected"
    if ! cmp -s "$work/app/idol.ini" "$work/idol.expected"; then
        iconv -f CP949 -t UTF-8 "$work/app/idol.ini" | cat -A >&2 || true
        fail "the idol typed before the refusal was not saved"
    fi
    expect_saved "$work/idol.expected"
    ;;

modify_keeps_category)
    # Every idol has the category "댄서" and a byte that is no character,
    # which none of cmbSet's entries names. MC is chosen first, then an
    # idol double-clicked and saved unchanged: its line comes back byte for
    # byte, instead of taking the MC chosen before.
    for _ in 1 2 3 4 5; do
        printf '미라,댄서' | iconv -f UTF-8 -t CP949
        printf '\377,1,2,3,4,5\r\n'
    done >"$work/app/idol.ini"
    cp "$work/app/idol.ini" "$work/idol.expected"
    start_app
    window=$(window_of "$app_pid")
    focus_window "$window"
    click_control "$window" cmdAdd                # 아이돌 추가
    click_control "$window" cmbSet                # its list opens
    type_text M                                   # the entry MC
    keys Return
    click_roster "$window"                        # a row of lstIdol, twice:
    click_roster "$window"                        # a double-click, Modify
    await_size "$window" 497x307 "edit mode after a double-click"
    click_control "$window" cmdSave               # 저장(&S)
    await_size "$window" 497x197 "browse mode after 저장"
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    if ! cmp -s "$work/app/idol.ini" "$work/idol.expected"; then
        iconv -f CP949 -t UTF-8 -c "$work/app/idol.ini" | cat -A >&2 || true
        fail "an unchanged Modify and 저장 changed idol.ini"
    fi
    expect_saved "$work/idol.expected"
    ;;

huge_field)
    # Names of twenty million characters: a click shows the idol, a
    # double-click loads it into the edit panel, 저장 writes it back, and
    # the close saves every name whole.
    for i in 1 2 3; do
        head -c 20000000 /dev/zero | tr '\0' "$i"
        printf ',MC,1,2,3,4,5\r\n'
    done >"$work/app/idol.ini"
    cp "$work/app/idol.ini" "$work/idol.expected"
    start_app
    window=$(window_of "$app_pid")
    focus_window "$window"
    click_roster "$window"                        # a row of lstIdol
    click_roster "$window"
    click_roster "$window"                        # double-click: Modify
    await_size "$window" 497x307 "edit mode after a double-click on a huge name" 10
    click_control "$window" cmdSave               # 저장(&S)
    # Storing a name this long back takes a while, longer in a sanitizer build.
    await_size "$window" 497x197 "browse mode after 저장" 10
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    cmp -s "$work/app/idol.ini" "$work/idol.expected" || fail "a huge name was not written back whole"
    expect_saved "$work/idol.expected"
    ;;

sigterm_in_delete_question)
    # SIGTERM while the Delete question is open, as at a logout: the
    # question is dismissed as Escape would, so nothing is deleted; the
    # files are saved as after a plain close and the program ends.
    start_app
    window=$(window_of "$app_pid")
    add_idol_in "$window" 'Term 별'
    click_roster "$window"                        # a row of lstIdol
    click_roster "$window" right                  # its menu
    ask_delete
    kill -TERM "$app_pid"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after SIGTERM with the Delete question open"
    expect_idols_added 'Term 별'
    expect_only_record_files "after SIGTERM with the Delete question open"
    ;;

sigterm_in_retry_box | display_lost_in_retry_box)
    # The save at close fails (the program folder becomes read-only under
    # the running program) and the box offering a retry is open when the
    # session ends: SIGTERM, or the X server going away. No one answered the
    # box, so the save is tried once more: with the folder writable again
    # the idol is saved; with the folder still read-only the old files stay
    # whole, the failure is printed on standard error and the exit code is
    # 1, so that the failed save is never silent.
    why=$(why_no_mount_namespace "$work/app" nsenter)
    [ -z "$why" ] || skip_all "$why"
    use_private_home
    for folder_then in writable read-only; do
        cp "$fixtures/stat.ini" "$fixtures/idol.ini" "$work/app/"
        : >"$work/app.log"
        [ -n "$xvfb_pid" ] || start_x
        # As in display_lost_saves, no leak check after a lost display.
        leaks=
        [ "$scenario" = sigterm_in_retry_box ] || leaks=detect_leaks=0
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS${leaks:+:$leaks}} \
            start_command unshare -m sh -c 'mount --bind "$1" "$1" && exec "$1/starloom"' sh "$work/app"
        window=$(window_of "$app_pid")
        add_idol_in "$window" 'Retry 별'
        nsenter -t "$app_pid" -m mount -o remount,bind,ro "$work/app" || fail "cannot make the folder read-only"
        "$xwin" close "$window"
        "$xwin" wait "$title" "$app_pid" 10000 "$window" >/dev/null || fail "the retry box did not open"
        if [ "$folder_then" = writable ]; then
            nsenter -t "$app_pid" -m mount -o remount,bind,rw "$work/app" || fail "cannot make the folder writable again"
        fi
        if [ "$scenario" = sigterm_in_retry_box ]; then
            kill -TERM "$app_pid"
            wait_exit "$app_pid"
            expected_status=0
            [ "$folder_then" = writable ] || expected_status=1
            [ "$status" -eq "$expected_status" ] \
                || fail "exit code $status after SIGTERM with the retry box open and the folder $folder_then"
        elif [ "$folder_then" = writable ]; then
            lose_display '파일은 저장했습니다.'
        else
            lose_display '파일을 저장하지 못했고, 이전 파일은 그대로 남아 있습니다.'
        fi
        if [ "$folder_then" = writable ]; then
            expect_idols_added 'Retry 별'
        else
            grep -qF '다음 파일을 저장하지 못했습니다.' "$work/app.log" \
                || fail "the failed save was not printed on standard error ($scenario)"
            expect_untouched
            expect_rescued 'Retry 별'
        fi
        expect_only_record_files "after $scenario with the folder $folder_then"
    done
    ;;

desktop_font_*)
    # The desktop's font, set as a GNOME desktop sets it for its programs,
    # read through Qt's gtk3 platform theme. The window's caption 아이돌명 has
    # ink at most a pixel shorter than a plain label of the desktop, and the
    # client keeps 497:197 and 497:307 at whatever width the text takes.
    case $scenario in
    desktop_font_noto_9) font='Noto Sans CJK KR 9' ;;
    desktop_font_noto_11) font='Noto Sans CJK KR 11' ;;
    desktop_font_noto_14) font='Noto Sans CJK KR 14' ;;
    desktop_font_nanum_11) font='NanumGothic 11' ;;
    desktop_font_dejavu_9) font='DejaVu Sans 9' ;;
    *) fail "unknown scenario" ;;
    esac
    [ -x "$desktoplabel" ] || fail "no desktop label program given"
    export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORMTHEME=gtk3
    # The theme starts GTK, whose accessibility bridge keeps two copies of
    # strings for the life of the process; in a sanitizer build that is the
    # one leak not reported, as it is GTK's and not the program's. GLib is
    # built without frame pointers, so the leak's stack is unwound in full
    # for the suppression to know it.
    printf 'leak:atk_bridge_adaptor_init\n' >"$work/lsan.supp"
    export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp
    [ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0
    mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
    printf '[Settings]\ngtk-font-name=%s\n' "$font" >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"

    # The desktop's label first, alone on the screen, so that no window
    # lies over the pixels read.
    start_command "$desktoplabel" '아이돌명'
    label_pid=$app_pid
    label=$("$xwin" wait 'desktop label' "$label_pid" 10000) || fail "the desktop label did not open"
    settle "$label"
    given=$(sed -n 's/^desktop font: //p' "$work/app.log")
    [ "$given" = "$font" ] || fail "the theme gave the desktop font \"$given\", not \"$font\""
    label_size=$("$xwin" size "$label")
    desktop_ink=$("$xwin" ink "$label" 0 0 "${label_size%x*}" "${label_size#*x}")
    kill "$label_pid"
    wait "$label_pid" 2>/dev/null || true

    start_app
    window=$(window_of "$app_pid")
    settle "$window"
    size=$("$xwin" size "$window")
    width=${size%x*}
    [ "$width" -ge 497 ] || fail "the client is $size, narrower than 497"
    expect_size "$window" "$(mode_size browse "$width")" "browse mode in proportion"
    focus_window "$window"
    click_control "$window" cmdAdd                # 아이돌 추가
    edit_size=$(mode_size edit "$width")
    await_size "$window" "$edit_size" "edit mode in proportion"
    settle "$window"
    control_pixels "$window" 'lbl(10)'            # 아이돌명
    # shellcheck disable=SC2086
    window_ink=$("$xwin" ink "$window" $pixels)
    echo "$font: desktop ink $desktop_ink px, window ink $window_ink px, client $size and $edit_size"
    [ "$window_ink" -ge $((desktop_ink - 1)) ] && [ "$window_ink" -le "$desktop_ink" ] \
        || fail "the window's ink is $window_ink px against the desktop's $desktop_ink px"
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    expect_saved
    ;;

keyboard_only)
    # Every command from the keyboard, not one mouse event: Space picks the
    # idol the roster's keyboard cursor starts on, Down a job in the job
    # list, Space on 아이돌 추가 adds an idol typed in through the panel with
    # Tab, Alt+S saves it; Down picks another and Return modifies it;
    # Shift+F10 opens the menu, whose access key M modifies; the Menu key
    # opens it again, D deletes and Return answers the question. The window
    # manager's part is only to give the window the focus.
    start_app
    window=$(window_of "$app_pid")
    focus_window "$window"
    keys space Tab Down Tab space                 # 한별, 신인 가요제, 아이돌 추가
    await_size "$window" 497x307 "edit mode after Space on 아이돌 추가"
    for i in 1 2 3 4 5; do
        keys Tab
        type_text "$i$i"                          # txtStat(0) to txtStat(4)
    done
    keys Tab
    type_text 'Key 별'                            # txtName
    keys Tab Tab                                  # past 저장(S) to 분야
    type_text M                                   # the entry MC
    keys Alt+s
    await_size "$window" 497x197 "browse mode after Alt+S"
    keys Down Down Return                         # the focus is on the roster: Jiho, Modify
    await_size "$window" 497x307 "edit mode after Return on the roster"
    keys Tab Tab Tab                              # to txtStat(0), its text selected
    type_text 99
    keys Alt+s
    await_size "$window" 497x197 "browse mode after the second Alt+S"
    keys Up Shift+F10                             # 서아, its menu
    type_text m                                   # 아이돌 수정(&M)
    await_size "$window" 497x307 "edit mode after Shift+F10 and M"
    keys Alt+s                                    # saved unchanged
    await_size "$window" 497x197 "browse mode after the third Alt+S"
    keys Menu                                     # the menu again
    delete_from_menu
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    printf '한별,가수,72,35,41,66,18\r\nJiho,MC,99,44,79,35,71\r\nKey 별,MC,11,22,33,44,55\r\n' \
        | iconv -f UTF-8 -t CP949 >"$work/idol.expected"
    if ! cmp -s "$work/app/idol.ini" "$work/idol.expected"; then
        iconv -f CP949 -t UTF-8 "$work/app/idol.ini" | cat -A >&2 || true
        fail "idol.ini is not the roster the keys made"
    fi
    expect_saved "$work/idol.expected"
    ;;

written_roster)
    # A roster already in the written form (seven fields, CR LF), which a
    # close may write back by taking its bytes as read: a delete, an
    # overwrite and an append each reach the file, in code page 949 and in
    # UTF-8 alike, as the next reader of the file sees it.
    for encoding in CP949 UTF-8; do
        for edit in delete overwrite append; do
            iconv -f CP949 -t "$encoding" "$fixtures/idol.saved" >"$work/app/idol.ini"
            cp "$fixtures/stat.saved" "$work/app/stat.ini"
            start_app
            window=$(window_of "$app_pid")
            focus_window "$window"
            case $edit in
            delete)
                keys space Menu                   # 한별, its menu
                delete_from_menu
                rows='서아,연기,55,22,,,\r\nJiho,MC, 38 ,44,79,35,71\r\n'
                ;;
            overwrite)
                keys space Return                 # 한별, Modify
                await_size "$window" 497x307 "edit mode after Return on the roster"
                keys Tab Tab Tab                  # to txtStat(0), its text selected
                type_text 99
                keys Alt+s
                await_size "$window" 497x197 "browse mode after Alt+S"
                rows='한별,가수,99,35,41,66,18\r\n서아,연기,55,22,,,\r\nJiho,MC, 38 ,44,79,35,71\r\n'
                ;;
            append)
                add_idol_in "$window" 'New 별'
                rows='한별,가수,72,35,41,66,18\r\n서아,연기,55,22,,,\r\nJiho,MC, 38 ,44,79,35,71\r\nNew 별,MC,11,22,33,44,55\r\n'
                ;;
            esac
            "$xwin" close "$window"
            wait_exit "$app_pid"
            [ "$status" -eq 0 ] || fail "exit code $status after close ($encoding, $edit)"
            # shellcheck disable=SC2059
            printf "$rows" | iconv -f UTF-8 -t "$encoding" >"$work/idol.expected"
            if ! cmp -s "$work/app/idol.ini" "$work/idol.expected"; then
                iconv -f "$encoding" -t UTF-8 "$work/app/idol.ini" | cat -A >&2 || true
                fail "idol.ini does not hold the roster after the $edit ($encoding)"
            fi
        done
    done
    ;;

screen_reader)
    # A reader of the accessibility bus, as a screen reader is, reads the
    # window's tree and hears its events while the keyboard picks an idol
    # and a job and a box refuses a key (atspi_reader.py says what it read).
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip_all "pyatspi is not installed (python3-pyatspi)"
    start_accessibility_bus
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_app
    window=$(window_of "$app_pid")
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi_reader.py" "$xwin" "$window" "$title" \
        || fail "the accessibility bus did not read as it should"
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    expect_saved
    ;;

undo_and_sort_keys)
    scenario_undo_and_sort_keys
    ;;

xft_dpi_*)
    # The screen's scale set as X desktops set it, by the resource Xft.dpi
    # on the root window (xrdb), not by QT_SCALE_FACTOR: with Qt's default
    # font the window is the 1x window at that scale, within two pixels,
    # and edit mode keeps browse mode's width.
    case $scenario in
    xft_dpi_144) browse=746x296 edit=746x461 ;;
    xft_dpi_192) browse=994x394 edit=994x614 ;;
    *) fail "unknown scenario" ;;
    esac
    command -v xrdb >/dev/null || skip_all "xrdb is not installed (x11-xserver-utils)"
    # Qt's own scale settings stay as Qt sets them when none is given.
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING QT_USE_PHYSICAL_DPI \
        QT_SCALE_FACTOR_ROUNDING_POLICY
    printf 'Xft.dpi: %s\n' "${scenario#xft_dpi_}" | xrdb -nocpp -merge || fail "xrdb did not set Xft.dpi"
    start_app
    window=$(window_of "$app_pid")
    settle "$window"
    size=$("$xwin" size "$window")
    expect_near "$size" "$browse" "browse mode at ${scenario#xft_dpi_} DPI"
    focus_window "$window"
    click_control "$window" cmdAdd                # 아이돌 추가
    await_size "$window" "$(mode_size edit "${size%x*}")" "edit mode at browse mode's width"
    expect_near "$("$xwin" size "$window")" "$edit" "edit mode at ${scenario#xft_dpi_} DPI"
    echo "Xft.dpi ${scenario#xft_dpi_}: browse $size, edit $("$xwin" size "$window")"
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "exit code $status after close"
    expect_saved
    ;;

*)
    fail "unknown scenario"
    ;;
esac
pass
