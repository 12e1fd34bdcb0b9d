#!/bin/sh
# Typesets texts of hanfold output with the LuaLaTeX package and reads the
# PDFs back. Exits 77 (skipped) without lualatex or pdftotext.
# Usage: typeset_test.sh CASE WORKDIR SOURCE_DIR TEX_TABLES_DIR HANFOLD UHANFOLD FIXTURES
#   CASE: every-code, every-code-kept, all-syllables, main-document, markup,
#         multi-file, bookmarks, spacing, korean-look, errors or other-engine
#   HANFOLD_TEXMFHOME, when set: use the package installed there instead.
set -eu
case=$1 work=$2 source=$3 tables=$4 hanfold=$5 uhanfold=$6 fixtures=$7
documents=$source/tests/tex/documents
for tool in lualatex pdftotext texlua; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (texlive-luatex, poppler-utils)"
        exit 77
    fi
done
rm -rf "$work/$case"
mkdir -p "$work/$case"
cd "$work/$case"
"$fixtures" .

# The package from the source tree and the build, or as installed under
# HANFOLD_TEXMFHOME.
if [ -n "${HANFOLD_TEXMFHOME:-}" ]; then
    export TEXMFHOME="$HANFOLD_TEXMFHOME"
else
    export TEXINPUTS="$source/tex:$tables:" LUAINPUTS="$source/tex:$tables:"
fi

document() { # OPTIONS BODY: a document around hanfold output
    {
        printf '\\documentclass{article}\n\\usepackage%s{hanfold}\n' "$1"
        printf '\\begin{document}\n\\pagestyle{empty}\\raggedright\\hyphenpenalty=10000\n'
        printf '%s\n\\end{document}\n' "$2"
    } > doc.tex
}
typeset() { # [FILE [OPTION...]]: compiles FILE (doc.tex), which must succeed
    file=${1:-doc.tex}
    [ $# = 0 ] || shift
    if ! lualatex -interaction=nonstopmode -halt-on-error "$@" "$file" > lualatex.out 2>&1; then
        tail -n 30 lualatex.out
        echo "lualatex failed on ${1:-doc.tex}"
        exit 1
    fi
}
fails() { # FILE: compiles FILE, which must fail
    if lualatex -interaction=nonstopmode -halt-on-error "$1" > lualatex.out 2>&1; then
        echo "lualatex did not stop on $1"
        exit 1
    fi
}
# White space goes: lines break where TeX breaks them, and an ideographic
# space comes back as a blank.
strip() { tr -d ' \n\f\t' | sed 's/　//g'; }
read_back() { # PDF: its text without white space, into got.stripped
    pdftotext -enc UTF-8 "$1" got.txt
    strip < got.txt > got.stripped
}
exactly() { # EXPECTED: the PDF's text must be it
    strip < "$1" > want.stripped
    if ! cmp -s got.stripped want.stripped; then
        echo "the PDF reads back differently; first difference:"
        cmp got.stripped want.stripped || true
        exit 1
    fi
    echo "read back exactly: $(wc -c < want.stripped) bytes"
}
phrases() { # LIST: lines "+TEXT" that the PDF must hold, "-TEXT" that it must not
    status=0
    while IFS= read -r line; do
        want=$(printf '%s' "${line#?}" | strip)
        case $line in
        +*) grep -qF -- "$want" got.stripped || { echo "not in the PDF: ${line#?}"; status=1; } ;;
        -*) ! grep -qF -- "$want" got.stripped || { echo "in the PDF: ${line#?}"; status=1; } ;;
        esac
    done < "$1"
    [ $status = 0 ] || exit 1
}
no_missing() { # LOG: no character missing from the fonts
    if grep -n "Missing character\|No font has" "$1"; then
        echo "the log has missing characters"
        exit 1
    fi
}
in_log() { # LOG TEXT: the log holds TEXT (its lines joined, as TeX wraps them)
    if ! tr -d '\n' < "$1" | grep -qF -- "$2"; then
        echo "not in $1: $2"
        exit 1
    fi
}
ks() { "$fixtures" --ks < "$1"; } # UTF-8 to KS C 5601

case $case in
every-code | every-code-kept)
    # All 8,227 characters of KS C 5601; A2E8, which no font has, is the one
    # character missing, with the package's warning.
    "$hanfold" < every-code.ks > body.tex
    options= expected=every-code.expected
    if [ $case = every-code-kept ]; then
        options='[jamo=brackets,markers=keep]' expected=every-code-kept.expected
    fi
    document "$options" '\hanfoldinput{body}'
    typeset
    read_back doc.pdf
    exactly $expected
    grep "Missing character\|No font has" doc.log | grep -v "U+327E" && exit 1
    if [ $case = every-code ]; then
        [ "$(grep -c "Package hanfold Warning: No font has the character ㉾ (U+327E)" doc.log)" = 1 ] ||
            { echo "no single warning for U+327E"; exit 1; }
    fi ;;
all-syllables)
    "$uhanfold" < all-syllables.txt > body.tex
    grep -q '\[U+2022\]' body.tex # the characters outside KS C 5601 are markers
    document '' '\hanfoldinput{body}'
    typeset
    no_missing doc.log
    read_back doc.pdf
    exactly all-syllables.expected ;;
main-document)
    "$hanfold" < "$source/examples/letter.ks" > doc.tex
    typeset
    no_missing doc.log
    read_back doc.pdf
    sed 's/^/+/' "$source/examples/letter.expected" > letter.phrases
    phrases letter.phrases ;;
markup)
    # LaTeX's optional arguments stay markup in jamo letters mode.
    "$uhanfold" < "$documents/markup.txt" > doc.tex
    typeset
    no_missing doc.log
    read_back doc.pdf
    phrases "$documents/markup.expected" ;;
multi-file)
    # A main file and two chapters, each through hanfold; the second run
    # reads the table of contents and the chapters' .aux files, from the
    # output directory.
    for file in main chapter1 chapter2; do
        ks "$documents/$file.txt" | "$hanfold" > $file.tex
    done
    grep -q "$(printf '\203\\\\')" chapter1.tex # a pair ending in a backslash
    mkdir out
    typeset main.tex -output-directory=out
    typeset main.tex -output-directory=out
    no_missing out/main.log
    if grep -n "invalid utf-8\|Package hanfold Error" out/main.log; then exit 1; fi
    read_back out/main.pdf
    phrases "$documents/multi-file.expected" ;;
bookmarks)
    # ㅋ, ㅌ and ㅍ in a bookmark and the text, as jamo and as
    # transliterations with a straight apostrophe; in \verb and verbatim
    # as transliterations.
    for mode in letters brackets; do
        sed "s/\\\\usepackage\\[main\\]/\\\\usepackage[main,jamo=$mode]/" "$documents/bookmarks.txt" |
            "$uhanfold" > $mode.tex
        typeset $mode.tex
        typeset $mode.tex # hyperref writes the bookmarks from the first run's
        if grep -n "Package hyperref Warning" $mode.log; then exit 1; fi
        texlua "$source/tests/tex/pdf_titles.lua" $mode.pdf > $mode.titles
        read_back $mode.pdf
    done
    printf '자음 ㅋ, ㅌ, ㅍ과 ㄱ\n' > letters.want
    printf "자음 [k'], [t'], [p']과 [k]\n" > brackets.want
    cmp letters.titles letters.want
    cmp brackets.titles brackets.want
    read_back letters.pdf
    # In code, transliterations stay as typed.
    printf "+본문의ㅋㅌㅍ.[k'][t'][p']\n+verbatim[k'][t'][p']\n" > letters.phrases
    phrases letters.phrases
    read_back brackets.pdf
    printf "+본문의[k'][t'][p'].[k'][t'][p']\n+verbatim[k'][t'][p']\n-’\n" > brackets.phrases
    phrases brackets.phrases ;;
spacing)
    # Real Korean prose: a manual page, its paragraphs as plain text, or
    # else the Korean messages of the installed programs.
    page=${HANFOLD_KOREAN_PAGE:-/usr/share/man/ko/man1/xz.1.gz}
    if [ -r "$page" ]; then
        gzip -dc "$page" > prose.roff
    elif command -v msgunfmt >/dev/null 2>&1 && ls /usr/share/locale/ko/LC_MESSAGES/*.mo >/dev/null 2>&1; then
        for catalog in /usr/share/locale/ko/LC_MESSAGES/*.mo; do
            msgunfmt --no-wrap "$catalog" 2>/dev/null | sed -n 's/^msgstr "\(.*\)"$/\1/p' |
                sed -e 's/\\n/ /g' -e 's/\\t/ /g' -e 's/\\"/"/g' || true
        done | awk 'NF { print } NR % 8 == 0 { print ".PP" } NR == 3000 { exit }' > prose.roff
    else
        echo "skipped: no Korean manual page ($page) and no Korean message catalogs"
        exit 77
    fi
    awk '
        /^\.(PP|LP|P|TP|IP|SH|SS|br|sp)( |$)/ { if (p != "") print p "\n"; p = ""; next }
        /^[.'"'"']/ { next }
        { p = (p == "" ? $0 : p " " $0) }
        END { if (p != "") print p }' prose.roff |
        sed -e 's/\\f[BIRP]//g' -e 's/\\f(..//g' -e 's/\\(..//g' -e 's/\\//g' \
            -e 's/\([#$%&_{}]\)/\\\1/g' -e 's/~/\\textasciitilde{}/g' -e 's/\^/\\textasciicircum{}/g' \
            > prose.txt
    "$uhanfold" < prose.txt > body.tex
    {
        printf '\\documentclass{article}\n\\usepackage{hanfold}\n'
        printf '\\directlua{dofile("%s/tests/tex/measure_spacing.lua")}\n' "$source"
        printf '\\begin{document}\n\\hanfoldinput{body}\n\\end{document}\n'
    } > doc.tex
    HANFOLD_SPACING=spacing.txt typeset
    cat spacing.txt
    pages=$(pdfinfo doc.pdf 2>/dev/null | sed -n 's/^Pages: *//p')
    echo "pages ${pages:-?}"
    awk '{ v[$1] = $2 }
        END {
            bad = 0
            if (v["gaps"] < 1000 || v["spaces"] < 1000) { print "too little text measured"; bad = 1 }
            if (v["gap_mean"] > 0.03) { print "gaps between syllables average over 0.03pt"; bad = 1 }
            if (v["gap_top_tenth"] >= 0.15) { print "a tenth of the gaps reach 0.15pt"; bad = 1 }
            if (v["space_natural"] < 2.0 || v["space_natural"] > 2.6) { print "word spaces are not 2.0pt to 2.6pt"; bad = 1 }
            exit bad
        }' spacing.txt ;;
korean-look)
    # Punctuation beside Hangul from the Hangul font, Hangul word spaces,
    # slanted Hangul for emphasis, baselines for Hangul, Korean dates.
    {
        printf '\\documentclass{article}\n\\usepackage[korean]{hanfold}\n'
        printf '\\directlua{dofile("%s/tests/tex/report_glyphs.lua")}\n' "$source"
        printf '\\begin{document}\n\\typeout{baselineskip=\\the\\baselineskip}\n'
        printf '“한글” 한글 … ※ · 한글\n\n“Latin” text … done\n\n'
        printf '\\emph{한} \\textit{한} \\textbf{\\emph{한}} \\textsf{\\emph{한}} \\textsl{한}\n\n'
        printf '\\today\n\\end{document}\n'
    } > doc.tex
    HANFOLD_GLYPHS=glyphs.txt typeset
    sed -n 's/^baselineskip=\([0-9.]*\)pt$/\1/p' doc.log |
        awk '{ if ($1 < 13 || $1 > 16) { print "baselineskip " $1 "pt at 10pt"; exit 1 } }'
    grep -q '^baselineskip=' doc.log
    awk 'BEGIN { line = 1; bad = 0 }
        $1 == "line" { line++; next }
        function fail(text) { print "line " line ": " text; bad = 1 }
        line == 1 && $1 == "glyph" && $3 !~ /^UnBatang/ { fail($2 " is in " $3) }
        line == 1 && $1 == "space" && $2 != "2.25" { fail("a word space of " $2 "pt") }
        line == 2 && $1 == "glyph" && $3 !~ /^LMRoman/ { fail($2 " is in " $3) }
        line == 2 && $1 == "space" && $2 != "3.33" { fail("a word space of " $2 "pt") }
        line == 3 && $1 == "glyph" && ($4 == 0 || $3 !~ /^Un/) { fail($2 " upright in " $3) }
        line == 3 && $1 == "glyph" { faces[$3] = 1 }
        END {
            if (line < 4) fail("too few lines")
            if (!("UnBatang" in faces && "UnBatangBold" in faces && "UnDotum" in faces)) fail("a face is not slanted")
            exit bad
        }' glyphs.txt
    read_back doc.pdf
    grep -Eq '[0-9]{4}년[0-9]{1,2}월[0-9]{1,2}일' got.stripped || { echo "no Korean date"; exit 1; } ;;
errors)
    # Groups that are no syllable codes print as typed, with a warning that
    # names the file, the line and the text; a group that a later line
    # closes is read whole.
    printf '\\hg{geur} one\n\\hg{ha n} two\n\\hg{} three\n\\hg{han\ngyr} four\n\\hg{han\n\nfive\n' > groups.tex
    document '' '\hanfoldinput{groups}'
    typeset
    in_log doc.log "./groups.tex, line 1: \`\\hg{geur}' is no run of syllable codes"
    in_log doc.log "./groups.tex, line 2: \`\\hg{ha n}' is no run"
    in_log doc.log "./groups.tex, line 3: \`\\hg{}' is no run"
    in_log doc.log "./groups.tex, line 7: \`\\hg{han ' is no run"
    read_back doc.pdf
    printf '+\\hg{geur}one\\hg{han}two\\hg{}three한글four\\hg{hanfive\n' > groups.phrases
    phrases groups.phrases
    # A file that ends inside a group: its text comes back with the next
    # line that TeX reads.
    printf 'text \\hg{han\n' > open.tex
    document '' '\hanfoldinput{open}after'
    typeset
    in_log doc.log "./doc.tex, line 6: \`\\hg{han' is no run of syllable codes"
    read_back doc.pdf
    printf '+aftertext\\hg{han\n' > open.phrases
    phrases open.phrases
    # A missing Hangul font names itself and the Debian package.
    document '[serif=NoSuchHangulFont]' 'text'
    fails doc.tex
    in_log doc.log "The Hangul font \`NoSuchHangulFont' is not installed"
    in_log doc.log "sudo apt-get install fonts-unfonts-core"
    # UTF-8 and EUC-KR text where hanfold output belongs.
    printf 'plain \355\225\234\352\270\200 text\n' > utf8.tex
    document '' '\hanfoldinput{utf8}'
    fails doc.tex
    in_log doc.log "./utf8.tex, line 1, holds UTF-8 text, not hanfold output"
    in_log doc.log "Convert the file first: uhanfold < FILE"
    printf 'plain \307\321\261\333 text\n' > euc.tex
    document '' '\hanfoldinput{euc}'
    fails doc.tex
    in_log doc.log "./euc.tex, line 1, holds KS C 5601 text, not hanfold output"
    in_log doc.log "Convert the file first: hanfold < FILE"
    echo "all four messages given" ;;
other-engine)
    # pdfLaTeX stops at once with a message that names the engine to use.
    command -v pdflatex >/dev/null 2>&1 || { echo "skipped: no pdflatex"; exit 77; }
    document '' 'text'
    if pdflatex -interaction=nonstopmode -halt-on-error doc.tex > pdflatex.out 2>&1; then
        echo "pdflatex did not stop"
        exit 1
    fi
    grep -q "Package hanfold Error: This package needs LuaLaTeX" doc.log ;;
*)
    echo "unknown case $case"
    exit 2 ;;
esac
