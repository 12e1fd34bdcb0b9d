// SPDX-License-Identifier: MIT
// The symbol table's hand-written sources: KS C 5601 symbols, full-width
// letters and digits, box-drawing characters and kana as Shift_JIS codes of
// JIS X 0208, and the compatibility jamo as bracketed transliterations.
//
// The symbols and kana groups are written as stretches: each stretch is a
// series of KS codes that take consecutive Shift_JIS codes, in JIS X 0208
// order. make_token_table.cpp expands them and checks each stretch's row count and
// last code against the numbers written beside it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hanfold::tables {

struct Stretch {
    std::uint16_t first_sjis;
    std::uint16_t last_sjis;
    std::size_t rows;
    // KS codes in stored order as four hex digits each; "X to Y" is every code
    // from X to Y in turn.
    std::string_view ks_codes;
};

inline constexpr std::array<Stretch, 19> symbol_stretches = {{
    {0x8140, 0x8142, 3, "A1A1 A3AC A3AE"},
    {0x8145, 0x8151, 13, "A1A4 A3BA A3BB A3BF A3A1 A1B1 A1A3 A3A7 A3E0 A1A7 A3DE A3FE A3DF"},
    {0x8156, 0x8156, 1, "A1A8"},
    {0x815A, 0x815B, 2, "A1DB A1AA"},
    {0x815D, 0x8167, 11, "A1A9 A3AF A1AC A1AD A1AB A3FC A1A6 A1A5 A1AE A1AF A1B0"},
    {0x8169, 0x817A, 18,
     "A3A8 A3A9 A1B2 A1B3 A3DB A3DD A3FB A3FD A1B4 A1B5 A1B6 A1B7 A1B8 A1B9 A1BA A1BB A1BC A1BD"},
    {0x817B, 0x8188, 13, "A3AB A3AD A1BE A1BF A1C0 A3BD A1C1 A3BC A3BE A1C2 A1C3 A1C4 A1C5"},
    {0x8189, 0x819A, 18,
     "A1CE A1CF A1C6 A1C7 A1C8 A1C9 A1CD A3A4 A1CB A1CC A3A5 A3A3 A3A6 A3AA A3C0 A1D7 A1D9 A1DA"},
    {0x819C, 0x81A6, 11, "A1DC A1DD A1DE A1DF A1E0 A1E1 A1E2 A1E3 A1E4 A1E5 A1D8"},
    {0x81A8, 0x81AC, 5, "A1E6 A1E7 A1E8 A1E9 A1EB"},
    {0x81B8, 0x81BF, 8, "A1F4 to A1FB"},
    {0x81C8, 0x81CE, 7, "A1FC A1FD A1FE A2A1 A2A2 A2A3 A2A4"},
    {0x81DA, 0x81E8, 15,
     "A1D0 A1D1 A1D2 A1D3 A1D4 A1D5 A1D6 A1EC A1ED A1EE A1EF A1F0 A1F1 A1F2 A1F3"},
    {0x81F0, 0x81F1, 2, "A1CA A2B6"},
    {0x81F3, 0x81F7, 5, "A2DA A2DC A2D3 A2D4 A2D2"},
    {0x824F, 0x8258, 10, "A3B0 to A3B9"},
    {0x8260, 0x8279, 26, "A3C1 to A3DA"},
    {0x8281, 0x829A, 26, "A3E1 to A3FA"},
    {0x849F, 0x84BE, 32, "A6A1 to A6C0"},
}};

inline constexpr std::array<Stretch, 2> kana_stretches = {{
    {0x829F, 0x82F1, 83, "AAA1 to AAF3"}, // hiragana
    {0x8340, 0x8396, 86, "ABA1 to ABF6"}, // katakana
}};

// Transliterations of the compatibility jamo A4A1..A4FE, in key order:
// 30 consonants in square brackets, then vowels, the filler and the archaic
// letters in angle brackets.
inline constexpr std::array<std::string_view, 94> jamo_values = {
    // consonants A4A1..A4BE
    "[k]", "[kk]", "[ks]", "[n]", "[nj]", "[nh]", "[t]", "[tt]", "[r]", "[rk]", "[rm]", "[rp]",
    "[rs]", "[rt']", "[rp']", "[rh]", "[m]", "[p]", "[pp]", "[ps]", "[s]", "[ss]", "[x]", "[j]",
    "[jj]", "[ch]", "[k']", "[t']", "[p']", "[h]",
    // vowels A4BF..A4D3 and the filler A4D4
    "<a>", "<ae>", "<ya>", "<yae>", "<eo>", "<e>", "<yeo>", "<ye>", "<o>", "<wa>", "<wae>", "<oe>",
    "<yo>", "<u>", "<weo>", "<we>", "<wi>", "<yu>", "<eu>", "<eui>", "<i>", "<  >",
    // archaic letters A4D5..A4FE
    "<nn>", "<nt>", "<ns>", "<nz>", "<rks>", "<rt>", "<rps>", "<rz>", "<rh>", "<mp>", "<ms>",
    "<mz>", "<mx>", "<pk>", "<pt>", "<psk>", "<pst>", "<pj>", "<pt'>", "<px>", "<ppx>", "<sk>",
    "<sn>", "<st>", "<sp>", "<sj>", "<z>", "<xx>", "<x'>", "<x's>", "<x'z>", "<p'x>", "<hh>",
    "<h'>", "<yoya>", "<yoyae>", "<yoi>", "<yuyeo>", "<yuye>", "<yui>", "<[a-rae]-a>",
    "<[a-rae]-a-i>"};

inline constexpr std::uint16_t jamo_first_key = 0xA4A1;

// The rows of a group, as its stretches give them.
template <std::size_t N>
constexpr std::size_t stretch_rows(const std::array<Stretch, N>& stretches) {
    std::size_t rows = 0;
    for (const auto& stretch : stretches)
        rows += stretch.rows;
    return rows;
}

// ---- Expanding the stretches ---------------------------------------------------

// The Shift_JIS code after `code`: no code has the second byte 0x7F.
constexpr std::uint16_t next_sjis(std::uint16_t code) {
    const auto next = static_cast<std::uint16_t>(code + 1);
    return (next & 0xFFU) == 0x7F ? static_cast<std::uint16_t>(next + 1) : next;
}

constexpr int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Calls visit(code) for each KS code of a stretch's list; false on bad text.
template <typename Visit>
constexpr bool for_each_ks_code(std::string_view text, Visit visit) {
    int range_from = -1;
    bool expect_range_end = false;
    while (!text.empty()) {
        const std::size_t space = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, space);
        text.remove_prefix(std::min(space + 1, text.size()));
        if (word == "to") {
            if (range_from < 0 || expect_range_end)
                return false;
            expect_range_end = true;
            continue;
        }
        if (word.size() != 4)
            return false;
        int code = 0;
        for (const char c : word) {
            if (hex_digit(c) < 0)
                return false;
            code = code * 16 + hex_digit(c);
        }
        if (expect_range_end) {
            if (code <= range_from)
                return false;
            for (int between = range_from + 1; between <= code; ++between)
                visit(static_cast<std::uint16_t>(between));
            expect_range_end = false;
        } else {
            visit(static_cast<std::uint16_t>(code));
        }
        range_from = code;
    }
    return !expect_range_end;
}

// Calls visit(ks, sjis) for each code of a stretch, in order: its codes take
// the Shift_JIS codes from the stretch's first one on. False on bad text.
template <typename Visit>
constexpr bool for_each_stretch_pair(const Stretch& stretch, Visit visit) {
    std::uint16_t sjis = stretch.first_sjis;
    bool first = true;
    return for_each_ks_code(stretch.ks_codes, [&](std::uint16_t ks) {
        if (!first)
            sjis = next_sjis(sjis);
        first = false;
        visit(ks, sjis);
    });
}

} // namespace hanfold::tables
