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
