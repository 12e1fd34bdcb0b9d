#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs every file under examples/ as the README and the file itself say, each
# in a scratch directory: a document typesets with the package and its PDF
# holds the text it should; an input converts. A file that this script does
# not know fails it, so that every example is run. Exits 77 (skipped) without
# lualatex or pdftotext.
# Usage: examples_test.sh WORKDIR SOURCE_DIR TEX_TABLES_DIR HANFOLD HANUNFOLD
set -eu
work=$1 source=$2 tables=$3 hanfold=$4 hanunfold=$5
examples=$source/examples
for tool in lualatex pdftotext; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (texlive-luatex, poppler-utils)"
        exit 77
    fi
done
export TEXINPUTS="$source/tex:$tables:" LUAINPUTS="$source/tex:$tables:"

# What each file is: run here, or the input or picture of one that is.
for file in "$examples"/*; do
    case ${file##*/} in
    document.tex | letter.ks) ;;         # typeset below
    hello.ks | hello.tex) ;;             # document.tex's input, and hanfold's output of it
    letter.expected) ;;                  # what letter.ks's PDF reads back as
    letter.png | hanfold-doc-ko.png) ;;  # the README's pictures
    *) echo "examples/${file##*/}: no test runs it"; exit 1 ;;
    esac
done

strip() { tr -d ' \n\f\t'; }
typeset() { # DIR FILE: lualatex FILE in DIR, which must succeed, and the PDF's text
    if ! (cd "$1" && lualatex -interaction=nonstopmode -halt-on-error "$2" > lualatex.out 2>&1); then
        tail -n 30 "$1/lualatex.out"
        echo "lualatex failed on $2"
        exit 1
    fi
    if grep -n "Missing character\|No font has" "$1"/*.log; then
        echo "$2: characters missing from the fonts"
        exit 1
    fi
    pdftotext -enc UTF-8 "$1/$(basename "$2" .tex).pdf" - | strip > "$1/pdf.stripped"
}
holds() { # DIR LINES: each line of LINES, blanks aside, is in DIR's PDF
    while IFS= read -r line; do
        want=$(printf '%s' "$line" | strip)
        grep -qF -- "$want" "$1/pdf.stripped" || { echo "not in the PDF: $line"; exit 1; }
    done < "$2"
}

# document.tex around hello.ks's output: the PDF holds hello.ks's text, as
# hanunfold reads it back from hanfold's output.
rm -rf "$work/document"
mkdir -p "$work/document"
"$hanfold" < "$examples/hello.ks" > "$work/document/hello.tex"
typeset "$work/document" "$examples/document.tex"
"$hanunfold" < "$work/document/hello.tex" > "$work/document/hello.txt"
holds "$work/document" "$work/document/hello.txt"

# The letter, as the README typesets it: every phrase of letter.expected,
# its last sentence saying that ㄱ, ㅏ and 漢字 print as themselves, which they do.
rm -rf "$work/letter"
mkdir -p "$work/letter"
"$hanfold" < "$examples/letter.ks" > "$work/letter/letter.tex"
typeset "$work/letter" letter.tex
holds "$work/letter" "$examples/letter.expected"
tail -n 2 "$examples/letter.expected" | strip | grep -q 'ㄱ과ㅏ,한자漢字는.*제모습으로' ||
    { echo "letter.expected's last sentence no longer says what the page shows"; exit 1; }
echo "every example runs"
