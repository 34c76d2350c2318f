#!/usr/bin/env bash
# Runs the Windows build's StarLoom under Wine, unpacked from its zip into a
# program folder of its own, and drives it through X as a user and a window
# manager would. One scenario a run:
#   wine_e2e.sh SCENARIO ZIP XWIN FIXTURES WORK
# WINEPREFIX, WINEDEBUG and DISPLAY come from the caller (scripts/windows.sh),
# whose Wine prefix and X server the scenarios share; WORK is a folder of
# that caller's.
set -euo pipefail

scenario=$1 zip=$2 xwin=$3 fixtures=$4 work=$5
title='StarLoom V.2 - for QZ.'
# A Korean folder name: the program finds its folder through the system's
# wide-character calls, whatever the code page.
folder=$work/$scenario/스타룸
app_pids=()

cleanup() {
    local pid
    for pid in "${app_pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
trap cleanup EXIT

fail() {
    echo "FAIL (wine $scenario): $*" >&2
    [ -s "$work/$scenario.log" ] && tail -n 40 "$work/$scenario.log" >&2
    exit 1
}
# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The zip as a player unpacks it, and but for a first start the test's
# record files (code page 949) beside the program.
mkdir -p "$folder"
(cd "$folder" && unzip -q "$zip")
[ "$scenario" = first_start_copies_samples ] || cp "$fixtures/stat.ini" "$fixtures/idol.ini" "$folder/StarLoom/"
# The controls are found where the Windows build places them; printing its
# layout, the program opens no window and touches no file.
read_layout wine "$folder/StarLoom/starloom.exe"

# Started from another working folder, as a double click does.
start_app() {
    (cd "$work" && exec wine "$folder/StarLoom/starloom.exe") >>"$work/$scenario.log" 2>&1 &
    app_pid=$!
    app_pids+=("$app_pid")
}

# The window titled as the program's, other than $2, once it answers: Wine
# names its X windows after the Windows ones.
window_titled() {
    local window
    window=$("$xwin" wait "$title" 0 30000 "${1:-0}") || fail "no window titled \"$title\""
    settle "$window"
    echo "$window"
}

case $scenario in
first_start_copies_samples)
    # The zip holds no record file beside the program, only the samples in
    # sample/: the first start copies them in, byte for byte, before it
    # reads them, and an idol added goes after the sample roster. A newer
    # zip unpacked over the folder, every file replaced, keeps the player's.
    for name in stat.ini idol.ini; do
        [ ! -e "$folder/StarLoom/$name" ] || fail "the zip brings $name beside starloom.exe"
        [ -f "$folder/StarLoom/sample/$name" ] || fail "the zip brings no sample/$name"
    done
    start_app
    window=$(window_titled)
    cmp "$folder/StarLoom/stat.ini" "$folder/StarLoom/sample/stat.ini" || fail "stat.ini is not the sample's copy"
    cmp "$folder/StarLoom/idol.ini" "$folder/StarLoom/sample/idol.ini" || fail "idol.ini is not the sample's copy"
    add_idol_in "$window" Saebyeol
    "$xwin" close "$window"
    wait_exit "$app_pid" 20
    [ "$status" -eq 0 ] || fail "ended with code $status"
    cp "$folder/StarLoom/sample/idol.ini" "$work/idol.expected"
    printf 'Saebyeol,MC,11,22,33,44,55\r\n' >>"$work/idol.expected"
    if ! cmp "$folder/StarLoom/idol.ini" "$work/idol.expected"; then
        iconv -f CP949 -t UTF-8 "$folder/StarLoom/idol.ini" | cat -A >&2 || true
        fail "idol.ini does not hold the sample roster and then Saebyeol"
    fi
    cmp "$folder/StarLoom/stat.ini" "$folder/StarLoom/sample/stat.ini" || fail "the close changed stat.ini"
    (cd "$folder" && unzip -q -o "$zip")
    cmp "$folder/StarLoom/idol.ini" "$work/idol.expected" || fail "the zip unpacked again replaced the player's idol.ini"
    ;;
add_idol_saves_cp949)
    # An idol added through the edit panel and a close by the window
    # manager (WM_DELETE_WINDOW) leave idol.ini with the loaded rows and
    # the new one, in code page 949 with CR LF. The Hangul is the loaded
    # rows': Wine's X11 keyboard takes no Hangul keysyms from XTEST, so the
    # new name is typed in Latin letters.
    start_app
    window=$(window_titled)
    add_idol_in "$window" Saebyeol
    "$xwin" close "$window"
    wait_exit "$app_pid" 20
    [ "$status" -eq 0 ] || fail "ended with code $status"
    cp "$fixtures/idol.saved" "$work/idol.expected"
    printf 'Saebyeol,MC,11,22,33,44,55\r\n' >>"$work/idol.expected"
    if ! cmp "$folder/StarLoom/idol.ini" "$work/idol.expected"; then
        iconv -f CP949 -t UTF-8 "$folder/StarLoom/idol.ini" | cat -A >&2 || true
        fail "idol.ini does not hold the loaded rows and then Saebyeol"
    fi
    cmp "$folder/StarLoom/stat.ini" "$fixtures/stat.saved" || fail "stat.ini differs from stat.saved"
    ;;
second_start_one_window)
    # While one program has the folder open, a second start shows only its
    # message box and ends with code 1 once it is closed; the first window
    # still saves at its close.
    start_app
    first=$app_pid
    first_window=$(window_titled)
    main_size=$("$xwin" size "$first_window")
    # Another window over the first: the second start's knock brings the
    # first to the front.
    start_cover "$work/cover"
    "$xwin" above "$cover_window" "$first_window" 2>/dev/null || fail "the cover window is not above the first"
    start_app
    second=$app_pid
    box=$(window_titled "$first_window")
    await_above "$first_window" "$cover_window" || fail "the second start did not bring the first window to the front"
    [ "$("$xwin" size "$box")" != "$main_size" ] || fail "the second start opened a main window"
    "$xwin" close "$box"
    wait_exit "$second" 20
    [ "$status" -eq 1 ] || fail "the second start ended with code $status, expected 1"
    grep -qF '이미 이 폴더의 파일로 열려 있습니다' "$work/$scenario.log" \
        || fail "the second start did not say that the folder is open"
    cmp "$folder/StarLoom/idol.ini" "$fixtures/idol.ini" || fail "the second start changed idol.ini"
    "$xwin" close "$first_window"
    wait_exit "$first" 20
    [ "$status" -eq 0 ] || fail "the first program ended with code $status"
    cmp "$folder/StarLoom/idol.ini" "$fixtures/idol.saved" || fail "idol.ini differs from idol.saved"
    ;;
session_end_saves)
    # Logoff or shutdown: Windows asks every window (WM_QUERYENDSESSION),
    # then may end the process at once; wineboot --end-session does the
    # same. The session's files are saved by then.
    start_app
    window_titled >/dev/null
    wineboot --end-session >>"$work/$scenario.log" 2>&1 || fail "wineboot --end-session failed"
    wait_exit "$app_pid" 20
    cmp "$folder/StarLoom/idol.ini" "$fixtures/idol.saved" || fail "idol.ini was not saved at the session's end"
    cmp "$folder/StarLoom/stat.ini" "$fixtures/stat.saved" || fail "stat.ini was not saved at the session's end"
    ;;
menu_keys_delete)
    # The roster's menu from the keyboard under Windows: Shift+F10 and then
    # the access key D choose 아이돌 삭제, as the Menu key and D do; Return
    # answers the question with its default, 예.
    start_app
    window=$(window_titled)
    sleep 1
    "$xwin" focus "$window"
    sleep 0.3
    delete_by_keys() {
        local key
        for key in "$@"; do
            "$xwin" key "$key" || fail "cannot press $key"
            sleep 0.1
        done
        sleep 0.4
        "$xwin" type d
        "$xwin" wait '아이돌 삭제' 0 10000 >/dev/null || fail "$* and D did not ask to delete"
        "$xwin" key Return
        for _ in $(seq 100); do
            "$xwin" wait '아이돌 삭제' 0 100 >/dev/null 2>&1 || return 0
            sleep 0.05
        done
        fail "the Delete question stayed open after Return"
    }
    delete_by_keys space Down Shift+F10          # 서아
    delete_by_keys Control+Home Menu             # 한별
    "$xwin" close "$window"
    wait_exit "$app_pid"
    [ "$status" -eq 0 ] || fail "ended with code $status"
    grep -a '^Jiho,' "$fixtures/idol.saved" >"$work/idol.expected"
    cmp "$folder/StarLoom/idol.ini" "$work/idol.expected" || fail "idol.ini does not hold Jiho alone"
    ;;
*)
    fail "no such scenario"
    ;;
esac
pass
