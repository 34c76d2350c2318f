#!/usr/bin/env bash
# Builds StarLoom for 64-bit Windows on this Debian machine and tests it under
# Wine: Qt's qtbase cross-built once from Debian's own source package into a
# cache outside the clone, then starloom.exe and its tests, run under Wine,
# the end-to-end tests in a private Xvfb, and build-windows/starloom-windows.zip.
#
#   bash scripts/windows.sh            build whatever is missing, then test
#   STARLOOM_WINDOWS_CACHE=DIR         where the cross-built Qt is kept
#                                      (default ~/.cache/starloom-windows)
#   WINDOWS_QT_ONLY=1                  stop once the Qt cache is complete
#   bash scripts/windows.sh --ci       as CI runs it: Qt is built only on a
#                                      machine of 8 cores or more; with fewer
#                                      the Windows part runs only from a cache
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

# Wine gives a Windows program's file names to Linux in the locale's
# character set: without a UTF-8 locale (LANG unset, C, POSIX) a name that
# is not ASCII cannot be made, and the tests' Korean names and the program
# folder 스타룸 fail. Every run takes C.UTF-8, which every Debian has,
# whatever the caller's locale. A test or scenario that wants a locale or
# code page of its own sets it for itself and wins over this (tst_jobfit's
# LC_ALL in its CTest environment).
while IFS= read -r name; do
    unset "$name"
done < <(compgen -e | grep '^LC_' || true)
export LANG=C.UTF-8

cache=${STARLOOM_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/starloom-windows}
qt_version=6.4.2
qt_prefix=$cache/qt-$qt_version-mingw64
# The Qt build runs once and takes a while; other builds may share the
# machine, so it uses at most six jobs unless JOBS asks for fewer.
qt_jobs=$(( jobs < 6 ? jobs : 6 ))

stage() { echo "== $1 (after ${SECONDS}s)"; }

# Other programs on the machine may be installing packages at the same time:
# wait for their lock rather than fail.
apt_patient() {
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@"
}
ensure_packages_patiently() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    apt_patient update -qq
    apt_patient install -y -qq --no-install-recommends "${missing[@]}"
}

# The cross compilers (posix threads), Wine to run what they build, the host
# tools of Qt (moc, rcc, uic) from the same Qt version, and what the Qt build
# and the end-to-end tests use on this side.
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev wine wine64 cmake ninja-build zip unzip perl python3 dpkg-dev
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    xvfb xauth libx11-dev libxtst-dev g++ fonts-nanum fonts-noto-cjk fonts-dejavu-core)

if [ "${1:-}" = --ci ] && [ ! -f "$qt_prefix/.starloom-complete" ] && [ "$(nproc)" -lt 8 ]; then
    echo "Windows build SKIPPED: no cached Qt for MinGW-w64 in $qt_prefix, and building it needs a machine of"
    echo "8 cores or more to fit in CI's time (this one has $(nproc)). Run bash scripts/windows.sh by hand to build it."
    exit 0
fi

stage "packages"
ensure_packages_patiently "${windows_packages[@]}"

# A deb-src line for the Debian archive this machine already installs from,
# in the form its own sources use (deb822 .sources or one-line .list).
ensure_deb_src() {
    if apt-cache showsrc qt6-base 2>/dev/null | grep -q "^Version: $qt_version"; then
        return 0
    fi
    local file line uri='' suite=''
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        if grep -qE '^URIs:.*/debian/?$' "$file"; then
            uri=$(grep -m1 -E '^URIs:.*/debian/?$' "$file" | awk '{print $2}')
            suite=$(grep -m1 -E '^Suites:' "$file" | awk '{print $2}')
            break
        fi
    done
    if [ -z "$uri" ]; then
        for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$file" ] || continue
            line=$(grep -m1 -E '^deb (\[[^]]*\] )?[a-z]+://[^ ]*/debian/? ' "$file" || true)
            if [ -n "$line" ]; then
                line=${line#deb }
                [[ $line == \[* ]] && line=${line#*] }
                uri=${line%% *}
                suite=$(echo "$line" | awk '{print $2}')
                break
            fi
        done
    fi
    if [ -z "$uri" ] || [ -z "$suite" ]; then
        echo "No Debian archive found in /etc/apt/sources.list or /etc/apt/sources.list.d to add a deb-src entry for" >&2
        exit 1
    fi
    echo "Adding a deb-src entry for $uri $suite"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$uri" "$suite" | "${sudo[@]}" tee /etc/apt/sources.list.d/starloom-deb-src.sources >/dev/null
    apt_patient update -qq
}

build_qt() {
    local source_parent=$cache/source build=$cache/qt-build started=$SECONDS
    ensure_deb_src
    mkdir -p "$source_parent"
    local source
    source=$(find "$source_parent" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)
    if [ -z "$source" ]; then
        # The version of the host tools, where the archive still has it.
        (cd "$source_parent" \
            && { apt-get source -qq "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)" 2>/dev/null \
                 || apt-get source -qq qt6-base; })
        source=$(find "$source_parent" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)
    fi
    [ -n "$source" ] || { echo "apt-get source qt6-base gave no qt6-base-$qt_version folder" >&2; exit 1; }
    rm -rf "$build" "$qt_prefix"
    # Core, Gui, Widgets and Test, the windows and offscreen platforms: what
    # the program and its tests use, and nothing that needs OpenGL, a network,
    # a database or D-Bus. Host tools (moc, rcc, uic) are Debian's own.
    # Debian's source leaves out the Wintab headers (not free), and so the
    # pen tablets' events.
    cmake -G Ninja -S "$source" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_opengl=OFF -DINPUT_opengl=no \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
        -DFEATURE_testlib=ON -DFEATURE_gui=ON -DFEATURE_widgets=ON \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
        -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
        -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_icu=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_tabletevent=OFF \
        >"$cache/qt-configure.log" 2>&1 \
        || { tail -n 60 "$cache/qt-configure.log" >&2; exit 1; }
    cmake --build "$build" -j "$qt_jobs" >"$cache/qt-build.log" 2>&1 \
        || { grep -m20 -B2 -A10 -E 'error|FAILED' "$cache/qt-build.log" >&2; exit 1; }
    cmake --install "$build" >"$cache/qt-install.log" 2>&1 \
        || { tail -n 40 "$cache/qt-install.log" >&2; exit 1; }
    echo "Qt $qt_version for MinGW-w64 built in $((SECONDS - started))s with $qt_jobs jobs on $(nproc) cores" \
        | tee "$qt_prefix/.starloom-complete"
    rm -rf "$build"
}

stage "Qt $qt_version for Windows"
mkdir -p "$cache"
if [ -f "$qt_prefix/.starloom-complete" ]; then
    echo "Using the cached Qt in $qt_prefix: $(cat "$qt_prefix/.starloom-complete")"
else
    build_qt
fi
[ "${WINDOWS_QT_ONLY:-0}" = 1 ] && exit 0

stage "StarLoom for Windows"
build=build-windows
mingw_runtime=(/usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib)
# Qt's toolchain file loads ours from this clone, wherever the cached Qt was
# built from.
mkdir -p "$build" "$build-host"
cmake -G Ninja -S . -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR="bash;$PWD/scripts/wine-run.sh" \
    >"$build/configure.log" 2>&1 || { tail -n 40 "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j "$jobs"

# Wine in a prefix of its own, made anew for every run: nothing of the
# user's own Wine is touched, and no earlier run's files are found.
# Windows's system font, 맑은 고딕, is led to a Hangul font of this machine.
work=$(mktemp -d "${TMPDIR:-/tmp}/starloom-windows.XXXXXX")
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installers: the program needs neither, and there is no
# network to fetch them.
export WINEDLLOVERRIDES='mscoree,mshtml='
windows_path() { echo "Z:${1//\//\\}"; }
WINEPATH="$(windows_path "$qt_prefix/bin")"
for folder in "${mingw_runtime[@]}"; do
    WINEPATH+=";$(windows_path "$folder")"
done
export WINEPATH
. scripts/xvfb.sh
cleanup() {
    stop_xvfb
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" 1024x768x24
wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Malgun Gothic' /t REG_SZ /d NanumGothic /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v '맑은 고딕' /t REG_SZ /d NanumGothic /f >/dev/null 2>&1
# Names with a leading dot are not hidden for that alone, as on Windows:
# what the program means to hide, it hides by the file's attribute.
wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /t REG_SZ /d Y /f >/dev/null 2>&1
wineserver -w
# One Wine server and its services for the whole run, rather than ones
# started by whichever of the parallel tests comes first; started here with
# no output, so that no test's output stays open in them.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
# The offscreen platform of the widget tests reads its fonts from one
# folder: the fonts their configurations name (Noto Sans CJK KR, NanumGothic,
# DejaVu Sans), from this machine.
mkdir -p "$work/fonts"
ln -s /usr/share/fonts/truetype/nanum/NanumGothic*.ttf /usr/share/fonts/opentype/noto/NotoSansCJK-*.ttc \
    /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$work/fonts/"
export QT_QPA_FONTDIR
QT_QPA_FONTDIR=$(windows_path "$work/fonts")
stage "tests under Wine"
# Qt's Korean texts where the tests' Qt looks for them.
mkdir -p "$qt_prefix/translations"
cp /usr/share/qt6/translations/qtbase_ko.qm "$qt_prefix/translations/"
# The window's measured sizes in tst_textfit and tst_editing are those of
# Linux's fonts as fontconfig resolves them; under Wine the desktop font and
# the offscreen platform's font matching are others, and the window widens
# as it should for a larger font. They are built, and left out here.
# A failing test does not hide the zip and the end-to-end tests: what
# failed is named at the end, and the script then fails.
failed=()
(cd "$build" && ctest --output-on-failure -j "$jobs" -E '^(tst_textfit|tst_textfit_scale2|tst_editing)$') \
    || failed+=("tests under Wine")

stage "the zip"
# One folder, unpacked anywhere and started with a double click: the
# program, the Qt and MinGW libraries it loads, the windows platform and the
# native style, Qt's Korean texts, and the sample record files in sample/.
# Never idol.ini or stat.ini beside the program: unpacked over a folder in
# use, with "replace all", they would take the player's roster and jobs. A
# first start copies the samples in.
package=$build/StarLoom
rm -rf "$package" "$build/starloom-windows.zip"
mkdir -p "$package/platforms" "$package/styles" "$package/translations" "$package/sample"
cp "$(find "$build" -maxdepth 3 -name starloom.exe -print -quit)" "$package/"
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$package/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$package/styles/"
cp /usr/share/qt6/translations/qtbase_ko.qm "$package/translations/"
cp sample/idol.ini sample/stat.ini "$package/sample/"
# Qt finds its plugins and translations beside the program, not where it
# was built.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$package/qt.conf"
# The libraries the program and its plugins load, and theirs in turn, found
# among Qt's and MinGW's; the system's own are on every Windows.
copy_needed() {
    local file dll found folder
    for file in "$@"; do
        for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
            [ -e "$package/$dll" ] && continue
            found=''
            for folder in "$qt_prefix/bin" "${mingw_runtime[@]}"; do
                if [ -e "$folder/$dll" ]; then found=$folder/$dll; break; fi
            done
            [ -n "$found" ] || continue
            cp "$found" "$package/"
            copy_needed "$package/$dll"
        done
    done
}
copy_needed "$package/starloom.exe" "$package/platforms/qwindows.dll" "$package/styles/qwindowsvistastyle.dll"
x86_64-w64-mingw32-strip --strip-unneeded "$package"/*.exe "$package"/*.dll "$package"/*/*.dll
(cd "$build" && zip -qr -9 starloom-windows.zip StarLoom)
echo "$build/starloom-windows.zip: $(stat -c %s "$build/starloom-windows.zip") bytes"
unzip -l "$build/starloom-windows.zip"
# The record files are the player's: none may stand beside the program.
if unzip -Z1 "$build/starloom-windows.zip" | grep -iE '^StarLoom/(idol|stat)\.ini$'; then
    echo "The zip holds a record file beside starloom.exe (above): unpacked over a folder in use it would replace the player's" >&2
    exit 1
fi

stage "end-to-end under Wine"
# The unpacked zip, as a player has it; xwin drives the windows through X.
cmake -S . -B "$build-host" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build-host/configure.log" 2>&1 \
    || { tail -n 40 "$build-host/configure.log" >&2; exit 1; }
cmake --build "$build-host" -j "$jobs" --target xwin
for scenario in first_start_copies_samples add_idol_saves_cp949 second_start_one_window session_end_saves \
    menu_keys_delete; do
    bash tests/e2e/wine_e2e.sh "$scenario" "$PWD/$build/starloom-windows.zip" "$PWD/$build-host/tests/e2e/xwin" \
        "$PWD/tests/e2e/fixtures" "$work" || failed+=("end-to-end under Wine: $scenario")
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "== ${#failed[@]} part(s) FAILED (after ${SECONDS}s):"
    printf '   %s\n' "${failed[@]}"
    exit 1
fi
stage "all passed"
