# Installs the Debian packages named as arguments that are not installed yet.
# Sourced by the run and test scripts; works as root or through sudo.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_packages=(cmake make g++ qt6-base-dev qt6-base-dev-tools libgl-dev libicu-dev)
# What the program needs to run: fontconfig to find a Korean font, and Qt's
# own Korean texts (the text boxes' menu, the standard dialogs).
run_packages=(fontconfig qt6-translations-l10n)
# Parallel jobs of the build and the tests: every core, unless JOBS asks for
# fewer, as on a machine that other builds share (JOBS=3 bash scripts/test.sh).
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "JOBS must be a whole number of jobs, 1 or more, not \"$jobs\"" >&2
    exit 2
fi
