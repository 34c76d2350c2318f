#!/usr/bin/env bash
# Whole-program benchmark: starloom against four floors (bench_floor): the
# row floor, the window's own controls showing as many rows as the roster
# from a model that reads no file (the one the targets are against); the
# widget floor, the same controls with no data; the Korean floor, a bare window with one Korean caption; and
# a bare Qt window of the same size and title. From start until the window is
# mapped and from the close button's WM_DELETE_WINDOW until the process has
# saved and ended, with the peak resident memory of each run; then the
# instructions of loading both files against finding their line starts
# (callgrind). Runs under its own Xvfb.
#
# usage: bench/program/run-bench.sh [BUILD_DIR]
#   BUILD_DIR defaults to build-bench in the repository; it is configured as a
#   Release build and the needed targets are built when missing.
#   SAMPLE_DIR=FOLDER takes the sample data from there instead of sample/.
#   RUNS=N sets the runs of each program per data set (default 9; 5 at 200,000 rows).
#   BEFORE=FILE runs that starloom binary too, an earlier build, interleaved
#   with the others as starloom-before, and sets it beside this build.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../../scripts/packages.sh
source "$root/scripts/packages.sh"
# shellcheck source=../../scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
ensure_packages "${build_packages[@]}" libx11-dev xvfb xauth fonts-nanum valgrind

build=${1:-$root/build-bench}
# A new build folder is a Release build; one given keeps its build type and
# gets the benchmarks turned on.
build_type=()
[ -f "$build/CMakeCache.txt" ] || build_type=(-DCMAKE_BUILD_TYPE=Release)
cmake -S "$root" -B "$build" "${build_type[@]}" -DSTARLOOM_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target starloom bench_floor bench_xrun bench_rostergen bench_median bench_form1 bench_linestarts \
    -j "$jobs" >/dev/null

runs=${RUNS:-9}
sample=${SAMPLE_DIR:-$root/sample}
title='StarLoom V.2 - for QZ.'
work=$(mktemp -d)
cleanup() {
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" 1280x1024x24
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

# The data sets: their record files, kept apart and copied in before each run.
# No set without files: the window then warns that it will save nothing, and
# its box stands between the close and its end.
sets=(sample 32767 200000)
label() {
    case $1 in
        sample) echo "sample data" ;;
        *) printf "%'d rows in each file\n" "$1" 2>/dev/null || echo "$1 rows in each file" ;;
    esac
}
for set in "${sets[@]}"; do
    mkdir -p "$work/data/$set" "$work/run/$set"
    case $set in
        sample) cp "$sample/stat.ini" "$sample/idol.ini" "$work/data/$set/" ;;
        *) "$build/bench/common/bench_rostergen" "$work/data/$set" "$set" ;;
    esac
    # Each program runs from a temporary folder of its own, as a user's copy would.
    cp "$build/src/app/starloom" "$build/bench/program/bench_floor" "$work/run/$set/"
    [ -z "${BEFORE:-}" ] || cp "$BEFORE" "$work/run/$set/starloom-before"
done
# The starloom programs of the run: this build, and an earlier one if given.
programs=(starloom)
[ -z "${BEFORE:-}" ] || programs+=(starloom-before)
# The roster's rows in a set: the lines of its idol file.
rows() { # set
    wc -l <"$work/data/$1/idol.ini" | tr -d ' '
}

results="$work/results"
: >"$results"
run_one() { # set program [args]
    local set=$1 program=$2 dir="$work/run/$1" out name=$2
    shift 2
    # The row floor's name leaves out its count, which differs by set.
    [ $# -gt 0 ] && name="$program$(printf '%s' "$@" | tr -d '0-9')"
    rm -f "$dir/stat.ini" "$dir/idol.ini"
    cp "$work/data/$set/"* "$dir/" 2>/dev/null || true
    local before=
    [ -f "$dir/stat.ini" ] && before=$(stat -c %i "$dir/stat.ini")
    out=$("$build/bench/program/bench_xrun" "$title" "$dir/$program" "$@" 2>"$work/stderr") || {
        echo "run of $program on $set failed:" >&2
        cat "$work/stderr" >&2
        exit 1
    }
    # starloom must leave the same records. Every data set is in the form
    # the program writes and nothing is changed in a run, so neither file
    # has to change: the close leaves both as they are, not written anew.
    if [[ $program = starloom* ]] && [ -n "$before" ]; then
        [ "$(stat -c %i "$dir/stat.ini")" = "$before" ] && cmp -s "$dir/stat.ini" "$work/data/$set/stat.ini" \
            && cmp -s "$dir/idol.ini" "$work/data/$set/idol.ini" || {
            echo "$program did not leave the $set files as they were" >&2
            exit 1
        }
    fi
    echo "$set $name $out" >>"$results"
}

for set in "${sets[@]}"; do
    n=$runs
    [ "$set" = 200000 ] && [ -z "${RUNS:-}" ] && n=5
    echo "$(label "$set"): $n runs of each program" >&2
    run_one "$set" starloom # a first run to warm the disk cache, not counted
    : >"$results.tmp"; grep -v "^$set starloom" "$results" >"$results.tmp" || true; mv "$results.tmp" "$results"
    others=()
    [ -z "${BEFORE:-}" ] || others=(starloom-before)
    for i in $(seq "$n"); do
        # Interleaved, and in turns first, so drift in the machine's load hits both.
        if [ $((i % 2)) -eq 1 ]; then
            run_one "$set" starloom; for other in "${others[@]}"; do run_one "$set" "$other"; done
            run_one "$set" bench_floor --widgets --rows "$(rows "$set")"
            run_one "$set" bench_floor --widgets; run_one "$set" bench_floor; run_one "$set" bench_floor --text
        else
            run_one "$set" bench_floor --text; run_one "$set" bench_floor; run_one "$set" bench_floor --widgets
            run_one "$set" bench_floor --widgets --rows "$(rows "$set")"
            for other in "${others[@]}"; do run_one "$set" "$other"; done; run_one "$set" starloom
        fi
    done
done

# field: map, ready, close or maxrss; the median is the benchmarks' one
# (bench/common/median.h), which takes the mean of the two middle values of
# an even count.
median() { # set program field
    awk -v s="$1" -v p="$2" -v f="$3" '$1 == s && $2 == p {
        for (i = 3; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == f) print kv[2] } }' "$results" \
        | "$build/bench/common/bench_median"
}

echo
echo "Medians; the row floor is the window's controls showing as many rows from a model that reads"
echo "no file, the widget floor the same controls with no data, the Korean floor a bare window with"
echo "one Korean caption, the bare floor a window alone; start = from start until the window is mapped,"
echo "close = from WM_DELETE_WINDOW until the process has ended, start+close their sum; the files are"
echo "both record files' bytes."
echo
echo "| data set | program | start (ms) | start row floor (ms) | start ratio to row floor | peak RSS (MiB) | peak RSS row floor (MiB) | RSS over row floor (MiB) | files (MiB) |"
echo "| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
for set in "${sets[@]}"; do
    for program in "${programs[@]}"; do
        sm=$(median "$set" "$program" map); rm_=$(median "$set" bench_floor--widgets--rows map)
        sr=$(median "$set" "$program" maxrss); rr=$(median "$set" bench_floor--widgets--rows maxrss)
        bytes=$(cat "$work/data/$set/"* | wc -c)
        awk -v l="$(label "$set")" -v p="$program" -v sm="$sm" -v rm="$rm_" -v sr="$sr" -v rr="$rr" -v b="$bytes" 'BEGIN {
            printf "| %s | %s | %.1f | %.1f | %.2f | %.1f | %.1f | %+.1f | %.1f |\n", l, p, sm, rm, sm / rm, sr / 1024,
                rr / 1024, (sr - rr) / 1024, b / 1048576 }'
    done
done
echo
echo "| data set | start starloom (ms) | close starloom (ms) | start+close starloom (ms) | widget floor (ms) | ratio to widget floor | Korean floor (ms) | ratio to Korean floor | bare floor (ms) | ratio to bare floor | peak RSS starloom (MiB) | peak RSS widget floor (MiB) | RSS over widget floor (MiB) |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
for set in "${sets[@]}"; do
    sm=$(median "$set" starloom map); sc=$(median "$set" starloom close)
    wm=$(median "$set" bench_floor--widgets map); wc=$(median "$set" bench_floor--widgets close)
    tm=$(median "$set" bench_floor--text map); tc=$(median "$set" bench_floor--text close)
    fm=$(median "$set" bench_floor map); fc=$(median "$set" bench_floor close)
    sr=$(median "$set" starloom maxrss); wr=$(median "$set" bench_floor--widgets maxrss)
    awk -v l="$(label "$set")" -v sm="$sm" -v sc="$sc" -v wm="$wm" -v wc="$wc" -v tm="$tm" -v tc="$tc" \
        -v fm="$fm" -v fc="$fc" -v sr="$sr" -v wr="$wr" 'BEGIN {
        s = sm + sc; w = wm + wc; t = tm + tc; f = fm + fc
        printf "| %s | %.1f | %.1f | %.1f | %.1f | %.2f | %.1f | %.2f | %.1f | %.2f | %.1f | %.1f | %+.1f |\n",
            l, sm, sc, s, w, s / w, t, s / t, f, s / f, sr / 1024, wr / 1024, (sr - wr) / 1024 }'
done
echo
s1=$(median 32767 starloom map); s2=$(median 200000 starloom map)
c1=$(median 32767 starloom close); c2=$(median 200000 starloom close)
f1=$(median 32767 bench_floor--widgets maxrss); r1=$(median 32767 starloom maxrss); r2=$(median 200000 starloom maxrss)
awk -v s1="$s1" -v s2="$s2" -v c1="$c1" -v c2="$c2" -v f1="$f1" -v r1="$r1" -v r2="$r2" 'BEGIN {
    printf "From 32,767 to 200,000 rows (%.2fx the rows): start %.2fx, close %.2fx, memory over the floor %.2fx\n",
        200000 / 32767, s2 / s1, c2 / c1, (r2 - f1) / (r1 - f1) }'

# Loading both files against the least a reader does, finding where each line
# begins in the mapped files, in instructions (callgrind counts the same on a
# loaded machine).
echo
echo "Instructions of loading both files (RecordSet::LoadSetFile) against finding their line starts:"
echo
echo "| data set | lines | load | line starts | load per line | line starts per line | ratio |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: |"
instructions() { # mode folder
    valgrind --tool=callgrind --toggle-collect='*measured*' --callgrind-out-file=/dev/null \
        "$build/bench/data/bench_linestarts" "$1" "$2" 2>&1 >/dev/null | awk '/Collected :/ { print $NF }'
}
for set in sample 32767 200000; do
    lines=$("$build/bench/data/bench_linestarts" linestarts "$work/data/$set")
    load=$(instructions load "$work/data/$set"); starts=$(instructions linestarts "$work/data/$set")
    awk -v l="$(label "$set")" -v n="$lines" -v a="$load" -v b="$starts" 'BEGIN {
        printf "| %s | %d | %.2f M | %.2f M | %.0f | %.0f | %.2f |\n", l, n, a / 1e6, b / 1e6, a / n, b / n, a / b }'
done

# The interactions, in the same run and on the same server.
echo
echo "Interactions (bench/ui/bench_form1):"
echo
"$build/bench/ui/bench_form1" 32767 200000 2>/dev/null
