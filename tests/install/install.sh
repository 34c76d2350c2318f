#!/usr/bin/env bash
# Installs the built program as a user would, into a temporary prefix, and
# checks the tree it gives on the desktop. One scenario a run:
#   install.sh SCENARIO BUILD_DIR SOURCE_DIR
set -euo pipefail

scenario=$1 build=$2 source=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/starloom-install.XXXXXX")
launched=''
cleanup() {
    [ -z "$launched" ] || kill -KILL "$launched" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($scenario): $*" >&2
    exit 1
}
# shellcheck source=../skips.sh
. "$(dirname "${BASH_SOURCE[0]}")/../skips.sh"

# As the README says: stripped.
install_into() { # prefix [env assignments...]
    local prefix=$1
    shift
    env "$@" cmake --install "$build" --strip --prefix "$prefix" >"$work/install.log" 2>&1 \
        || { cat "$work/install.log" >&2; fail "cmake --install --strip --prefix $prefix failed"; }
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

# Not even a hint: desktop-file-validate prints those and still succeeds.
validate_entry() {
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$1" >"$work/validate.log" 2>&1 \
            || { cat "$work/validate.log" >&2; fail "desktop-file-validate rejects $1"; }
        [ ! -s "$work/validate.log" ] || { cat "$work/validate.log" >&2; fail "desktop-file-validate has a remark on $1"; }
    else
        skip_part "desktop-file-validate is not installed (desktop-file-utils): entry not validated"
    fi
}

# Everything an install into root holds, whatever the prefix: the desktop
# entry runs the program by name, through the link in bin.
check_tree() { # root
    local root=$1 entry
    local program=$root/lib/starloom
    [ -f "$program/starloom" ] && [ -x "$program/starloom" ] || fail "no executable $program/starloom"
    [ "$(head -c4 "$program/starloom" | od -An -c | tr -d ' ')" = '177ELF' ] || fail "$program/starloom is no program"
    check_stripped "$program/starloom"
    [ -L "$root/bin/starloom" ] && [ "$(readlink "$root/bin/starloom")" = ../lib/starloom/starloom ] \
        || fail "bin/starloom is no relative link to the program: $(ls -l "$root/bin/starloom" 2>&1)"
    [ "$root/bin/starloom" -ef "$program/starloom" ] || fail "bin/starloom does not lead to the program"
    # The samples come as program files in sample/, for the first start to
    # copy in; the record files themselves are the user's, and no install
    # brings them.
    cmp -s "$program/sample/stat.ini" "$source/sample/stat.ini" || fail "sample/stat.ini in the program folder is not the sample"
    cmp -s "$program/sample/idol.ini" "$source/sample/idol.ini" || fail "sample/idol.ini in the program folder is not the sample"
    for name in stat.ini idol.ini; do
        [ ! -e "$program/$name" ] && [ ! -L "$program/$name" ] || fail "the install put a record file $program/$name in place"
    done

    entry=$root/share/applications/starloom.desktop
    [ -f "$entry" ] || fail "no desktop entry $entry"
    [ "$(entry_value "$entry" Type)" = Application ] || fail "the entry is no application"
    [ "$(entry_value "$entry" Exec)" = starloom ] || fail "the entry runs \"$(entry_value "$entry" Exec)\", not starloom"
    [ "$(entry_value "$entry" TryExec)" = starloom ] || fail "the entry tries \"$(entry_value "$entry" TryExec)\", not starloom"
    [ "$(entry_value "$entry" Icon)" = starloom ] || fail "the entry's icon is not starloom"
    [ "$(entry_value "$entry" Categories)" = 'Game;Simulation;' ] || fail "the entry's categories are $(entry_value "$entry" Categories)"
    [ "$(entry_value "$entry" Terminal)" = false ] || fail "the entry asks for a terminal"
    [ "$(entry_value "$entry" StartupNotify)" = true ] || fail "the entry does not say that the program ends its startup notification"
    # A Hangul syllable in UTF-8, byte by byte, whatever the locale.
    local hangul=$'[\xea-\xed][\x80-\xbf][\x80-\xbf]'
    for key in 'Name[ko]' 'Comment[ko]' Name Comment; do
        entry_value "$entry" "$(sed 's/[][]/\\&/g' <<<"$key")" | LC_ALL=C grep -q "$hangul" || fail "the entry's $key is not Korean"
    done
    validate_entry "$entry"

    local icons=$root/share/icons/hicolor
    cmp -s "$icons/scalable/apps/starloom.svg" "$source/src/ui/window/icons/icon.svg" || fail "no scalable icon"
    for size in 16 32 48 64 128 256; do
        local png=$icons/${size}x${size}/apps/starloom.png
        [ -f "$png" ] || fail "no ${size}x${size} icon"
        [ "$(png_size "$png")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(png_size "$png")"
    done

    # Nothing else: the program folder holds only the program and its files.
    (cd "$root" && find . ! -type d | sort) >"$work/files"
    diff <(sed 's|^|./|' <<<"$installed_files" | sort) "$work/files" >&2 \
        || fail "the installed files differ from the layout (- expected, + installed)"
}

# What an install puts in place, under its prefix: no record file.
installed_files='lib/starloom/starloom
lib/starloom/sample/idol.ini
lib/starloom/sample/stat.ini
bin/starloom
share/applications/starloom.desktop
share/icons/hicolor/128x128/apps/starloom.png
share/icons/hicolor/16x16/apps/starloom.png
share/icons/hicolor/256x256/apps/starloom.png
share/icons/hicolor/32x32/apps/starloom.png
share/icons/hicolor/48x48/apps/starloom.png
share/icons/hicolor/64x64/apps/starloom.png
share/icons/hicolor/scalable/apps/starloom.svg'

# No symbol table and no debugging sections: the program as users get it,
# a fraction of the size of the one in the build.
check_stripped() { # program
    local sections built_size size
    sections=$(LC_ALL=C readelf -SW "$1") || fail "readelf cannot read $1"
    ! grep -qE '\.(symtab|debug_[a-z_]+)\b' <<<"$sections" \
        || fail "$1 is not stripped: $(grep -oE '\.(symtab|debug_[a-z_]+)' <<<"$sections" | tr '\n' ' ')"
    size=$(stat -c %s "$1")
    built_size=$(stat -c %s "$build/src/app/starloom")
    [ "$size" -lt "$built_size" ] || fail "the installed program ($size bytes) is no smaller than the built one ($built_size bytes)"
    echo "program: $size bytes installed, $built_size bytes in the build"
}

# Starts the entry as a desktop's menu does, with GLib's launcher and
# prefix/bin on PATH, and checks that the program it started is the one in
# prefix/lib/starloom and holds that folder (its lock): it found its record
# files from its own path. The folder holds none yet, so this first start
# copies in the samples that the install brought, each record file taking
# its name once it is whole. Then ends it with SIGTERM, as a logout does,
# and finds the samples' bytes in the record files.
launch_entry() { # prefix
    local prefix=$1 pid='' p
    local program=$prefix/lib/starloom/starloom
    if ! command -v gio >/dev/null; then
        skip_part "gio is not installed (libglib2.0-bin): the entry was not started"
        return 0
    fi
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen PATH="$prefix/bin:$PATH" \
        gio launch "$prefix/share/applications/starloom.desktop") >"$work/launch.log" 2>&1 \
        || { cat "$work/launch.log" >&2; fail "gio could not start the entry"; }
    for _ in $(seq 200); do
        for p in /proc/[0-9]*; do
            [ "$(readlink "$p/exe" 2>/dev/null)" = "$program" ] && pid=${p#/proc/} && break
        done
        [ -n "$pid" ] && break
        sleep 0.05
    done
    [ -n "$pid" ] || { cat "$work/launch.log" >&2; fail "the entry started no $program"; }
    launched=$pid
    local held=''
    for _ in $(seq 200); do
        for p in /proc/"$pid"/fd/*; do
            [ "$(readlink "$p" 2>/dev/null)" = "$prefix/lib/starloom" ] && held=yes
        done
        [ -n "$held" ] && break
        sleep 0.05
    done
    [ -n "$held" ] || fail "the program started from the entry does not hold its folder $prefix/lib/starloom"
    for _ in $(seq 200); do
        [ -e "$prefix/lib/starloom/stat.ini" ] && [ -e "$prefix/lib/starloom/idol.ini" ] && break
        sleep 0.05
    done
    kill -TERM "$pid"
    for _ in $(seq 200); do
        [ -e "/proc/$pid" ] || break
        sleep 0.05
    done
    [ ! -e "/proc/$pid" ] || fail "the program started from the entry did not end on SIGTERM"
    launched=''
    cmp -s "$prefix/lib/starloom/stat.ini" "$source/sample/stat.ini" || fail "the first start did not copy the sample stat.ini in"
    cmp -s "$prefix/lib/starloom/idol.ini" "$source/sample/idol.ini" || fail "the first start did not copy the sample idol.ini in"
}

# Record files of the user's own in the program folder: a roster and a job
# table that are not the samples.
make_records() { # program_folder
    printf '새별,MC,1,2,3,4,5\r\n' >"$1/idol.ini"
    cp "$source/sample/stat.ini" "$1/stat.ini"
    printf '가수,새 무대,1,2,3,4,5\r\n' >>"$1/stat.ini"
}

# The record files in the program folder, as they are at the moment.
save_records() { # program_folder
    cp -a "$1/idol.ini" "$work/idol.mine"
    cp -a "$1/stat.ini" "$work/stat.mine"
}
expect_records() { # program_folder what
    cmp -s "$1/idol.ini" "$work/idol.mine" || fail "$2 changed or removed idol.ini"
    cmp -s "$1/stat.ini" "$work/stat.mine" || fail "$2 changed or removed stat.ini"
}

uninstall() {
    cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1
}

case $scenario in
layout)
    # cmake --install --strip --prefix, as the README says with ~/.local.
    install_into "$work/prefix"
    check_tree "$work/prefix"
    ;;

manifest)
    # The manifest lists what the install brought, the samples in sample/
    # among it, and no record file, so that the usual
    # `xargs rm < install_manifest.txt` leaves the roster. The first
    # install, and a later one into a folder that holds the user's records.
    program=$work/prefix/lib/starloom
    for install in first later; do
        install_into "$work/prefix"
        diff <(sed "s|^|$work/prefix/|" <<<"$installed_files" | sort) <(sort "$build/install_manifest.txt") >&2 \
            || fail "the manifest of the $install install differs from what it brought (- expected, + listed)"
        [ -e "$program/idol.ini" ] || make_records "$program"
    done
    save_records "$program"
    xargs -d '\n' rm -f <"$build/install_manifest.txt"
    expect_records "$program" "removing the files of the manifest"
    [ ! -e "$program/sample/stat.ini" ] && [ ! -e "$program/sample/idol.ini" ] \
        || fail "removing the files of the manifest left the samples"
    ;;

keeps_records)
    # A second install brings a new program and new samples but leaves the
    # user's records as they are, and a folder that holds only one of the
    # two files gets no sample of the other.
    install_into "$work/prefix"
    program=$work/prefix/lib/starloom
    make_records "$program"
    save_records "$program"
    : >"$program/starloom"
    : >"$program/sample/idol.ini"
    install_into "$work/prefix"
    expect_records "$program" "the second install"
    [ -s "$program/starloom" ] || fail "the second install did not bring the program again"
    cmp -s "$program/sample/idol.ini" "$source/sample/idol.ini" || fail "the second install did not bring the sample idol.ini again"
    rm "$program/stat.ini"
    install_into "$work/prefix"
    cmp -s "$program/idol.ini" "$work/idol.mine" || fail "the install overwrote the user's idol.ini"
    [ ! -e "$program/stat.ini" ] || fail "the install added a sample stat.ini beside the user's idol.ini"
    # A record file that is a broken link is the user's too.
    rm "$program/idol.ini"
    ln -s "$work/nowhere.ini" "$program/stat.ini"
    install_into "$work/prefix"
    [ -L "$program/stat.ini" ] && [ ! -e "$program/idol.ini" ] || fail "the install replaced a linked stat.ini"
    ;;

uninstall)
    # The uninstall target removes what the install put there, the samples
    # and their folder too, and keeps the record files, and says so.
    install_into "$work/prefix"
    program=$work/prefix/lib/starloom
    make_records "$program"
    save_records "$program"
    uninstall || { cat "$work/uninstall.log" >&2; fail "the uninstall failed"; }
    expect_records "$program" "the uninstall"
    (cd "$work/prefix" && find . ! -type d | sort) >"$work/files"
    printf './lib/starloom/idol.ini\n./lib/starloom/stat.ini\n' | diff - "$work/files" >&2 \
        || fail "the uninstall left other files than the record files (- expected, + left)"
    [ ! -e "$program/sample" ] || fail "the uninstall left the folder of the samples"
    grep -qF "Kept: your record files in $program (idol.ini, stat.ini)" "$work/uninstall.log" \
        || { cat "$work/uninstall.log" >&2; fail "the uninstall does not say that it kept the record files"; }
    # A manifest of an older install listed the record files: they stay.
    install_into "$work/prefix"
    # (CMake ends the manifest's last line with no line break.)
    printf '\n%s\n%s' "$program/stat.ini" "$program/idol.ini" >>"$build/install_manifest.txt"
    uninstall || { cat "$work/uninstall.log" >&2; fail "the uninstall after an older install failed"; }
    expect_records "$program" "the uninstall of an older install"
    [ ! -e "$program/starloom" ] && [ ! -L "$work/prefix/bin/starloom" ] || fail "the uninstall left the program"
    # A file the user put among the samples is the user's: it stays, and
    # so does its folder.
    install_into "$work/prefix"
    printf 'mine\n' >"$program/sample/notes.txt"
    uninstall || { cat "$work/uninstall.log" >&2; fail "the uninstall beside a file of the user's in sample/ failed"; }
    expect_records "$program" "the uninstall beside a file of the user's in sample/"
    [ "$(cat "$program/sample/notes.txt" 2>/dev/null)" = mine ] || fail "the uninstall removed the user's file in sample/"
    [ ! -e "$program/sample/stat.ini" ] && [ ! -e "$program/sample/idol.ini" ] || fail "the uninstall left the samples"
    # Nothing of the user's left in the folder: it goes too, its sample/
    # with it.
    rm -r "$program/stat.ini" "$program/idol.ini" "$program/sample"
    install_into "$work/prefix"
    uninstall || { cat "$work/uninstall.log" >&2; fail "the uninstall of a folder without records failed"; }
    [ ! -e "$program" ] || fail "the uninstall left an empty program folder: $(find "$program" 2>&1)"
    # A prefix whose name has the characters of a pattern: the records
    # stay all the same, and the folder is told from its name alone.
    prefix="$work/apps [1] *?"
    install_into "$prefix"
    make_records "$prefix/lib/starloom"
    save_records "$prefix/lib/starloom"
    uninstall || { cat "$work/uninstall.log" >&2; fail "the uninstall under $prefix failed"; }
    expect_records "$prefix/lib/starloom" "the uninstall under $prefix"
    grep -qF "Kept: your record files in $prefix/lib/starloom (idol.ini, stat.ini)" "$work/uninstall.log" \
        || { cat "$work/uninstall.log" >&2; fail "the uninstall under $prefix does not say that it kept the record files"; }
    # Without an install there is nothing to remove, and it says so.
    mv "$build/install_manifest.txt" "$work/manifest.kept"
    status=0
    uninstall || status=$?
    mv "$work/manifest.kept" "$build/install_manifest.txt"
    [ "$status" -ne 0 ] && grep -q 'Nothing to uninstall' "$work/uninstall.log" \
        || { cat "$work/uninstall.log" >&2; fail "an uninstall without a manifest did not say there is nothing to remove"; }
    ;;

quoted_prefix)
    # A prefix with characters that mean something on a command line: the
    # entry names only the program, and the link in bin leads to it.
    prefix="$work/my apps \$HOME \`id\` 100%"
    install_into "$prefix"
    check_tree "$prefix"
    launch_entry "$prefix"
    ;;

destdir)
    # A staged install (DESTDIR), as distribution packages are made: the
    # files go below the stage.
    install_into /opt/starloom-test "DESTDIR=$work/stage"
    check_tree "$work/stage/opt/starloom-test"
    [ ! -e /opt/starloom-test ] || fail "the staged install wrote to /opt/starloom-test itself"
    ;;

package)
    # cpack -G TGZ packs the same tree in one folder, which works under any
    # prefix: unpacked under one the build was not configured for, its entry
    # starts the program there.
    (cd "$work" && cpack -G TGZ --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) \
        || { cat "$work/cpack.log" >&2; fail "cpack -G TGZ failed"; }
    archives=("$work"/package/*.tar.gz)
    [ ${#archives[@]} -eq 1 ] && [ -f "${archives[0]}" ] || fail "cpack made no single archive: ${archives[*]}"
    tar -tzf "${archives[0]}" >"$work/archive.list"
    ! grep -E '(^|/)lib/starloom/(stat|idol)\.ini$' "$work/archive.list" >&2 \
        || fail "the archive holds record files beside the program"
    prefix=$work/second
    mkdir "$prefix"
    tar -xzf "${archives[0]}" -C "$prefix" --strip-components=1
    check_tree "$prefix"
    launch_entry "$prefix"
    # Unpacked again over it, as a newer version is, with no option: a new
    # program, the user's roster and jobs left as they are.
    make_records "$prefix/lib/starloom"
    save_records "$prefix/lib/starloom"
    : >"$prefix/lib/starloom/starloom"
    : >"$prefix/lib/starloom/sample/stat.ini"
    tar -xzf "${archives[0]}" -C "$prefix" --strip-components=1
    expect_records "$prefix/lib/starloom" "unpacking the archive again"
    [ -s "$prefix/lib/starloom/starloom" ] || fail "unpacking the archive again did not bring the program"
    cmp -s "$prefix/lib/starloom/sample/stat.ini" "$source/sample/stat.ini" || fail "unpacking the archive again did not bring the sample stat.ini"
    ;;

*)
    fail "no such scenario"
    ;;
esac
pass
