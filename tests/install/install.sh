#!/usr/bin/env bash
# Installs the built program as a user would, into a temporary prefix, and
# checks the tree it gives on the desktop. One scenario a run:
#   install.sh SCENARIO BUILD_DIR SOURCE_DIR
set -euo pipefail

scenario=$1 build=$2 source=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/starloom-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL ($scenario): $*" >&2
    exit 1
}

install_into() { # prefix [env assignments...]
    local prefix=$1
    shift
    env "$@" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
        || { cat "$work/install.log" >&2; fail "cmake --install --prefix $prefix failed"; }
}

# The value of key in the desktop entry file.
entry_value() { # file key
    sed -n "s/^$2=//p" "$1"
}

# The width and height in a PNG's header, as WIDTHxHEIGHT.
png_size() {
    local hex
    hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
    echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}

validate_entry() {
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$1" >"$work/validate.log" 2>&1 \
            || { cat "$work/validate.log" >&2; fail "desktop-file-validate rejects $1"; }
    else
        echo "desktop-file-validate is not installed (desktop-file-utils): entry not validated"
    fi
}

# Everything an install into root holds, the desktop entry naming the
# program in program_prefix (the prefix where it runs; root itself unless
# DESTDIR or a package put it elsewhere).
check_tree() { # root program_prefix
    local root=$1 program_prefix=$2 size entry
    local program=$root/lib/starloom
    [ -f "$program/starloom" ] && [ -x "$program/starloom" ] || fail "no executable $program/starloom"
    [ "$(head -c4 "$program/starloom" | od -An -c | tr -d ' ')" = '177ELF' ] || fail "$program/starloom is no program"
    cmp -s "$program/stat.ini" "$source/sample/stat.ini" || fail "stat.ini in the program folder is not the sample"
    cmp -s "$program/idol.ini" "$source/sample/idol.ini" || fail "idol.ini in the program folder is not the sample"

    entry=$root/share/applications/starloom.desktop
    [ -f "$entry" ] || fail "no desktop entry $entry"
    [ "$(entry_value "$entry" Type)" = Application ] || fail "the entry is no application"
    [ "$(entry_value "$entry" Exec)" = "$program_prefix/lib/starloom/starloom" ] \
        || fail "the entry runs \"$(entry_value "$entry" Exec)\", not $program_prefix/lib/starloom/starloom"
    [ "$(entry_value "$entry" Icon)" = starloom ] || fail "the entry's icon is not starloom"
    [ "$(entry_value "$entry" Categories)" = 'Game;Utility;' ] || fail "the entry's categories are $(entry_value "$entry" Categories)"
    [ "$(entry_value "$entry" Terminal)" = false ] || fail "the entry asks for a terminal"
    # A Hangul syllable in UTF-8, byte by byte, whatever the locale.
    local hangul=$'[\xea-\xed][\x80-\xbf][\x80-\xbf]'
    for key in 'Name[ko]' 'Comment[ko]' Name Comment; do
        entry_value "$entry" "$(sed 's/[][]/\\&/g' <<<"$key")" | LC_ALL=C grep -q "$hangul" || fail "the entry's $key is not Korean"
    done
    validate_entry "$entry"

    local icons=$root/share/icons/hicolor
    cmp -s "$icons/scalable/apps/starloom.svg" "$source/src/ui/icons/icon.svg" || fail "no scalable icon"
    for size in 16 32 48 64 128 256; do
        local png=$icons/${size}x${size}/apps/starloom.png
        [ -f "$png" ] || fail "no ${size}x${size} icon"
        [ "$(png_size "$png")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(png_size "$png")"
    done

    # Nothing else: the program folder holds only the program and its files.
    (cd "$root" && find . -type f | sort) >"$work/files"
    cat >"$work/expected" <<'EOF'
./lib/starloom/idol.ini
./lib/starloom/starloom
./lib/starloom/stat.ini
./share/applications/starloom.desktop
./share/icons/hicolor/128x128/apps/starloom.png
./share/icons/hicolor/16x16/apps/starloom.png
./share/icons/hicolor/256x256/apps/starloom.png
./share/icons/hicolor/32x32/apps/starloom.png
./share/icons/hicolor/48x48/apps/starloom.png
./share/icons/hicolor/64x64/apps/starloom.png
./share/icons/hicolor/scalable/apps/starloom.svg
EOF
    diff "$work/expected" "$work/files" >&2 || fail "the installed files differ from the layout (- expected, + installed)"
}

case $scenario in
layout)
    # cmake --install --prefix, as the README says with ~/.local.
    install_into "$work/prefix"
    check_tree "$work/prefix" "$work/prefix"
    ;;

keeps_records)
    # A second install brings a new program but leaves the user's records:
    # changed ones stay as they are, and a folder that holds only one of the
    # two files gets no sample of the other.
    install_into "$work/prefix"
    program=$work/prefix/lib/starloom
    printf '새별,MC,1,2,3,4,5\r\n' >"$program/idol.ini"
    cp "$program/idol.ini" "$work/idol.mine"
    rm "$program/stat.ini"
    : >"$program/starloom"
    install_into "$work/prefix"
    cmp -s "$program/idol.ini" "$work/idol.mine" || fail "the install overwrote the user's idol.ini"
    [ ! -e "$program/stat.ini" ] || fail "the install added a sample stat.ini beside the user's idol.ini"
    [ -s "$program/starloom" ] || fail "the second install did not bring the program again"
    # A record file that is a broken link is the user's too.
    rm "$program/idol.ini"
    ln -s "$work/nowhere.ini" "$program/stat.ini"
    install_into "$work/prefix"
    [ -L "$program/stat.ini" ] && [ ! -e "$program/idol.ini" ] || fail "the install replaced a linked stat.ini"
    ;;

quoted_prefix)
    # A prefix with characters that mean something on a command line: the
    # entry quotes the path, and what it runs is the installed program.
    prefix="$work/my apps \$HOME \`id\` 100%"
    install_into "$prefix"
    entry=$prefix/share/applications/starloom.desktop
    expected="\"$work/my apps \\\\\$HOME \\\\\`id\\\\\` 100%%/lib/starloom/starloom\""
    [ "$(entry_value "$entry" Exec)" = "$expected" ] || fail "the entry runs $(entry_value "$entry" Exec), expected $expected"
    validate_entry "$entry"
    # GLib's launcher reads the entry as a desktop would. It does not undo
    # %% before it looks for the program, so it gets a prefix without %.
    if command -v gio >/dev/null; then
        prefix="$work/my apps \$HOME \`id\`"
        install_into "$prefix"
        printf '#!/bin/sh\necho "$0" >"%s/started"\n' "$work" >"$prefix/lib/starloom/starloom"
        env -u DISPLAY -u WAYLAND_DISPLAY gio launch "$prefix/share/applications/starloom.desktop" \
            || fail "gio could not start the entry"
        for _ in $(seq 100); do [ -s "$work/started" ] && break; sleep 0.05; done
        [ "$(cat "$work/started" 2>/dev/null)" = "$prefix/lib/starloom/starloom" ] \
            || fail "the entry started \"$(cat "$work/started" 2>/dev/null)\""
    else
        echo "gio is not installed (libglib2.0-bin): the entry was not started"
    fi
    ;;

destdir)
    # A staged install (DESTDIR), as distribution packages are made: the
    # files go below the stage, the entry names the program's final place.
    install_into /opt/starloom-test "DESTDIR=$work/stage"
    check_tree "$work/stage/opt/starloom-test" /opt/starloom-test
    [ ! -e /opt/starloom-test ] || fail "the staged install wrote to /opt/starloom-test itself"
    ;;

package)
    # cpack -G TGZ packs the same tree in one folder, the entry naming the
    # prefix the build was configured for.
    configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
    (cd "$work" && cpack -G TGZ --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) \
        || { cat "$work/cpack.log" >&2; fail "cpack -G TGZ failed"; }
    archives=("$work"/package/*.tar.gz)
    [ ${#archives[@]} -eq 1 ] && [ -f "${archives[0]}" ] || fail "cpack made no single archive: ${archives[*]}"
    mkdir "$work/unpacked"
    tar -xzf "${archives[0]}" -C "$work/unpacked" --strip-components=1
    check_tree "$work/unpacked" "$configured"
    ;;

*)
    fail "no such scenario"
    ;;
esac
echo "PASS ($scenario)"
