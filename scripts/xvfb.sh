# A private X server for the scripts that run the real program: the
# end-to-end tests, the README's pictures and the whole-program benchmark.
# Sourced; needs the packages xvfb and xauth.
#
#   start_xvfb FOLDER [SCREEN]
#
# starts Xvfb on a free display with a screen of SCREEN (default
# 1024x768x24) and a fresh cookie, so that no one else on the machine can
# connect to it, and returns once the server accepts connections. It exports
# DISPLAY and XAUTHORITY (FOLDER/Xauthority), leaves the server's process id
# in $xvfb_pid and its output in FOLDER/xvfb.log. On failure it says why on
# standard error, with the server's output, and returns 1. stop_xvfb ends the
# server again; a caller that exits anyway may just kill $xvfb_pid.

xvfb_pid=''

start_xvfb() {
    local folder=$1 screen=${2:-1024x768x24} cookie number=''
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    export XAUTHORITY=$folder/Xauthority
    : >"$XAUTHORITY"
    # Xvfb reads the file given with -auth when a client connects, so the
    # cookie is there for whatever display number it picks.
    xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
    # -noreset: the server keeps the root window's properties, such as
    # the X resources a test sets, when its last client disconnects.
    # -displayfd: Xvfb picks a free display itself and writes its number
    # only once it is ready for clients, so there is no race for a number.
    : >"$folder/display"
    Xvfb -displayfd 5 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 "$screen" \
        5>"$folder/display" >"$folder/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        number=$(head -n1 "$folder/display" 2>/dev/null || true)
        [ -n "$number" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -z "$number" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "Xvfb did not start${number:+ (display :$number)}:" >&2
        cat "$folder/xvfb.log" >&2
        stop_xvfb
        return 1
    fi
    xauth -q -f "$XAUTHORITY" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
    export DISPLAY=:$number
}

stop_xvfb() {
    [ -n "$xvfb_pid" ] || return 0
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=''
}
