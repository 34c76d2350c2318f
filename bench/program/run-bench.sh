#!/usr/bin/env bash
# Whole-program benchmark: starloom against the floor (a bare Qt window of the
# same size and title), from start until the window is mapped and from the
# close button's WM_DELETE_WINDOW until the process has saved and ended, with
# the peak resident memory of each run. Runs under its own Xvfb.
#
# usage: bench/program/run-bench.sh [BUILD_DIR]
#   BUILD_DIR defaults to build-bench in the repository; it is configured as a
#   Release build and the needed targets are built when missing.
#   SAMPLE_DIR=FOLDER takes the sample data from there instead of sample/.
#   RUNS=N sets the runs of each program per data set (default 9; 5 at 200,000 rows).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../../scripts/packages.sh
source "$root/scripts/packages.sh"
# shellcheck source=../../scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
ensure_packages "${build_packages[@]}" libx11-dev xvfb xauth fonts-nanum

build=${1:-$root/build-bench}
# A new build folder is a Release build; one given keeps its build type and
# gets the benchmarks turned on.
build_type=()
[ -f "$build/CMakeCache.txt" ] || build_type=(-DCMAKE_BUILD_TYPE=Release)
cmake -S "$root" -B "$build" "${build_type[@]}" -DSTARLOOM_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target starloom bench_floor bench_xrun bench_rostergen bench_median bench_form1 \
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
sets=(none sample 32767 200000)
label() {
    case $1 in
        none) echo "no record files" ;;
        sample) echo "sample data" ;;
        *) printf "%'d rows in each file\n" "$1" 2>/dev/null || echo "$1 rows in each file" ;;
    esac
}
for set in "${sets[@]}"; do
    mkdir -p "$work/data/$set" "$work/run/$set"
    case $set in
        none) ;;
        sample) cp "$sample/stat.ini" "$sample/idol.ini" "$work/data/$set/" ;;
        *) "$build/bench/common/bench_rostergen" "$work/data/$set" "$set" ;;
    esac
    # Each program runs from a temporary folder of its own, as a user's copy would.
    cp "$build/src/app/starloom" "$build/bench/program/bench_floor" "$work/run/$set/"
done

results="$work/results"
: >"$results"
run_one() { # set program [args]
    local set=$1 program=$2 dir="$work/run/$1" out name=$2
    shift 2
    [ $# -gt 0 ] && name="$program$*"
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
    if [ "$program" = starloom ] && [ -n "$before" ]; then
        [ "$(stat -c %i "$dir/stat.ini")" = "$before" ] && cmp -s "$dir/stat.ini" "$work/data/$set/stat.ini" \
            && cmp -s "$dir/idol.ini" "$work/data/$set/idol.ini" || {
            echo "starloom did not leave the $set files as they were" >&2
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
    for i in $(seq "$n"); do
        # Interleaved, and in turns first, so drift in the machine's load hits both.
        if [ $((i % 2)) -eq 1 ]; then
            run_one "$set" starloom; run_one "$set" bench_floor; run_one "$set" bench_floor --text
        else
            run_one "$set" bench_floor --text; run_one "$set" bench_floor; run_one "$set" starloom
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
echo "Medians; the floor is a bare Qt window, the floor with text the same with one Korean caption;"
echo "start = from start until the window is mapped, close = from WM_DELETE_WINDOW until the process has ended."
echo
echo "| data set | start starloom (ms) | start floor (ms) | start ratio | close starloom (ms) | close floor (ms) | close ratio | start+close ratio | peak RSS starloom (MiB) | peak RSS floor (MiB) | RSS over floor (MiB) | start+close floor with text (ms) | start+close ratio to it |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
for set in "${sets[@]}"; do
    sm=$(median "$set" starloom map); fm=$(median "$set" bench_floor map)
    sc=$(median "$set" starloom close); fc=$(median "$set" bench_floor close)
    sr=$(median "$set" starloom maxrss); fr=$(median "$set" bench_floor maxrss)
    tm=$(median "$set" bench_floor--text map); tc=$(median "$set" bench_floor--text close)
    awk -v l="$(label "$set")" -v sm="$sm" -v fm="$fm" -v sc="$sc" -v fc="$fc" -v sr="$sr" -v fr="$fr" \
        -v tm="$tm" -v tc="$tc" 'BEGIN {
        printf "| %s | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f | %.2f | %.1f | %.1f | %+.1f | %.1f | %.2f |\n",
            l, sm, fm, sm / fm, sc, fc, sc / fc, (sm + sc) / (fm + fc), sr / 1024, fr / 1024, (sr - fr) / 1024,
            tm + tc, (sm + sc) / (tm + tc) }'
done
echo
s1=$(median 32767 starloom map); s2=$(median 200000 starloom map)
c1=$(median 32767 starloom close); c2=$(median 200000 starloom close)
f1=$(median 32767 bench_floor maxrss); r1=$(median 32767 starloom maxrss); r2=$(median 200000 starloom maxrss)
awk -v s1="$s1" -v s2="$s2" -v c1="$c1" -v c2="$c2" -v f1="$f1" -v r1="$r1" -v r2="$r2" 'BEGIN {
    printf "From 32,767 to 200,000 rows (%.2fx the rows): start %.2fx, close %.2fx, memory over the floor %.2fx\n",
        200000 / 32767, s2 / s1, c2 / c1, (r2 - f1) / (r1 - f1) }'

# The interactions, in the same run and on the same server.
echo
echo "Interactions (bench/ui/bench_form1):"
echo
"$build/bench/ui/bench_form1" 32767 200000 2>/dev/null
