#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The mutation check: plants each fault of faults.sh, one at a time, builds
# what the fault's tests need and runs those tests. It fails if a fault
# survives, if the control does not, or if a fault's text is no longer found.
#
#   tests/mutation/run.sh [WORK_DIR]     (default: build/mutation)
#   tests/mutation/run.sh --in-place [--source-tested] [LOG_DIR]
#
# By default the faults go into a copy of the source, built incrementally in
# build dirs that later runs reuse. --in-place plants them in the working
# tree itself and builds its own build/test and build/asan as their presets
# configure them (warnings as errors), so that a run that builds those trees
# anyway (CI, on a fresh clone) compiles the source once, not twice; each
# file is put back after its fault, and on any exit.
#
# Before the first fault of each build and filter, the same tests run on the
# unchanged source, which must pass them. --source-tested leaves that out,
# for a caller that runs the whole suites of the same builds of the same
# source itself and fails if they fail (CI: the asan suite before, the test
# suite after).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
in_place=
source_tested=
while (($#)); do
    case $1 in
        --in-place) in_place=yes ;;
        --source-tested) source_tested=yes ;;
        *) break ;;
    esac
    shift
done
work=$(mkdir -p "${1:-$root/build/mutation}" && cd "${1:-$root/build/mutation}" && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
# The tests that wait for output a sound program writes at once give up
# sooner than in the suite, where a fault makes them wait their whole time.
export HANFOLD_TEST_PATIENCE_SECONDS=${HANFOLD_TEST_PATIENCE_SECONDS:-5}
# The tests of a fault run as this many shards side by side, one a core.
shards=$(nproc)
((shards <= jobs)) || shards=$jobs

if [ -n "$in_place" ]; then
    src=$root
else
    src=$work/src
    # The copy: the files git knows (edits not yet committed included), each
    # rewritten only where it differs, so that the builds stay incremental.
    mkdir -p "$src"
    (cd "$root" && git ls-files -co --exclude-standard -z) |
        while IFS= read -r -d '' file; do
            [ -f "$root/$file" ] || continue
            if ! cmp -s "$root/$file" "$src/$file"; then
                mkdir -p "$(dirname "$src/$file")"
                cp "$root/$file" "$src/$file"
            fi
        done
fi

# A file put back after its fault rebuilds all that includes it, as it was
# before: a build tree that this run configures first compiles through
# ccache, where installed, which has those objects already. Its cache is this
# run's own unless CCACHE_DIR names one.
export CCACHE_DIR=${CCACHE_DIR:-$work/ccache}
configured=()
build() { # preset: configure once, then build what the tests run
    local preset=$1 options=()
    if [[ " ${configured[*]-} " != *" $preset "* ]]; then
        if [ ! -f "$src/build/$preset/CMakeCache.txt" ] && command -v ccache >/dev/null; then
            options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        fi
        [ -n "$in_place" ] || options+=(-DHANFOLD_WERROR=OFF)
        (cd "$src" && cmake --preset "$preset" "${options[@]}" >/dev/null)
        configured+=("$preset")
    fi
    ninja -C "$src/build/$preset" -j "$jobs" hanfold uhanfold tests/hanfold_tests >"$work/build.log" 2>&1 || {
        tail -n 30 "$work/build.log"
        return 1
    }
}

# Runs the tests FILTER of a build as shards side by side; LOG gets the
# output of the shards that failed (of all, if none did), and the status is
# the first failed shard's. A shard that hangs fails as well (timeout's 124).
run_tests() { # preset filter log
    local preset=$1 filter=$2 log=$3 shard pids=() status=0 shard_status failed=()
    for ((shard = 0; shard < shards; shard++)); do
        GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
            timeout 600 "$src/build/$preset/tests/hanfold_tests" --gtest_filter="$filter" \
            >"$log.$shard" 2>&1 &
        pids+=($!)
    done
    for ((shard = 0; shard < shards; shard++)); do
        shard_status=0
        wait "${pids[shard]}" || shard_status=$?
        if ((shard_status != 0)); then
            ((status != 0)) || status=$shard_status
            failed+=("$log.$shard")
        fi
    done
    if ((status != 0)); then
        cat "${failed[@]}" >"$log"
    else
        for ((shard = 0; shard < shards; shard++)); do cat "$log.$shard"; done >"$log"
    fi
    for ((shard = 0; shard < shards; shard++)); do rm -f "$log.$shard"; done
    return "$status"
}

# The tests of a fault in code that only one kernel runs: that kernel's
# instances of the suites run once a kernel, and every test that is not one
# of them. (A fault that only another kernel's instances would catch then
# survives: the check fails, it never passes wrongly.)
kernel_filter() { # filter kernel
    local filter=$1 kernel=$2 other excluded=
    [ "$kernel" != - ] || { printf '%s' "$filter"; return; }
    for other in "${kernels_here[@]}"; do
        [ "$other" != "$kernel" ] || continue
        excluded+="${excluded:+:}Kernels/*/$other:Cases/*_$other"
    done
    if [ -z "$excluded" ]; then
        printf '%s' "$filter"
    elif [[ "$filter" == *-* ]]; then
        printf '%s:%s' "$filter" "$excluded"
    else
        printf '%s-%s' "$filter" "$excluded"
    fi
}

failures=0
# A fault's line ends in the seconds it took, its build and its tests.
fault_start=$SECONDS
report() {
    printf '%-30s %s (%d s)\n' "$1" "$2" $((SECONDS - fault_start))
}

skipped=0
declare -A sound=()
plant() { # kind name preset kernel filter file what search replace
    local kind=$1 name=$2 preset=$3 kernel=$4 filter=$5 file=$6 what=$7 search=$8 replace=$9
    local build_pass=others
    [ "$preset" != asan ] || build_pass=asan
    [ "$build_pass" = "$pass" ] || return 0
    fault_start=$SECONDS
    if [ "$kernel" != - ] && ! HANFOLD_KERNEL=$kernel "$src/build/test/hanfold" </dev/null 2>/dev/null; then
        report "$name" "not run: kernel $kernel does not run on this CPU"
        skipped=$((skipped + 1))
        return
    fi
    # The same tests pass on the unchanged source, or a failure would prove
    # nothing about the fault: asked once for each build and filter.
    if [[ -z "$source_tested" && -z "${sound["$preset $filter"]-}" ]]; then
        build "$preset"
        if ! run_tests "$preset" "$filter" "$work/unchanged.log"; then
            tail -n 30 "$work/unchanged.log"
            echo "the unchanged source fails the tests $filter ($preset)"
            exit 1
        fi
        sound["$preset $filter"]=yes
    fi
    local path=$src/$file original content
    original=$(cat "$path"; printf x)
    original=${original%x}
    content=$original
    local rest=${content#*"$search"}
    if [[ "$rest" == "$content" || "$rest" == *"$search"* ]]; then
        report "$name" "FAILS: its text is not found exactly once in $file; rewrite it"
        failures=$((failures + 1))
        return
    fi
    printf '%s' "${content/"$search"/"$replace"}" >"$path"
    planted=$path
    planted_original=$original
    local status=0
    if ! build "$preset"; then
        report "$name" "FAILS: the planted fault does not build; rewrite it"
        failures=$((failures + 1))
    else
        # A control runs every test of its filter, which it must all pass.
        local tests=$filter
        [ "$kind" != fault ] || tests=$(kernel_filter "$filter" "$kernel")
        run_tests "$preset" "$tests" "$work/$name.log" || status=$?
        # The tests that failed; or, where the run stopped (a sanitizer's
        # report, a crash), the test it stopped in and why.
        local caught_by
        caught_by=$(sed -n 's/^\[  FAILED  \] \([A-Za-z][^ ,]*\).*/\1/p' "$work/$name.log" | sort -u |
            paste -sd ' ' -)
        if [ -z "$caught_by" ]; then
            caught_by="$(sed -n 's/^\[ RUN      \] //p' "$work/$name.log" | tail -n 1)"
            caught_by+=" ($(grep -m1 -oE 'ERROR: [A-Za-z]+Sanitizer: [a-z-]+|runtime error: .*|Segmentation fault' \
                "$work/$name.log" || echo "status $status"))"
        fi
        if [ "$kind" = fault ]; then
            if ((status != 0)); then
                report "$name" "caught ($preset) by: $caught_by"
            else
                report "$name" "SURVIVES: $what"
                failures=$((failures + 1))
            fi
        elif ((status == 0)); then
            report "$name" "survives, as a control must ($preset)"
        else
            report "$name" "CONTROL CAUGHT: the tests fail where the output is unchanged: $caught_by"
            failures=$((failures + 1))
        fi
    fi
    printf '%s' "$original" >"$path"
    planted=
}

fault() { plant fault "$@"; }
control() { plant control "$@"; }

# A planted file is put back whatever ends the run.
planted=
planted_original=
restore() {
    [ -z "$planted" ] || printf '%s' "$planted_original" >"$planted"
}
trap restore EXIT
trap 'exit 130' INT TERM

# The unchanged source first: the kernels that run here are asked of it.
build test
kernels_here=()
read -r -a kernels_here <<<"$( (HANFOLD_KERNEL=- "$src/build/test/hanfold" </dev/null 2>&1 || true) |
    sed -n 's/.*these do: //p')"
# The faults of the asan build first, while it is as its suite left it: a
# file that a fault of the other build changed and put back would rebuild
# all of the asan build that includes it.
for pass in asan others; do
    # shellcheck source=tests/mutation/faults.sh
    source "$root/tests/mutation/faults.sh"
done

# The source back as it is, built, so that the next run starts from it.
build test
if ((failures != 0)); then
    echo "mutation check: $failures failed"
    exit 1
fi
echo "mutation check: every planted fault caught, the control survives"
((skipped == 0)) || echo "($skipped not run on this CPU)"
