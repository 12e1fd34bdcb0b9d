#!/bin/sh
# SPDX-License-Identifier: MIT
# Generates the four corpora (SIZE megabytes each, default 256) under
# build/bench/corpus, and a fifth from the system's Korean message catalogs
# where msgunfmt (gettext) is installed, and runs the whole-process benchmark
# on each, with each kernel forced beside the default; then uhanfold on them
# in UTF-8, and hanunfold on hanfold's output for each, likewise.
# Each program runs at the default number of threads, and beside it at each
# count that HANFOLD_BENCH_THREADS lists (default 1).
# Usage: [HANFOLD_BENCH_THREADS="1 2 4 8"] bench/run.sh [MEGABYTES] [ROUNDS]
set -eu
size=${1:-256}
rounds=${2:-5}
bin=build/bench/bench
corpus=build/bench/corpus
mkdir -p "$corpus"
# The CPU by name and family, and the cores this run may use (one, under
# taskset -c).
cpu=$(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -n 1)
family=$(sed -n 's/^cpu family[^:]*: //p' /proc/cpuinfo | head -n 1)
echo "machine: $(getconf _NPROCESSORS_ONLN) cores, this run on $(nproc), $(uname -m), $cpu (family ${family:-?})"
# Every kernel that runs here, in the same paired run as the default choice,
# for the three programs alike: hanfold lists them when HANFOLD_KERNEL
# names none.
kernels=$(HANFOLD_KERNEL=- build/bench/hanfold </dev/null 2>&1 | sed -n 's/.*these do: //p')
wrappers=$(mktemp -d)
trap 'rm -rf "$wrappers"' EXIT
others=""
utf8_others=""
tarnel_others=""
for kernel in $kernels; do
    for program in hanfold uhanfold hanunfold; do
        printf '#!/bin/sh\nHANFOLD_KERNEL=%s exec "%s" "$@"\n' "$kernel" "$PWD/build/bench/$program" \
            > "$wrappers/$program-$kernel"
        chmod +x "$wrappers/$program-$kernel"
    done
    others="$others $wrappers/hanfold-$kernel"
    utf8_others="$utf8_others $wrappers/uhanfold-$kernel"
    tarnel_others="$tarnel_others $wrappers/hanunfold-$kernel"
done
for threads in ${HANFOLD_BENCH_THREADS:-1}; do
    for program in hanfold uhanfold hanunfold; do
        printf '#!/bin/sh\nHANFOLD_THREADS=%s exec "%s" "$@"\n' "$threads" "$PWD/build/bench/$program" \
            > "$wrappers/$program-threads-$threads"
        chmod +x "$wrappers/$program-threads-$threads"
    done
    others="$others $wrappers/hanfold-threads-$threads"
    utf8_others="$utf8_others $wrappers/uhanfold-threads-$threads"
    tarnel_others="$tarnel_others $wrappers/hanunfold-threads-$threads"
done
echo "kernels: $kernels (hanfold chose the last); threads: the default and ${HANFOLD_BENCH_THREADS:-1}"
kinds="realistic mixed syllables hanja"
for kind in $kinds; do
    file="$corpus/$kind-$size.ks"
    [ -f "$file" ] || "$bin/make_corpus" "$kind" "$size" > "$file"
done
# Real text: the Korean message catalogs, their sources written out by
# msgunfmt, in KS C 5601 (iconv -c drops what it lacks), repeated to SIZE.
catalogs=$(ls /usr/share/locale/ko/LC_MESSAGES/*.mo 2>/dev/null || true)
if ! command -v msgunfmt >/dev/null 2>&1; then
    echo "no msgunfmt (gettext): the message-catalog corpus is left out"
elif [ -z "$catalogs" ]; then
    echo "no Korean message catalogs in /usr/share/locale/ko/LC_MESSAGES: that corpus is left out"
else
    file="$corpus/catalogs-$size.ks"
    if [ ! -f "$file" ]; then
        one="$corpus/catalogs-once.ks"
        for mo in $catalogs; do
            msgunfmt "$mo" 2>/dev/null || true
        done | iconv -c -f UTF-8 -t EUC-KR > "$one"
        total=$((size * 1048576))
        : > "$file"
        while [ "$(wc -c < "$file")" -lt "$total" ]; do
            cat "$one" >> "$file"
        done
        rm -f "$one"
    fi
    kinds="$kinds catalogs"
fi
for kind in $kinds; do
    file="$corpus/$kind-$size.ks"
    # shellcheck disable=SC2086 # one word per wrapper
    "$bin/process_bench" build/bench/hanfold "$file" "$rounds" $others
    echo
done
# uhanfold on the same texts in UTF-8, against iconv -f UTF-8 -t EUC-KR.
for kind in $kinds; do
    [ "$kind" = hanja ] && continue
    file="$corpus/$kind-$size.utf8"
    [ -f "$file" ] || iconv -f EUC-KR -t UTF-8 < "$corpus/$kind-$size.ks" > "$file"
    # shellcheck disable=SC2086 # one word per wrapper
    "$bin/process_bench" --utf8 build/bench/uhanfold "$file" "$rounds" $utf8_others
    echo
done
# hanunfold on hanfold's output for each, against iconv -f EUC-KR -t UTF-8 on
# the KS text itself: the same text made in two ways.
for kind in $kinds; do
    file="$corpus/$kind-$size.ks"
    [ -f "$file.tex" ] || build/bench/hanfold < "$file" > "$file.tex"
    # shellcheck disable=SC2086 # one word per wrapper
    "$bin/process_bench" --tarnel build/bench/hanunfold "$file.tex" "$file" "$rounds" $tarnel_others
    echo
done
# Peak memory does not grow with the input: 1 MB against 1 GB.
for mb in 1 1024; do
    file="$corpus/realistic-$mb.ks"
    [ -f "$file" ] || "$bin/make_corpus" realistic "$mb" > "$file"
    "$bin/process_bench" build/bench/hanfold "$file" 1
    [ -f "$file.tex" ] || build/bench/hanfold < "$file" > "$file.tex"
    "$bin/process_bench" --tarnel build/bench/hanunfold "$file.tex" "$file" 1
    echo
done
# Start-up alone: the empty input, many rounds.
"$bin/process_bench" build/bench/hanfold /dev/null 301
"$bin/process_bench" --utf8 build/bench/uhanfold /dev/null 301
