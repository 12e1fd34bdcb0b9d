#!/bin/sh
# SPDX-License-Identifier: MIT
# Real Korean text both ways: the system's Korean message catalogs, put into
# KS C 5601 (iconv -c drops what it cannot hold), through hanfold and then
# hanunfold, equal iconv's own UTF-8. Lines holding ASCII that reads as
# Tarnel (a group, a marker, a jamo transliteration) are left out: no reader
# can tell such text from what hanfold writes. Exits 77 (skipped) without
# msgunfmt, EUC-KR in iconv, or catalogs.
# Usage: unfold_catalogs.sh WORKDIR HANFOLD HANUNFOLD
set -eu
work=$1 hanfold=$2 hanunfold=$3
command -v msgunfmt >/dev/null 2>&1 || { echo "skipped: no msgunfmt (gettext)"; exit 77; }
printf '\260\241' | iconv -f EUC-KR -t UTF-8 >/dev/null 2>&1 || { echo "skipped: no EUC-KR in iconv"; exit 77; }
set -- /usr/share/locale/ko/LC_MESSAGES/*.mo
[ -e "$1" ] || { echo "skipped: no Korean message catalogs"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
cd "$work"
for catalog in "$@"; do
    msgunfmt "$catalog" 2>/dev/null || true
done | iconv -c -f UTF-8 -t EUC-KR > all.ks || true
grep -a -v -E '\\hg\{|\[0x|\[U\+|\[[a-zA-Z'"'"' -]{1,5}\]|<[][a-z'"'"' -]{1,13}>' all.ks > text.ks
[ -s text.ks ] || { echo "no text from the catalogs"; exit 1; }
iconv -f EUC-KR -t UTF-8 < text.ks > expected.txt
"$hanfold" < text.ks | "$hanunfold" > got.txt
if ! cmp expected.txt got.txt; then
    echo "hanfold | hanunfold differs from iconv on the catalogs' text"
    exit 1
fi
echo "$# catalogs, $(wc -c < text.ks) bytes of KS text, both ways"
