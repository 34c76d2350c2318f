#!/usr/bin/env bash
# What the screen reader blind users of Debian 12 have, Orca 43, says while
# the real program is driven from the keyboard alone:
#   orca_e2e.sh STARLOOM XWIN FIXTURES
# Orca runs on a private session bus and accessibility bus against a private
# Xvfb, with its own settings and home. Its speech goes to a synthesizer that
# does not exist, so nothing is heard and every utterance is written to the
# debug log named with --debug-file, which each step reads back. Orca is
# never started with --replace, which would end a reader the user has.
#
# INPUT, the fourth argument, is how Korean is typed: "ibus", through the
# input method Korean desktops run, IBus with its Hangul engine, on a bus of
# its own; or "keys", each syllable as a key of its own, as a keyboard map
# of Hangul syllables or an input method that hands over whole syllables
# as keys types it.
set -euo pipefail

starloom=$1 xwin=$2 fixtures=$3 input=${4:-ibus}
scenario=orca title='StarLoom V.2 - for QZ.'

# shellcheck source=../skips.sh
. "$(dirname "${BASH_SOURCE[0]}")/../skips.sh"
for tool in orca dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher script iconv; do
    command -v "$tool" >/dev/null || skip_all "$tool is not installed (scripts/test.sh installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/starloom-orca.XXXXXX")
xvfb_pid='' app_pids=() term_pids=() isolate=() orca_pid=''
cleanup() {
    # Outside a namespace of its own, Orca is the child of script, which
    # does not pass the request to end on.
    [ ${#isolate[@]} -gt 0 ] || [ -z "$orca_pid" ] || pkill -TERM -P "$orca_pid" 2>/dev/null || true
    end_processes
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*" >&2
    show_tail "$work/orca.log" "the end of Orca's debug log" 80
    show_tail "$work/app.log" "what the program printed" 40
    exit 1
}
# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# shellcheck source=../../scripts/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
start_xvfb "$work" 1024x768x24 || fail "Xvfb did not start"

# Everything Orca and the program keep goes to the test's own folders.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

start_accessibility_bus
# What a desktop says when its screen reader is on; Qt turns its
# accessibility on for it, as it does on a user's desktop.
dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null \
    || fail "the accessibility bus refused the screen reader's state"

# Orca's settings: its defaults, but a speech synthesizer that does not
# exist. Speech Dispatcher, which Orca then falls back to, is given an
# address and a start command that do not exist either, so that none is
# started and none of the user's is reached.
mkdir -p "$work/orca"
cat >"$work/orca/user-settings.conf" <<'EOF'
{"general": {"speechServerFactory": "nosynthesizer", "speechServerInfo": null, "enableSpeech": true},
 "profiles": {"default": {"profile": ["Default", "default"]}},
 "pronunciations": {}, "keybindings": {}}
EOF
export SPEECHD_ADDRESS=unix_socket:$work/no-speech-dispatcher SPEECHD_CMD=$work/no-speech-dispatcher-command
echo "== $(orca --version 2>&1)"
# Orca writes its debug log through Python's buffer, which keeps the last
# lines back for as long as Orca is idle; a log on a terminal is written
# line by line. script gives Orca one and copies it to orca.log as it comes.
#
# Orca 43 does not start while any other process of the user is named orca,
# and --replace would end that one. In a PID namespace of its own it sees
# only itself, so a reader the user runs and another run of this test are
# left alone; when the namespace's first process ends, all of it ends.
isolate=()
if unshare --map-current-user --pid --mount-proc --kill-child true 2>/dev/null; then
    isolate=(unshare --map-current-user --pid --mount-proc --kill-child)
elif pgrep -u "$(id -u)" -x orca >/dev/null; then
    skip_all "another Orca of this user runs, and no user namespace keeps this one apart from it"
fi
"${isolate[@]}" script -q -f -e -c "exec orca -u '$work/orca' --debug-file /dev/stdout" "$work/orca.log" \
    </dev/null >"$work/orca.out" 2>&1 &
orca_pid=$!
term_pids+=("$orca_pid")

# What Orca said after the byte offset $1 of its debug log, one utterance a
# line, without Orca's time stamps and voice settings.
spoken_since() {
    tail -c +"$(($1 + 1))" "$work/orca.log" 2>/dev/null | grep -a "SPEECH OUTPUT: '" \
        | sed -E "s/\r+$//; s/^.*SPEECH OUTPUT: '//; s/' ?\{[^{}]*\}$//; s/'$//"
}

log_size() {
    stat -c %s "$work/orca.log" 2>/dev/null || echo 0
}

# Whether the utterances since offset $1 hold each of the texts after it,
# as Orca says them: whole, perhaps with a full stop Orca adds.
said_all() {
    local from=$1 text spoken
    shift
    spoken=$(spoken_since "$from")
    for text in "$@"; do
        grep -qxF -e "$text" -e "$text." <<<"$spoken" || return 1
    done
}

# step WHAT XWIN-ARGS... -- TEXT...: does the XWIN command (a key, keys, a
# focus) and waits up to twenty seconds for Orca to say every TEXT; then
# prints what Orca said.
step() {
    local what=$1 from args=() texts=()
    shift
    while [ "$1" != -- ]; do
        args+=("$1")
        shift
    done
    shift
    texts=("$@")
    from=$(log_size)
    step_from=$from step_what=$what
    "$xwin" "${args[@]}"
    for _ in $(seq 400); do
        said_all "$from" "${texts[@]}" && break
        kill -0 "$orca_pid" 2>/dev/null || fail "Orca ended: $(cat "$work/orca.out")"
        sleep 0.05
    done
    echo "-- $what: Orca said"
    spoken_since "$from" | sed 's/^/     /' || true
    said_all "$from" "${texts[@]}" || fail "after $what Orca did not say all of: $(printf '"%s" ' "${texts[@]}")"
}

# once TEXT...: after the last step, Orca said each TEXT once, whole, and
# no utterance held it a second time, in part or whole; an utterance made
# only of a piece of it fails too ("7 selected" for "72 selected").
once() {
    local text spoken count
    spoken=$(spoken_since "$step_from")
    for text in "$@"; do
        count=$(grep -cF -e "$text" <<<"$spoken" || true)
        [ "$count" -eq 1 ] || fail "after $step_what Orca said \"$text\" $count times"
    done
}
# at_most_once TEXT...: after the last step, no TEXT was said twice, in part
# or whole.
at_most_once() {
    local text spoken count
    spoken=$(spoken_since "$step_from")
    for text in "$@"; do
        count=$(grep -cF -e "$text" <<<"$spoken" || true)
        [ "$count" -le 1 ] || fail "after $step_what Orca said \"$text\" $count times"
    done
}
# absent TEXT...: after the last step, no utterance held TEXT at all.
absent() {
    local text spoken
    spoken=$(spoken_since "$step_from")
    for text in "$@"; do
        ! grep -qF -e "$text" <<<"$spoken" || fail "after $step_what Orca said \"$text\""
    done
}
# never TEXT...: after the last step, no utterance was TEXT (or TEXT with a
# full stop).
never() {
    local text spoken
    spoken=$(spoken_since "$step_from")
    for text in "$@"; do
        ! grep -qxF -e "$text" -e "$text." <<<"$spoken" || fail "after $step_what Orca said \"$text\""
    done
}

# settled_menu: after the last step, the program has handled everything the
# menu's opening brought, and Orca has had all it told of it: a title said
# late comes before settled_menu returns.
settled_menu() {
    local from
    from=$(log_size)
    "$xwin" settle "$window" 20000 || fail "the window does not answer with its menu open"
    orca_caught_up
    echo "   and then"
    spoken_since "$from" | sed 's/^/     /' || true
}

# orca_caught_up: Orca has handled every event that came before now. A key
# Orca does not use, pressed and released, is echoed after them.
orca_caught_up() {
    local from
    from=$(log_size)
    "$xwin" key Shift_R
    for _ in $(seq 400); do
        spoken_since "$from" | grep -qx 'right shift ' && return 0
        sleep 0.05
    done
    fail "Orca did not echo a key"
}

for _ in $(seq 400); do
    grep -q "ORCA: Starting ATSPI registry" "$work/orca.log" 2>/dev/null && break
    kill -0 "$orca_pid" 2>/dev/null || fail "Orca did not start: $(cat "$work/orca.out")"
    sleep 0.05
done
grep -q "ORCA: Starting ATSPI registry" "$work/orca.log" || fail "Orca did not start listening"

# The program's folder: the fixture roster, and a job table of its own
# whose third job for 가수 begins with a Latin letter, so that a typed letter
# chooses it.
mkdir -p "$work/app"
cp "$starloom" "$work/app/starloom"
cp "$fixtures/idol.ini" "$work/app/"
printf '%s\r\n' '가수,신인 가요제,40,10,20,30,10' '연기,단막극 조연,10,40,20,10,10' '가수,콘서트 투어,80,30,40,70,20' \
    '가수,Music Show,72,40,41,66,18' 'MC,국제 시상식 진행,40,40,85,30,80' | iconv -f UTF-8 -t CP949 >"$work/app/stat.ini"
# Qt 6.4 hands each key to the screen reader and keeps a copy until the
# reader answers; a copy whose target is gone by then is never freed, as is
# the key release of the Return that closes the Delete question. In a
# sanitizer build that leak of Qt's is the one not reported; its own frame
# has no name (Qt exports none of its accessibility classes), so the
# suppression names the question's loop, and the stack is unwound in full
# for it to be seen, Qt being built without frame pointers.
printf 'leak:execOverWindow\n' >"$work/lsan.supp"
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0
case $input in
ibus)
    for tool in ibus-daemon ibus /usr/libexec/ibus-memconf /usr/libexec/ibus-engine-hangul; do
        command -v "$tool" >/dev/null || skip_all "$tool is not installed (scripts/test.sh installs ibus and ibus-hangul)"
    done
    # The Hangul engine starts in Hangul, as a Korean user's does once
    # switched to it; its settings are a file of the test's own.
    export GSETTINGS_BACKEND=keyfile
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
    printf '[org/freedesktop/ibus/engine/hangul]\ninitial-input-mode=%s\n' "'hangul'" \
        >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
    export IBUS_ADDRESS=unix:path=$work/ibus-socket
    ibus-daemon --panel=disable --config=/usr/libexec/ibus-memconf --address="$IBUS_ADDRESS" \
        >"$work/ibus.log" 2>&1 &
    term_pids+=("$!")
    for _ in $(seq 400); do
        ibus engine hangul 2>/dev/null && break
        sleep 0.05
    done
    [ "$(ibus engine 2>/dev/null)" = hangul ] || fail "IBus did not take its Hangul engine: $(cat "$work/ibus.log")"
    # Qt hands IBus each key and waits for its answer, as GTK does; Qt's
    # default of going on meanwhile lets a modifier's release overtake the
    # key it came with, under a fast keyboard like this test's.
    export QT_IM_MODULE=ibus IBUS_ENABLE_SYNC_MODE=1
    ;;
keys) ;;
*) fail "no such way to type: $input" ;;
esac
start_command "$work/app/starloom"
window=$("$xwin" wait "$title" "$app_pid" 10000) || fail "no window"

# An idol as the roster says it: its cells, then its place in the roster.
row1='한별, 가수, 보컬 72, 연기 35, 스피치 41, 댄스 66, 외국어 18, 3명 중 1번째'
row2='서아, 연기, 보컬 55, 연기 22, 스피치 없음, 댄스 없음, 외국어 없음, 2명 중 1번째'
debut='신인 가요제, 보컬 충족, 요구 40, 연기 충족, 요구 10, 스피치 충족, 요구 20, 댄스 충족, 요구 30, 외국어 충족, 요구 10'
tour='콘서트 투어, 보컬 8 부족, 연기 충족, 요구 30, 스피치 충족, 요구 40, 댄스 4 부족, 외국어 2 부족'
show='Music Show, 보컬 충족, 요구 72, 연기 5 부족, 스피치 충족, 요구 41, 댄스 충족, 요구 66, 외국어 충족, 요구 18'
# The first row of the fit table's 아이돌별 as the table says it, with its place.
fit_debut='신인 가요제, 충족, 부족 합계 0, 보컬 충족, 요구 40, 연기 충족, 요구 10, 스피치 충족, 요구 20, 댄스 충족, 요구 30, 외국어 충족, 요구 10, 3개 중 1번째'

step "the window takes the focus" focus "$window" -- '아이돌 목록'
step "Space on the first idol" key space -- "$row1"
# Orca reads the row the arrow comes to cell by cell, each stat by its name.
step "Down to the second idol" key Down -- '서아' '보컬 55' '연기 22' '스피치 없음'
absent '번째'
step "Up to the first idol" key Up -- '한별' '가수' '보컬 72' '외국어 18'
# Asked where it is, Orca tells the cell's column and row among them all,
# from the roster's table, and the row's header, which is the idol's place
# in the roster. Orca asks for the place there alone: an arrow reads the
# cells of the row it comes to, not its header.
step "where am I (KP_Enter) on an idol" key KP_Enter -- '한별' '3명 중 1번째' 'column 1 of 7 row 1 of 3'
once '3명 중 1번째'
step "Tab to the job list" key Tab -- '직업 목록 combo box'
step "Down in the closed job list" key Down -- "$debut"
step "Down again" key Down -- "$tour"
# The letter chooses the job in the closed list, which keeps the focus: the
# job and its results once, and no list said as if it had opened.
step "a typed letter" type m -- "$show"
once 'Music Show'
absent 'List with'
# Opened, the list says where in it the keyboard is: the job chosen.
step "Alt+Down opens the job list" key Alt+Down -- '직업 목록' 'Music Show'
once 'Music Show'
step "Up in the open list" key Up -- '콘서트 투어'
# The focus back on the closed list says the job and its results, once.
step "Return chooses it" key Return -- '직업 목록 combo box' '콘서트 투어' "${tour#콘서트 투어, }"
once '콘서트 투어' '보컬 8 부족'
# The fit table: its first row in words as it opens, then each row the
# arrows come to cell by cell, its total and results by their names.
step "Ctrl+J opens the fit table" key Ctrl+j -- '직업 적합표 frame' '아이돌별 직업 적합표' "$fit_debut"
step "Down in the fit table" key Down -- '콘서트 투어' '3개 부족' '부족 합계 14' '보컬 8 부족' '댄스 4 부족'
step "End to its last job" key End -- 'Music Show' '1개 부족' '부족 합계 5' '연기 5 부족'
step "Escape closes it" key Escape --
# No window manager gives the activation back here; the window takes it.
step "the window takes the focus back" focus "$window" -- '직업 목록 combo box'
step "Shift+Tab back to the roster" key Shift+Tab -- '아이돌 목록' "$row1"
# The menu's first item alone: the window under the menu stays active, and
# its title said after the item would send the user out of the menu.
step "Shift+F10 opens the roster's menu" key Shift+F10 -- '아이돌 수정(M)'
once '아이돌 수정(M)'
settled_menu
absent "$title"
# Closed, the menu leaves the focus on the roster, which is said with the
# idol selected, once; Orca may name the window it comes back to.
step "Escape closes it" key Escape -- '아이돌 목록' "$row1"
once "$row1"
at_most_once "$title"
never "$title frame"
step "the Menu key opens it" key Menu -- '아이돌 수정(M)'
settled_menu
absent "$title"
step "Return on 아이돌 수정" key Return -- '아이돌 편집: 한별'
never "$title frame"
step "Tab to the job list" key Tab -- '직업 목록 combo box'
step "Tab to 아이돌 추가" key Tab -- '아이돌 추가 push button'
# The box with its caption and its whole value selected, once, with no
# piece of the value said apart.
step "Tab into the edit panel" key Tab -- '보컬 text' '72 selected'
once '보컬' '72'
never '7 selected' '72' 'selected'
# Back round the chain onto the category list, the last control of all.
# Leaving the box says the next control alone, not the selection dropped.
step "Shift+Tab back to 아이돌 추가" key Shift+Tab -- '아이돌 추가 push button'
absent 'unselected'
step "Shift+Tab to the job list" key Shift+Tab -- '직업 목록 combo box'
step "Shift+Tab to the roster" key Shift+Tab -- '아이돌 목록' "$row1"
step "Shift+Tab onto the category list" key Shift+Tab -- '분야 combo box' '가수'
step "Down in the closed category list" key Down -- '연기'
once '연기'
step "Up in the closed category list" key Up -- '가수'
once '가수'
# The name's box, Hangul, whole each time the focus comes to it.
step "Shift+Tab to 저장" key Shift+Tab -- '저장 push button'
step "Shift+Tab into 아이돌명" key Shift+Tab -- '아이돌명 text' '한별 selected'
once '한별'
never '한 selected' '한별' 'selected'
step "Shift+Tab into 외국어" key Shift+Tab -- '외국어 text' '18 selected'
once '18'
step "저장 with Alt+S" key Alt+s -- '아이돌 목록' "$row1"
step "the Menu key opens the menu again" key Menu -- '아이돌 수정(M)'
step "D asks to delete" type d -- 'alert 아이돌 삭제' "'한별' 아이돌을 삭제합니다"
# The question names the idol; the roster's row is not said before it.
absent "$row1"
# 예 deletes 한별; the window is given the focus back once the program has
# handled the key, as a window manager gives it.
"$xwin" key Return || fail "cannot press Return in the question"
"$xwin" settle "$window" 20000 || fail "the window does not answer"
# The roster says the idol selected now, 서아, and never the one deleted.
after_delete=$(log_size)
step "the window takes the focus back" focus "$window" -- '아이돌 목록' "$row2"
! said_all "$after_delete" "$row1" || fail "after the delete Orca said the deleted idol"
step "Ctrl+Z" key Ctrl+z -- "아이돌 '한별' 삭제를 취소했습니다"
step "Ctrl+Y" key Ctrl+y -- "아이돌 '한별'을 다시 삭제했습니다"
step "Ctrl+Z again" key Ctrl+z -- "아이돌 '한별' 삭제를 취소했습니다"
step "Ctrl+Home to the first idol" key Ctrl+Home -- '한별'
# The column's title and Orca's own word for the role, not two of them.
step "Up onto the roster's header" key Up -- '아이돌명 table column header' '정렬 안 됨, 스페이스로 정렬'
once 'column header'
absent '열 머리글'
step "Right to the next column" key Right -- '직업 열 머리글, 정렬 안 됨, 스페이스로 정렬'
step "Right again" key Right -- '보컬 열 머리글, 정렬 안 됨, 스페이스로 정렬'
step "Space sorts by it" key space -- '보컬 오름차순으로 정렬했습니다'
step "Space again" key space -- '보컬 내림차순으로 정렬했습니다'
step "Down back to the roster" key Down -- '아이돌 목록' "$row1"
step "Tab to the job list" key Tab -- '직업 목록 combo box'
step "Tab to 아이돌 추가" key Tab -- '아이돌 추가 push button'
step "Space on 아이돌 추가" key space -- '아이돌 편집: 새 아이돌'

# A modify as a Korean user makes it: the idol picked in the roster, a job
# chosen, a stat typed over and the name typed in Hangul, saved over its
# row. Each box says its caption and whole value once; the row then reads
# its new stats, and the job its new results.
step "Shift+Tab back to the job list" key Shift+Tab -- '직업 목록 combo box'
step "Shift+Tab back to the roster" key Shift+Tab -- '아이돌 목록' "$row1"
step "the Menu key opens the menu to modify" key Menu -- '아이돌 수정(M)'
step "Return on 아이돌 수정 to modify" key Return -- '아이돌 편집: 한별'
step "Tab to the job list to modify" key Tab -- '직업 목록 combo box'
step "Down to a job" key Down -- "$debut"
step "Down to the tour" key Down -- "$tour"
step "Tab to 아이돌 추가 to modify" key Tab -- '아이돌 추가 push button'
step "Tab into 보컬 to modify" key Tab -- '보컬 text' '72 selected'
once '72'
# A key typed is said once: Orca echoes a key it sees, and the program says
# what a key handed on by the input method typed, which Orca does not see.
# Hangul composed by the input method is said as each syllable is done.
if [ "$input" = ibus ]; then echoed='' hangul=(gksq lc) syllables=('한' ''); else
    echoed=' ' hangul=('한' '빛') syllables=('한 ' '빛 '); fi
step "8 typed over 72" type 8 -- "8$echoed"
once '8'
step "0 typed" type 0 -- "0$echoed"
once '0'
step "Tab to 연기" key Tab -- '연기 text' '35 selected'
step "Tab to 스피치" key Tab -- '스피치 text' '41 selected'
step "Tab to 댄스" key Tab -- '댄스 text' '66 selected'
step "Tab to 외국어" key Tab -- '외국어 text' '18 selected'
step "Tab to 아이돌명" key Tab -- '아이돌명 text' '한별 selected'
step "한 typed over 한별" type "${hangul[0]}" -- "${syllables[0]}"
once '한'
step "빛 typed" type "${hangul[1]}" -- ${syllables[1]:+"${syllables[1]}"}
# The Tab that finishes the syllable leaves the box: 빛 comes with the
# box's whole value when the focus is back, not after the next control.
step "Tab to 저장" key Tab -- '저장 push button'
absent '빛'
step "Shift+Tab back into 아이돌명" key Shift+Tab -- '아이돌명 text' '한빛 selected'
once '한빛'
never '한 selected' '한빛'
step "Shift+Tab to 외국어 again" key Shift+Tab -- '외국어 text' '18 selected'
step "저장 with Alt+S after the modify" key Alt+s -- '아이돌 목록' \
    '한빛, 가수, 보컬 80, 연기 35, 스피치 41, 댄스 66, 외국어 18, 3명 중 1번째'
once '한빛'
absent '한별'
step "Tab to the job list after the modify" key Tab -- '직업 목록 combo box' '콘서트 투어' \
    '보컬 충족, 요구 80, 연기 충족, 요구 30, 스피치 충족, 요구 40, 댄스 4 부족, 외국어 2 부족'
once '콘서트 투어' '보컬 충족, 요구 80'

"$xwin" close "$window"
wait_exit "$app_pid"
[ "$status" -eq 0 ] || fail "exit code $status after close"
echo "PASS (orca, typed with $input)"
