#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# measure_text.py FILE: the shape of a KS C 5601 text, as the benchmark
# corpora are fitted to it: the share of high bytes, the kinds of tokens,
# syllables per Hangul word, what stands between two words, and line lengths.
# Tokens: 's' a syllable (rows B0..C8), 'h' a Hanja code (rows CA..FD), 'c'
# any other code, 'a' an ASCII byte.
import sys, collections
data = open(sys.argv[1], 'rb').read()
n = len(data); high = sum(1 for b in data if b >= 0x80)
# tokens
toks = []  # ('s'|'c'|'a', bytes)
i = 0
while i < n:
    b = data[i]
    if b >= 0x80 and i + 1 < n:
        kind = 's' if 0xB0 <= b <= 0xC8 and 0xA1 <= data[i+1] <= 0xFE else ('h' if 0xCA <= b <= 0xFD else 'c')
        toks.append((kind, data[i:i+2])); i += 2
    else:
        toks.append(('a', data[i:i+1])); i += 1
words = collections.Counter(); gaps = collections.Counter(); gapkinds = collections.Counter()
codes = collections.Counter(k for k, _ in toks)
run = 0; gap = b''; seen_word = False; gap_has_code = False
for k, t in toks:
    if k == 's':
        if run == 0 and seen_word:
            gaps[len(gap) if not gap_has_code else -1] += 1
            gapkinds[gap if len(gap) <= 3 and not gap_has_code else b'<other>'] += 1
        run += 1; gap = b''; gap_has_code = False
    else:
        if run: words[run] += 1; seen_word = True
        run = 0
        gap += t if k == 'a' else b''
        gap_has_code |= k != 'a'
lines = [len(l) for l in data.split(b'\n')]
tw = sum(words.values()); tg = sum(gaps.values())
print(f"{n} bytes, {high/n:.1%} high; tokens: {dict(codes)}")
print("syllables per word:", {k: f"{v/tw:.3f}" for k, v in sorted(words.items())[:12]}, f"mean {sum(k*v for k,v in words.items())/tw:.2f}")
print("ASCII bytes between words (-1: a code between):", {k: f"{v/tg:.3f}" for k, v in sorted(gaps.items())[:14]})
print("commonest gaps:", [(g.decode('latin1'), f"{v/tg:.3f}") for g, v in gapkinds.most_common(12)])
ls = sorted(lines); print(f"lines {len(lines)}, bytes per line median {ls[len(ls)//2]}, quartiles {ls[len(ls)//4]} {ls[3*len(ls)//4]}, mean {sum(ls)/len(ls):.0f}")
