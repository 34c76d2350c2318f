# Skips reported as skips, for the test scripts; sourced after $scenario is
# set. A part of a scenario that cannot run on this machine says why with
# skip_part, and the scenario, once the rest of it has passed, ends with code
# 77, which CTest shows as Skipped (SKIP_RETURN_CODE); skip_all ends it at
# once. A pass that ran less than the whole scenario is never reported as one.
skipped_parts=()

skip_part() {
    echo "SKIP ($scenario): $*"
    skipped_parts+=("$*")
}

skip_all() {
    echo "SKIP ($scenario): $*"
    exit 77
}

# The scenario's last line.
pass() {
    if [ ${#skipped_parts[@]} -gt 0 ]; then
        echo "PASS ($scenario) but for ${#skipped_parts[@]} skipped part(s)"
        exit 77
    fi
    echo "PASS ($scenario)"
}

# What a part that needs a machine's power lacks here, found by trying it:
# nothing when the power is there, else the reason, in the words of the
# command that refused. A mount namespace of the test's own in which root
# bind-mounts folder $1 over itself (and, with nsenter, reaches it from
# outside):
why_no_mount_namespace() { # folder [nsenter]
    local refused
    if [ "$(id -u)" -ne 0 ]; then
        echo "bind mounts need root, and this runs as $(id -un)"
    elif ! command -v unshare >/dev/null; then
        echo "unshare is not installed (util-linux)"
    elif ! refused=$(unshare -m sh -c 'mount --bind "$1" "$1"' sh "$1" 2>&1); then
        echo "no mount namespace of its own here: unshare -m and mount --bind said: ${refused:-nothing, and failed}"
    elif [ "${2:-}" = nsenter ] && ! command -v nsenter >/dev/null; then
        echo "nsenter is not installed (util-linux)"
    fi
}

# A second user, nobody in group nogroup, as root starts programs for them:
why_no_other_user() {
    local refused
    if [ "$(id -u)" -ne 0 ]; then
        echo "starting a program as another user needs root, and this runs as $(id -un)"
    elif ! command -v setpriv >/dev/null; then
        echo "setpriv is not installed (util-linux)"
    elif ! refused=$(setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>&1); then
        echo "no second user here: setpriv as nobody:nogroup said: ${refused:-nothing, and failed}"
    fi
}
