# Helpers of the end-to-end scripts, e2e.sh, orca_e2e.sh and wine_e2e.sh:
# the program's controls found by name in the layout the program prints, clicks
# and keys that wait until the program has handled them, waits for a
# window's size, a process's end and the cover window, the program's start
# and a private session and accessibility bus. Sourced once the script has
# set $scenario, $xwin and $title and defined fail; the controls' places
# need read_layout first; the starts also need
# $work, the script's own folder, and record what they start in $app_pids
# and $term_pids, which end_processes ends.

lib_folder=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=../skips.sh
. "$lib_folder/../skips.sh"

# The window's layout table, in twips, as the program places its controls:
# one control a line, "NAME LEFT TOP WIDTH HEIGHT", and the client area in
# each mode. read_layout fills it from the program itself.
layout=''
# The client's width and its height in each mode, in twips; the width is 497
# pixels at 15 twips a pixel.
layout_twips='' browse_twips='' edit_twips=''

# Asks the program for its layout: the command that runs it (the program by
# its path, or wine and the program), which then prints the layout and ends
# without a window.
read_layout() { # command...
    local _
    layout=$("$@" --print-layout | tr -d '\r') || fail "$* --print-layout failed"
    read -r _ _ _ layout_twips browse_twips <<<"$(grep '^client-browse ' <<<"$layout")"
    read -r _ _ _ _ edit_twips <<<"$(grep '^client-edit ' <<<"$layout")"
    [ -n "$layout_twips" ] && [ -n "$browse_twips" ] && [ -n "$edit_twips" ] \
        || fail "no client area in the layout that $* prints"
}

# Shows the last lines of a log on standard error, under a title, for a
# failure's report; a log that is missing or empty shows nothing.
show_tail() { # file title lines
    [ -s "$1" ] || return 0
    echo "--- $2:" >&2
    tail -n "$3" "$1" >&2
}

# Waits for process $1 to end, for up to $2 seconds (10); its exit code is
# left in $status.
wait_exit() {
    local pid=$1 _
    for _ in $(seq $((${2:-10} * 20))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null && fail "process $pid still runs"
    status=0
    wait "$pid" || status=$?
}

# Waits until the program behind the window has handled every click and key
# sent to it so far.
settle() {
    "$xwin" settle "$1" 20000 || fail "the window $1 does not answer"
}

# The window that keys and typed text go to, and that they wait on.
focused=''
focus_window() {
    focused=$1
    "$xwin" focus "$1"
    settle "$1"
}

# Presses keys one after another, as a user at the keyboard does, each once
# the program has handled the one before; each is an xwin key name, as in
# Tab, space or Alt+s.
keys() {
    local key
    [ -n "$focused" ] || fail "keys pressed with no window focused"
    for key in "$@"; do
        "$xwin" key "$key" || fail "cannot press $key"
        settle "$focused"
    done
}

# Types text into the focused window.
type_text() {
    [ -n "$focused" ] || fail "text typed with no window focused"
    "$xwin" type "$1" || fail "cannot type $1"
    settle "$focused"
}

# The client width of a window, left in $client_width (no subshell, so that
# a failure ends the script).
measure_client() {
    local size
    size=$("$xwin" size "$1") || fail "no size for the window $1"
    client_width=${size%x*}
}

# Twips to pixels at a client width, rounded as the window rounds them.
px() { # twips width
    echo $(((2 * $1 * $2 + layout_twips) / (2 * layout_twips)))
}

# The client's size in browse or edit mode at a width: the layout's client
# area in proportion, 497x197 and 497x307 at 15 twips a pixel.
mode_size() { # browse|edit width
    local height=$browse_twips
    [ "$1" = browse ] || height=$edit_twips
    echo "$2x$(px "$height" "$2")"
}

# A control's place in twips from the layout table, left in $place as
# "left top width height".
control_place() {
    [ -n "$layout" ] || fail "no layout read for control $1 (read_layout)"
    place=$(awk -v name="$1" '$1 == name { print $2, $3, $4, $5 }' <<<"$layout")
    [ -n "$place" ] || fail "no control $1 in the layout the program prints"
}

# A control's place in the window's pixels, left in $pixels as "left top
# width height".
control_pixels() { # window control
    local left top w h
    measure_client "$1"
    control_place "$2"
    read -r left top w h <<<"$place"
    pixels="$(px "$left" "$client_width") $(px "$top" "$client_width") $(px "$w" "$client_width")"
    pixels+=" $(px "$h" "$client_width")"
}

# Clicks a control of the window in its centre, at whatever size the window
# has, and waits until the program has handled the click.
click_control() { # window control
    local left top w h
    control_pixels "$1" "$2"
    read -r left top w h <<<"$pixels"
    "$xwin" click "$1" $((left + w / 2)) $((top + h / 2)) || fail "cannot click $2"
    settle "$1"
}

# Clicks a point among the roster's first rows, with button 1 or with
# "right" button 3, and waits until the program has handled it.
click_roster() { # window [right]
    local left top _ x y click=click
    measure_client "$1"
    control_place lstIdol
    read -r left top _ <<<"$place"
    x=$(px $((left + 1380)) "$client_width") y=$(px $((top + 630)) "$client_width")
    [ "${2:-}" != right ] || click=rightclick
    "$xwin" "$click" "$1" "$x" "$y" || fail "cannot click the roster"
    settle "$1"
}

# Waits up to $4 seconds (5) for the window to take a size, then expects it.
await_size() { # window size what [seconds]
    local size='' _
    for _ in $(seq $((${4:-5} * 20))); do
        size=$("$xwin" size "$1")
        [ "$size" = "$2" ] && return 0
        sleep 0.05
    done
    fail "window is $size, expected $2 ($3)"
}

# Maps a window over the screen; its id is left in $cover_window and its
# process in $cover_pid, which the caller ends.
start_cover() {
    local _
    "$xwin" cover >"$1" &
    cover_pid=$!
    app_pids+=("$cover_pid")
    for _ in $(seq 100); do
        [ -s "$1" ] && break
        sleep 0.05
    done
    cover_window=$(head -n1 "$1")
    [ -n "$cover_window" ] || fail "no cover window"
}

# Waits up to five seconds for window $1 to be stacked above window $2.
await_above() {
    local _
    for _ in $(seq 100); do
        "$xwin" above "$1" "$2" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

# Opens the edit panel of a window in browse mode for a new idol, as a user
# would, and puts the typing focus in its name box.
start_new_idol() {
    local window=$1
    focus_window "$window"
    measure_client "$window"
    click_control "$window" cmdAdd                # 아이돌 추가
    await_size "$window" "$(mode_size edit "$client_width")" "edit mode after 아이돌 추가"
    click_control "$window" txtName
}

# Adds an idol through the edit panel of a window in browse mode, as a user
# would: its name, the stats 11 to 55 and the category MC.
add_idol_in() {
    local window=$1 name=$2 i
    start_new_idol "$window"
    type_text "$name"
    for i in 0 1 2 3 4; do
        click_control "$window" "txtStat($i)"
        type_text "$((i + 1))$((i + 1))"
    done
    click_control "$window" cmbSet
    type_text M
    keys Return
    click_control "$window" cmdSave               # 저장(&S)
    await_size "$window" "$(mode_size browse "$client_width")" "browse mode after 저장"
}

# Ends what the script started: each process of $term_pids asked to end,
# which ends its own children, and given five seconds to, then those of
# $app_pids and the X server, killed.
end_processes() {
    local pid _
    for pid in "${term_pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    for pid in "${app_pids[@]}" ${xvfb_pid:-}; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}

# Starts a command line that ends by running the program (the program by
# some path, or an env, unshare or setpriv that execs it) on the X server,
# its output added to $work/app.log; its process id is left in $app_pid. In
# a sanitizer build, strict string checks stay off for it: libxkbcommon-x11
# copies X atom names with strndup(), which reads no further than the length
# given, yet the strict check reads on to a terminating NUL that the X reply
# does not have. Every other check stays as the test command set it.
start_command() {
    local asan=${ASAN_OPTIONS:-}
    [ -z "$asan" ] || asan=$asan:strict_string_checks=0
    QT_QPA_PLATFORM=xcb ASAN_OPTIONS=$asan "$@" >>"$work/app.log" 2>&1 &
    app_pid=$!
    app_pids+=("$app_pid")
}

# A private session bus with an accessibility bus on it, as a desktop with a
# screen reader has: at-spi-bus-launcher starts the accessibility bus and its
# registry. Everything lives in $work and XDG_RUNTIME_DIR, the test's own,
# and ends with the script.
start_accessibility_bus() {
    local address='' _
    command -v dbus-daemon >/dev/null || skip_all "dbus-daemon is not installed (dbus)"
    [ -x /usr/libexec/at-spi-bus-launcher ] || skip_all "at-spi-bus-launcher is not installed (at-spi2-core)"
    dbus-daemon --session --nofork --print-address=3 3>"$work/bus-address" >"$work/bus.log" 2>&1 &
    app_pids+=("$!")
    for _ in $(seq 100); do
        address=$(head -n1 "$work/bus-address" 2>/dev/null || true)
        [ -n "$address" ] && break
        sleep 0.05
    done
    [ -n "$address" ] || fail "the session bus did not start: $(cat "$work/bus.log")"
    export DBUS_SESSION_BUS_ADDRESS=$address
    # An accessibility bus named outright would be taken over the session's:
    # a desktop's, where the user's own reader listens.
    unset AT_SPI_BUS_ADDRESS
    /usr/libexec/at-spi-bus-launcher --launch-immediately >>"$work/bus.log" 2>&1 &
    term_pids+=("$!")
    for _ in $(seq 100); do
        dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress \
            >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    fail "the accessibility bus did not start: $(cat "$work/bus.log")"
}
