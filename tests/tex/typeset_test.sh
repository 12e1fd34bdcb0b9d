#!/bin/sh
# Typesets a text of hanfold output with the LuaLaTeX package and reads the
# PDF back: its text, without white space, must equal the expected text, and
# the log must hold no missing character. Exits 77 (skipped) without lualatex
# or pdftotext.
# Usage: typeset_test.sh CASE WORKDIR SOURCE_DIR TEX_TABLES_DIR HANFOLD UHANFOLD FIXTURES
#   CASE: every-code, all-syllables, main-document or other-engine
#   HANFOLD_TEXMFHOME, when set: use the package installed there instead.
set -eu
case=$1 work=$2 source=$3 tables=$4 hanfold=$5 uhanfold=$6 fixtures=$7
for tool in lualatex pdftotext; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (texlive-luatex, poppler-utils)"
        exit 77
    fi
done
rm -rf "$work/$case"
mkdir -p "$work/$case"
cd "$work/$case"
"$fixtures" .

document() { # BODY: a document around hanfold output
    {
        printf '\\documentclass{article}\n\\usepackage{hanfold}\n'
        printf '\\begin{document}\n\\pagestyle{empty}\\raggedright\\hyphenpenalty=10000\n'
        printf '%s\n\\end{document}\n' "$1"
    } > doc.tex
}
case $case in
every-code)
    "$hanfold" < every-code.ks > body.tex
    document '\hanfoldinput{body}'
    expected=every-code.expected ;;
all-syllables)
    "$uhanfold" < all-syllables.txt > body.tex
    document '\hanfoldinput{body}'
    expected=all-syllables.expected ;;
main-document)
    "$hanfold" < "$source/examples/letter.ks" > doc.tex
    expected="$source/examples/letter.expected" ;;
other-engine)
    # pdfLaTeX stops at once with a message that names the engine to use.
    command -v pdflatex >/dev/null 2>&1 || { echo "skipped: no pdflatex"; exit 77; }
    document 'text'
    export TEXINPUTS="$source/tex:$tables:"
    if pdflatex -interaction=nonstopmode -halt-on-error doc.tex > pdflatex.out 2>&1; then
        echo "pdflatex did not stop"
        exit 1
    fi
    grep -q "Package hanfold Error: This package needs LuaLaTeX" doc.log
    exit ;;
*)
    echo "unknown case $case"
    exit 2 ;;
esac

# The package from the source tree and the build, or as installed under
# HANFOLD_TEXMFHOME.
if [ -n "${HANFOLD_TEXMFHOME:-}" ]; then
    export TEXMFHOME="$HANFOLD_TEXMFHOME"
else
    export TEXINPUTS="$source/tex:$tables:" LUAINPUTS="$source/tex:$tables:"
fi
if ! lualatex -interaction=nonstopmode -halt-on-error doc.tex > lualatex.out 2>&1; then
    tail -n 30 lualatex.out
    echo "lualatex failed"
    exit 1
fi
if grep -n "Missing character" doc.log; then
    echo "the log has missing characters"
    exit 1
fi
pdftotext -enc UTF-8 doc.pdf doc.txt
# White space goes: lines break where TeX breaks them, and an ideographic
# space comes back as a blank.
strip() { tr -d ' \n\f\t' | sed 's/　//g'; }
strip < doc.txt > got.stripped
if [ "$case" = main-document ]; then
    # The letter's phrases, each found in the page.
    status=0
    while IFS= read -r phrase; do
        want=$(printf '%s' "$phrase" | strip)
        if ! grep -qF -- "$want" got.stripped; then
            echo "not in the PDF: $phrase"
            status=1
        fi
    done < "$expected"
    exit $status
fi
strip < "$expected" > want.stripped
if ! cmp -s got.stripped want.stripped; then
    echo "the PDF reads back differently; first difference:"
    cmp got.stripped want.stripped || true
    exit 1
fi
echo "read back exactly: $(wc -c < want.stripped) bytes"
