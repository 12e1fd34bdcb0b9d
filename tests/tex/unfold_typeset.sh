#!/bin/sh
# SPDX-License-Identifier: MIT
# The package reads transliterations as text only where they are text: a
# document of code (verbatim, fancyvrb, listings, \verb, \url, \path), a
# table row and an item that begin with a jamo, and ASCII words with
# brackets, written in UTF-8, through uhanfold, typeset and read back; and
# TeX's ligatures (``, '', --, ---) beside Hangul and Latin text.
# Exits 77 (skipped) without lualatex, pdftotext or the LaTeX packages.
# Usage: unfold_typeset.sh WORKDIR SOURCE_DIR TEX_TABLES_DIR UHANFOLD
set -eu
work=$1 source=$2 tables=$3 uhanfold=$4
documents=$source/tests/tex/documents
for tool in lualatex pdftotext kpsewhich; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (texlive-luatex, poppler-utils)"
        exit 77
    fi
done
for package in fancyvrb.sty listings.sty url.sty; do
    if ! kpsewhich "$package" >/dev/null; then
        echo "skipped: no $package (texlive-latex-recommended)"
        exit 77
    fi
done
rm -rf "$work"
mkdir -p "$work"
cd "$work"
export TEXINPUTS="$source/tex:$tables:" LUAINPUTS="$source/tex:$tables:"

"$uhanfold" < "$documents/code-and-rows.txt" > doc.tex
if ! lualatex -interaction=nonstopmode -halt-on-error doc.tex > lualatex.out 2>&1; then
    tail -n 30 lualatex.out
    echo "lualatex failed on doc.tex"
    exit 1
fi
# White space goes: lines break where TeX breaks them.
strip() { tr -d ' \n\f\t' | sed 's/␣//g'; }
pdftotext -enc UTF-8 doc.pdf - | strip > got.stripped
status=0
while IFS= read -r line; do
    want=$(printf '%s' "${line#?}" | strip)
    case $line in
    +*) grep -qF -- "$want" got.stripped || { echo "not in the PDF: ${line#?}"; status=1; } ;;
    -*) ! grep -qF -- "$want" got.stripped || { echo "in the PDF: ${line#?}"; status=1; } ;;
    esac
done < "$documents/code-and-rows.expected"
[ $status = 0 ] && echo "the code, the row and the item read back as typed"
exit $status
