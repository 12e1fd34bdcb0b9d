#!/bin/sh
# SPDX-License-Identifier: MIT
# Typesets texts of hanfold output with the LuaLaTeX package and reads the
# PDFs back. Exits 77 (skipped) without lualatex or pdftotext.
# Usage: typeset_test.sh CASE WORKDIR SOURCE_DIR TEX_TABLES_DIR HANFOLD UHANFOLD FIXTURES
#   CASE: every-code, every-code-kept, all-syllables, main-document, markup,
#         multi-file, bookmarks, spacing, korean-look, errors, author-glue,
#         running-heads, fonts, mono, other-korean, punctuation or other-engine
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
beside_fontspec() { # WITH BODY: an article of BODY with the package (WITH
    # "package") or with fontspec alone ("none"), its lines reported
    printf '\\documentclass{article}\n'
    if [ "$1" = package ]; then printf '\\usepackage{hanfold}\n'; else printf '\\usepackage{fontspec}\n'; fi
    printf '\\directlua{dofile("%s/tests/tex/report_lines.lua")}\n' "$source"
    printf '\\begin{document}\n%s\n\\end{document}\n' "$2"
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
        awk '{ if ($1 < 15 || $1 > 17) { print "baselineskip " $1 "pt at 10pt"; exit 1 } }'
    grep -q '^baselineskip=' doc.log
    # leading= scales LaTeX's baselineskips, 1.2 times the size, to that
    # many times the size: 14.5pt and 13.6pt in the 12pt class's sizes.
    for leading in 1.5 2; do
        printf '\\documentclass[12pt]{article}\n\\usepackage[leading=%s]{hanfold}\n\\begin{document}\n' $leading > leading.tex
        printf '\\typeout{baselineskip=\\the\\baselineskip}\\small\\typeout{small=\\the\\baselineskip}\n한글\n\\end{document}\n' >> leading.tex
        typeset leading.tex
        awk -v leading=$leading -F= '
            /^baselineskip=/ { want = 14.5 * leading / 1.2 }
            /^small=/ { want = 13.6 * leading / 1.2 }
            /^(baselineskip|small)=/ { got = $2 + 0; seen++
                if (got < want - 0.01 || got > want + 0.01) { print $1 " " got "pt, not " want "pt"; bad = 1 } }
            END { if (seen != 2) bad = 1; exit bad }' leading.log
    done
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
    in_log doc.log "./groups.tex, line 6: \`\\hg{han ' is no run"
    read_back doc.pdf
    printf '+\\hg{geur}one\\hg{han}two\\hg{}three한글four\\hg{hanfive\n' > groups.phrases
    phrases groups.phrases
    # A file that ends inside a group: its text comes back with the next
    # line that TeX reads.
    printf 'text \\hg{han\n' > open.tex
    document '' '\hanfoldinput{open}after'
    typeset
    in_log doc.log "./open.tex, line 1: \`\\hg{han' is no run of syllable codes"
    read_back doc.pdf
    printf '+aftertext\\hg{han\n' > open.phrases
    phrases open.phrases
    # Each bad group is warned of once, at its own line, while a later
    # group waits for its closing brace over the lines after it.
    printf '\\hg{bad1} one \\hg{han\ngyr} two \\hg{bad2} \\hg{han\ngyr} three\n\\hg{bad3} end\n' > held.tex
    document '' '\hanfoldinput{held}'
    typeset
    [ "$(tr -d '\n' < doc.log | grep -o "is no run of syllable codes" | wc -l)" = 3 ] ||
        { echo "not one warning for each of the three bad groups"; exit 1; }
    in_log doc.log "./held.tex, line 1: \`\\hg{bad1}' is no run"
    in_log doc.log "./held.tex, line 2: \`\\hg{bad2}' is no run"
    in_log doc.log "./held.tex, line 4: \`\\hg{bad3}' is no run"
    read_back doc.pdf
    printf '+\\hg{bad1}one한글two\\hg{bad2}한글three\\hg{bad3}end\n' > held.phrases
    phrases held.phrases
    # A missing Hangul font names itself; only UnBatang and UnDotum, which
    # it holds, send the author to the Debian package.
    document '[serif=NoSuchHangulFont]' 'text'
    fails doc.tex
    in_log doc.log "The Hangul font \`NoSuchHangulFont' is not installed"
    if grep -q "fonts-unfonts-core" doc.log; then
        echo "fonts-unfonts-core advised for a font it does not hold"
        exit 1
    fi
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
author-glue)
    # Glue that the author wrote keeps its width, stretch and shrink beside
    # Hangul: the same as in the document without the package (where the
    # Hangul is missing, but the glue is there).
    body='\noindent 서울\hfill 2024년 3월\par
\noindent 가\hspace{2cm}나\quad 다\qquad 라\enspace 마\,바\hfil 사\hspace{1em plus 2pt minus 1pt}아\par
\noindent 가\dotfill 나 \leaders\hrule\hskip 3em 다\hspace*{5pt}라\par'
    for with in package none; do
        beside_fontspec $with "$body" > $with.tex
        HANFOLD_LINES=$with.lines typeset $with.tex
        # The glue of each line that no space in the text made.
        awk '$1 == "line" { print; next } $1 == "glue" && $2 != 13 && $2 != 14 && $8 == "-" {
                print $2, $3, $4, $5, $6 }' $with.lines > $with.glue
    done
    if ! cmp -s package.glue none.glue; then
        echo "the author's glue differs from the document without the package:"
        diff package.glue none.glue || true
        exit 1
    fi
    [ "$(grep -c . package.glue)" -ge 14 ] || { echo "too little glue measured"; exit 1; }
    # \hfill pushes the date to the right margin; the date's own space
    # is still a Hangul word space.
    awk '$1 == "line" { line++ }
        line == 0 && $1 == "glue" && $5 == 3 { hfill = $7 }
        line == 0 && $1 == "glue" && $8 == "space" { spaces++ }
        END {
            if (hfill < 250) { print "\\hfill is set " hfill "pt wide"; exit 1 }
            if (spaces != 1) { print spaces + 0 " Hangul word spaces in the dated line"; exit 1 }
        }' package.lines ;;
running-heads)
    # The running heads of the book class as without the package, and under
    # korean with the chapter's name in full; KOMA-Script's parts and
    # chapter prefixes likewise.
    filler=$(awk 'BEGIN { for (i = 0; i < 60; i++) printf "Text of the chapter, with a Hangul word 한글 and more words to fill the lines of the page. " }')
    variants='book-none book-package book-korean'
    koma=$(kpsewhich scrbook.cls 2>/dev/null || true)
    [ -z "$koma" ] || variants="$variants scrbook-none scrbook-package"
    for variant in $variants; do
        {
            printf '\\documentclass{%s}\n' ${variant%-*}
            case ${variant#*-} in
            none) printf '\\usepackage{fontspec}\n' ;;
            package) printf '\\usepackage{hanfold}\n' ;;
            korean) printf '\\usepackage[korean]{hanfold}\n' ;;
            esac
            title='서론 Introduction'
            [ ${variant%-*} = book ] || title=Introduction # KOMA-Script's head is flush left
            printf '\\begin{document}\n\\chapter{%s}\n%s\n\\end{document}\n' "$title" "$filler"
        } > $variant.tex
        typeset $variant.tex
        # The head of page 2: the page number left, the chapter right (its
        # Hangul missing without the package).
        pdftotext -f 2 -l 2 -bbox $variant.pdf - |
            awk -F'"' '/<word/ { text = $9; sub(/^>/, "", text); sub(/<.*/, "", text)
                                 if (top == "" || $4 + 0 < top - 1) { top = $4 + 0; head = "" }
                                 if ($4 + 0 < top + 1) head = head sprintf("%.2f %.2f ", $2, $6) text "\n" }
                       END { printf "%s", head }' > $variant.words
        sed -n '1p;$p' $variant.words > $variant.head
        [ ${variant%-*} = book ] || continue
        # \hfil keeps the page number apart from the chapter.
        awk 'NR == 2 { gap = $1 - last } { last = $2 }
            END { if (gap < 100) { print "the page number is " gap "bp from the chapter"; exit 1 } }' $variant.words
    done
    cat book-package.head
    cmp book-none.head book-package.head || { echo "the book's running head moved"; exit 1; }
    grep -q '^[0-9.]* [0-9.]* INTRODUCTION$' book-none.head || { echo "no chapter in the head"; exit 1; }
    if [ -n "$koma" ]; then
        cmp scrbook-none.words scrbook-package.words || { echo "KOMA-Script's running head moved"; exit 1; }
        grep -q '^[0-9.]* [0-9.]* Introduction$' scrbook-none.head || { echo "no chapter in KOMA-Script's head"; exit 1; }
    fi
    # Under korean the chapter comes first in full and still ends at the margin.
    pdftotext -f 2 -l 2 book-korean.pdf - | head -n 3 | strip > korean.text
    grep -q '^2제1장\.서론INTRODUCTION' korean.text || { echo "head under korean: $(cat korean.text)"; exit 1; }
    [ "$(sed -n 's/ INTRODUCTION$//p' book-none.head | cut -d' ' -f2)" = "$(sed -n 's/ INTRODUCTION$//p' book-korean.head | cut -d' ' -f2)" ] ||
        { echo "the head under korean does not end at the margin"; exit 1; }
    if [ -n "$koma" ]; then
        printf '\\documentclass[chapterprefix=true]{scrbook}\n\\usepackage[korean]{hanfold}\n\\begin{document}\n\\part{시작}\n\\chapter{처음}\n%s\n\\end{document}\n' "$filler" > koma.tex
        typeset koma.tex
        read_back koma.pdf
        printf '+제I부시작\n+제1장처음\n' > koma.phrases
        phrases koma.phrases
        [ "$(grep -o '제1장' got.stripped | wc -l)" -ge 2 ] || { echo "no 제 1 장 in KOMA-Script's running head"; exit 1; }
    fi ;;
fonts)
    # Fonts the author sets keep Hangul and Hanja: every KS character reads
    # back after \setmainfont, and with a Hangul font that has no Hanja.
    "$hanfold" < every-code.ks > body.tex
    for variant in setmainfont pilgi; do
        if [ $variant = setmainfont ]; then
            printf '\\documentclass{article}\n\\usepackage{hanfold}\n\\setmainfont{Latin Modern Roman}\n' > $variant.tex
        else
            printf '\\documentclass{article}\n\\usepackage[serif=UnPilgi]{hanfold}\n' > $variant.tex
        fi
        printf '\\begin{document}\n\\pagestyle{empty}\\raggedright\\hyphenpenalty=10000\n\\hanfoldinput{body}\n\\end{document}\n' >> $variant.tex
        typeset $variant.tex
        read_back $variant.pdf
        exactly every-code.expected
        grep "Missing character\|No font has" $variant.log | grep -v "U+327E" && exit 1
    done
    in_log setmainfont.log "No font has the character ㉾ (U+327E): not in LMRoman10-Regular nor in UnBatang"
    pdffonts pilgi.pdf | grep -q UnPilgi && pdffonts pilgi.pdf | grep -q UnBatang ||
        { echo "serif=UnPilgi does not take Hanja from UnBatang"; exit 1; }
    # The sans and mono families after \setsansfont and \setmonofont.
    printf '\\documentclass{article}\n\\usepackage{hanfold}\n\\setsansfont{Latin Modern Sans}\n\\setmonofont{Latin Modern Mono}\n' > families.tex
    printf '\\begin{document}\n\\textsf{가나 漢字 sans} \\texttt{다라 正義 mono}\n\\end{document}\n' >> families.tex
    typeset families.tex
    no_missing families.log
    read_back families.pdf
    printf '+가나漢字sans다라正義mono\n' > families.phrases
    phrases families.phrases
    # Latin text in each face in the same font as without the package.
    body='\textsc{Small Caps} \textsl{Slanted} \textit{Italic} \textbf{Bold} \textbf{\textsl{BoldSlanted}} \textsf{Sans \textbf{SansBold} \textsl{SansSlanted}} \texttt{Mono} Upright'
    for with in package none; do
        beside_fontspec $with "$body" > $with.tex
        HANFOLD_LINES=$with.lines typeset $with.tex
        # No face undefined, and no font that the package names missing from
        # the font database (which would reload it on every run).
        if grep -n "Font shape .* undefined" $with.log ||
            tr -d '\n' < $with.log | grep -o 'Reload initiated[^;]*; reason: Font "[^"]*" not found'; then
            exit 1
        fi
        awk '$1 == "glyph" { print $2, $3 }' $with.lines > $with.fonts
    done
    cmp package.fonts none.fonts || { diff package.fonts none.fonts; echo "a face differs from the one without the package"; exit 1; }
    grep -q '^U+0053 LMRomanCaps10-Regular$' package.fonts || { echo "\\textsc is not in small capitals"; exit 1; }
    read_back package.pdf
    printf '+SmallCapsSlantedItalicBold\n' > faces.phrases
    phrases faces.phrases ;;
mono)
    # In the mono family a Hangul syllable or Hanja takes two columns and a
    # space keeps its width: the bars line up, 13 columns (68.25pt at 10pt)
    # from the line's start, in verbatim and in fancyvrb's Verbatim.
    {
        printf '\\documentclass{article}\n\\usepackage{hanfold}\n\\usepackage{fancyvrb}\n'
        printf '\\directlua{dofile("%s/tests/tex/report_lines.lua")}\n' "$source"
        printf '\\begin{document}\n\\begin{verbatim}\n가나 다라 abc|\nabcdefghijklm|\n漢字 x=1;   a|\n\\end{verbatim}\n'
        printf '\\begin{Verbatim}\n가나 다라 abc|\n\\end{Verbatim}\n\\end{document}\n'
    } > doc.tex
    HANFOLD_LINES=lines.txt typeset
    no_missing doc.log
    awk '$1 == "line" { lines++; if (bar != "68.25") { print "line " lines ": the bar at " bar "pt"; bad = 1 } bar = ""; next }
        $1 == "glyph" && $2 == "U+007C" { bar = $4 }
        $1 == "glyph" && $2 ~ /^U+(AC00|6F22)$/ && $3 !~ /^UnDotum/ { print $2 " in " $3; bad = 1 }
        $1 == "glue" && ($2 == 13 || $2 == 14) && $7 != "5.25" { print "a space of " $7 "pt"; bad = 1 }
        $1 == "glue" && $8 != "-" { print "Hangul spacing in code"; bad = 1 }
        END { if (lines != 3) { print lines " lines"; bad = 1 } exit bad }' lines.txt
    # Verbatim's lines are boxes of their own: their bars end where
    # verbatim's do.
    pdftotext -bbox doc.pdf - | awk -F'"' '/\|<\/word>/ { ends[sprintf("%.2f", $6)] = 1; bars++ }
        END { for (x in ends) n++; if (bars != 4 || n != 1) { print bars " bars ending at " n " places"; exit 1 } }'
    read_back doc.pdf
    printf '+가나다라abc|abcdefghijklm|漢字x=1;a|가나다라abc|\n' > mono.phrases
    phrases mono.phrases ;;
other-korean)
    # Another Korean package (stand-ins of kotex and luatexko) takes over
    # Hangul spacing, loaded before or after: one warning, no spacing.
    printf '\\ProvidesPackage{kotex}[2000/01/01 stand-in]\n\\RequirePackage{luatexko}\n' > kotex.sty
    printf '\\ProvidesPackage{luatexko}[2000/01/01 stand-in]\n' > luatexko.sty
    for order in alone kotex-before kotex-after luatexko-after; do
        {
            printf '\\documentclass{article}\n'
            [ $order = kotex-before ] && printf '\\usepackage{kotex}\n'
            printf '\\usepackage{hanfold}\n'
            [ $order = kotex-after ] && printf '\\usepackage{kotex}\n'
            [ $order = luatexko-after ] && printf '\\usepackage{luatexko}\n'
            printf '\\directlua{dofile("%s/tests/tex/report_lines.lua")}\n' "$source"
            printf '\\begin{document}\n한글 본문의 낱말 사이.\n\\end{document}\n'
        } > $order.tex
        HANFOLD_LINES=$order.lines typeset $order.tex
        warnings=$(tr -d '\n' < $order.log | grep -o "sets the spacing of Hangul" | wc -l)
        spacing=$(awk '$1 == "glue" && $8 != "-"' $order.lines | wc -l)
        echo "$order: $warnings warnings, $spacing glues of Hangul spacing"
        if [ $order = alone ]; then
            [ "$warnings" = 0 ] && [ "$spacing" -gt 0 ] || exit 1
        else
            [ "$warnings" = 1 ] && [ "$spacing" = 0 ] || exit 1
            tr -d '\n' < $order.log | grep -Eq "The package (kotex|luatexko) is loaded and sets the spacing of Hangul" ||
                { echo "the warning names no package"; exit 1; }
        fi
    done ;;
punctuation)
    # The same punctuation in one face among CJK text: beside Hanja and
    # digits too; among Latin text it stays Latin Modern's.
    {
        printf '\\documentclass{article}\n\\usepackage{hanfold}\n'
        printf '\\directlua{dofile("%s/tests/tex/report_lines.lua")}\n' "$source"
        printf '\\begin{document}\n\\noindent 3 · 1運動\n\n\\noindent 正義 · 人道\n\n\\noindent 實驗 … 結果\n\n'
        printf '\\noindent “正義” ‥ ※ 注意\n\n\\noindent 한글 · “한글” …\n\n\\noindent 1 · 2 … “Latin”\n\\end{document}\n'
    } > doc.tex
    HANFOLD_LINES=lines.txt typeset
    awk 'BEGIN { line = 1 }
        $1 == "line" { line++; next }
        $1 == "glyph" && $2 ~ /^U\+(00B7|2026|2025|201C|201D|203B)$/ {
            seen++
            if (line < 6 && $3 !~ /^UnBatang/) { print "line " line ": " $2 " in " $3; bad = 1 }
            if (line == 6 && $3 !~ /^LMRoman/) { print "line 6: " $2 " in " $3; bad = 1 }
        }
        END { if (seen != 15) { print seen " marks"; bad = 1 } exit bad }' lines.txt ;;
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
