#!/bin/sh
# SPDX-License-Identifier: MIT
# hanunfold and the package's line rewrite (in plain mode, under texlua) read
# Tarnel text alike: the same texts through both, under each option set,
# byte for byte. Exits 77 (skipped) without texlua.
# Usage: unfold_compare.sh WORKDIR SOURCE_DIR TEX_TABLES_DIR HANFOLD UHANFOLD HANUNFOLD FIXTURES
set -eu
work=$1 source=$2 tables=$3 hanfold=$4 uhanfold=$5 hanunfold=$6 fixtures=$7
if ! command -v texlua >/dev/null 2>&1; then
    echo "skipped: texlua is not installed (texlive-luatex)"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work/texts"
cd "$work"
"$fixtures" .

# hanfold's and uhanfold's output, hand-written edges, runs of groups, the
# fuzz seeds, and random mixtures of every kind of piece.
"$hanfold" < every-code.ks > texts/every-code.tex
"$uhanfold" < all-syllables.txt > texts/all-syllables.tex
"$hanfold" < "$source/examples/letter.ks" > texts/letter.tex
cp "$source/tests/tex/documents/tarnel-edges.tex" "$source/tests/tex/documents/jamo-rules.tex" \
    "$source/tests/tex/documents/bad-leads.tex" texts/
cp group-runs.tex texts/
for seed in "$source"/fuzz/corpus-tarnel/*; do
    cp "$seed" "texts/seed-$(basename "$seed")"
done
for seed in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do
    texlua "$source/tests/tex/random_tarnel.lua" "$seed" 3000 > "texts/random-$seed.tex"
done

failures=0
for text in texts/*; do
    for letters in "" j m jm; do
        "$hanunfold" ${letters:+-$letters} < "$text" > program.out 2>/dev/null
        texlua "$source/tests/tex/unfold_stream.lua" "$tables" "$source" $letters < "$text" > package.out
        if ! cmp -s program.out package.out; then
            failures=$((failures + 1))
            echo "$text ${letters:+-$letters}: hanunfold and the package differ:"
            cmp program.out package.out || true
        fi
    done
done
[ "$failures" -eq 0 ] && echo "hanunfold and the package agree on $(ls texts | wc -l) texts, each under 4 option sets"
exit "$failures"
