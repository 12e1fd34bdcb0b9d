// SPDX-License-Identifier: MIT
// Tarnel texts of runs of Hangul groups, as hanunfold's group reader takes
// them a window at a time: chains of sound groups with plain text between
// them of every length a window holds and more, with brackets, angles and
// backslashes that begin something and that begin nothing, long groups of
// more syllables than a window reads at once, and in many chains, at a
// random place, a piece that ends a run: a malformed code, a group not
// closed or broken by a blank, a pair, a transliteration, markup. And runs
// of markers of KS codes as hanfold writes them for Hanja, which the same
// reader takes eight at a time, with one now and then that is none of them.
#pragma once

#include <cstddef>
#include <string>

#include "random.hpp"
#include "random_texts.hpp"

namespace hanfold::testing {

// Syllable codes of two letters, the shortest, `count` of them: a block of
// the reader holds up to 32.
inline std::string short_codes(Random& random, std::size_t count) {
    static constexpr const char* codes[] = {"ga", "na", "do", "ru", "mi", "by", "se", "'a", "ji"};
    std::string text;
    for (std::size_t n = 0; n < count; ++n)
        text += one_of(random, codes);
    return text;
}

inline std::string group_runs_text(Random& random, std::size_t chains) {
    // Plain text of every length a window holds and past it, and brackets,
    // angles and backslashes in it that begin something or nothing: a "]"
    // or ">" at the last place that may close one and the first that may
    // not, a control word or symbol, and a backslash that takes the next
    // group's.
    const std::string plains[] = {"",
                                  " ",
                                  ", ",
                                  ".\n",
                                  "x]",
                                  "}",
                                  std::string(15, 'y'),
                                  std::string(16, 'y'),
                                  std::string(17, 'z'),
                                  std::string(47, 'y'),
                                  std::string(59, 'z'),
                                  std::string(70, 'y'),
                                  "\t",
                                  "[",
                                  " [x ",
                                  "<",
                                  "a<b.",
                                  "[k]",
                                  "<ae>",
                                  " [0xb0a1]",
                                  "[U+10FFFF]",
                                  "[123456789]",
                                  "<[a-rae]-a-i>",
                                  "<1234567890ab>",
                                  "[ab cd ef gh]",
                                  " \\item[a] ",
                                  "\\foo ",
                                  "\\, ",
                                  "\\{",
                                  "\\",
                                  "\\\\",
                                  "\\\x88\x9f",
                                  "] [k]"};
    const std::string stops[] = {"\\hg{an}",      "\\hg{hanx}", "\\hg{hangsa}",  "\\hg{}",
                                 "\\hg{han gyr}", "\\hg{han",   "\\hg{ha\ngyr}", "[k]",
                                 "<ae>",          "\x88\x9f",   "\\item[a]",     "\\hg{ga\x88}",
                                 "[0xb0a1]",      "\\\\hg{ga}", "\\hg{A}",       "\\hg{gaiai}"};
    std::string text;
    for (std::size_t chain = 0; chain < chains; ++chain) {
        // Where the first group begins: anywhere in a window.
        text += std::string(random.below(70), 'w') + "\n";
        const std::size_t groups = 1 + random.below(12);
        const std::size_t stop_at = random.below(2) == 0 ? random.below(groups) : groups;
        for (std::size_t group = 0; group < groups; ++group) {
            if (group == stop_at)
                text += one_of(random, stops);
            const std::size_t syllables =
                random.below(8) == 0 ? 12 + random.below(20) : 1 + random.below(6);
            // Now and then more short syllables than one copy of 64 bytes holds.
            text += "\\hg{" +
                    (random.below(10) == 0 ? short_codes(random, 20 + random.below(13))
                                           : syllable_codes(random, syllables)) +
                    "}";
            text += one_of(random, plains);
        }
        text += "\n";
    }
    return text;
}

// Runs of "[0xhhhh]" of codes of every row, Hanja mostly, begun anywhere
// in a window, and in many of them one marker that ends a run: of a code
// with no character or one of fewer bytes of UTF-8, of uppercase digits, cut
// short, or another piece.
inline std::string marker_runs_text(Random& random, std::size_t runs) {
    const std::string stops[] = {ks_code_marker(0xA5C1),
                                 ks_code_marker(0xA2E6),
                                 ks_code_marker(0xC9A1),
                                 ks_code_marker(0xA1A0),
                                 "[0xCAA1]",
                                 "[0xcaa1",
                                 "[0xca]",
                                 "\\hg{ga}",
                                 "[k]",
                                 "\x88\x9f"};
    std::string text;
    for (std::size_t run = 0; run < runs; ++run) {
        text += std::string(random.below(70), 'w');
        const std::size_t count = 1 + random.below(40);
        const std::size_t stop_at = random.below(2) == 0 ? random.below(count) : count;
        for (std::size_t n = 0; n < count; ++n) {
            if (n == stop_at)
                text += one_of(random, stops);
            // Hanja (CA..FD) mostly, any row now and then.
            const unsigned lead = static_cast<unsigned char>(
                byte_of(random, random.below(4) == 0 ? ks_bytes : hanja_leads));
            text +=
                ks_code_marker(lead << 8 | static_cast<unsigned char>(byte_of(random, ks_bytes)));
        }
        text += "\n";
    }
    return text;
}

} // namespace hanfold::testing
