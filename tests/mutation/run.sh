#!/usr/bin/env bash
# The mutation check: plants each fault of faults.sh, one at a time, in a copy
# of the source, builds the copy (incrementally, in build dirs that later
# runs reuse) and runs the tests named for the fault. It fails if a fault
# survives, if the control does not, or if a fault's text is no longer found.
#
#   tests/mutation/run.sh [WORK_DIR]     (default: build/mutation)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mkdir -p "${1:-$root/build/mutation}" && cd "${1:-$root/build/mutation}" && pwd)
src=$work/src
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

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

configured=()
build() { # preset: configure once, then build what the tests run
    local preset=$1
    if [[ " ${configured[*]-} " != *" $preset "* ]]; then
        (cd "$src" && cmake --preset "$preset" -DHANFOLD_WERROR=OFF >/dev/null)
        configured+=("$preset")
    fi
    ninja -C "$src/build/$preset" -j "$jobs" hanfold uhanfold tests/hanfold_tests >"$work/build.log" 2>&1 || {
        tail -n 30 "$work/build.log"
        return 1
    }
}

failures=0
report() {
    printf '%-30s %s\n' "$1" "$2"
}

skipped=0
declare -A sound=()
plant() { # kind name preset kernel filter file what search replace
    local kind=$1 name=$2 preset=$3 kernel=$4 filter=$5 file=$6 what=$7 search=$8 replace=$9
    if [ "$kernel" != - ] && ! HANFOLD_KERNEL=$kernel "$src/build/test/hanfold" </dev/null 2>/dev/null; then
        report "$name" "not run: kernel $kernel does not run on this CPU"
        skipped=$((skipped + 1))
        return
    fi
    # The same tests pass on the unchanged source, or a failure would prove
    # nothing about the fault: asked once for each build and filter.
    if [[ -z "${sound["$preset $filter"]-}" ]]; then
        build "$preset"
        if ! "$src/build/$preset/tests/hanfold_tests" --gtest_filter="$filter" --gtest_brief=1 \
            >"$work/unchanged.log" 2>&1; then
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
    local status=0
    if ! build "$preset"; then
        report "$name" "FAILS: the planted fault does not build; rewrite it"
        failures=$((failures + 1))
    else
        # A mutant that hangs is caught as well (timeout's status 124).
        timeout 600 "$src/build/$preset/tests/hanfold_tests" --gtest_filter="$filter" \
            >"$work/$name.log" 2>&1 || status=$?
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
}

fault() { plant fault "$@"; }
control() { plant control "$@"; }

# The unchanged source first: the kernels that run here are asked of it.
build test
# shellcheck source=tests/mutation/faults.sh
source "$root/tests/mutation/faults.sh"

# The source back as it is, built, so that the next run starts from it.
build test
if ((failures != 0)); then
    echo "mutation check: $failures failed"
    exit 1
fi
echo "mutation check: every planted fault caught, the control survives"
((skipped == 0)) || echo "($skipped not run on this CPU)"
