// The three letter tables that spell a syllable code, and the syllables of
// the KS C 5601 Hangul block. These are the hand-written sources of the
// syllable table; everything else is built from them in make_token_table.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace hanfold::tables {

// Indexed like Unicode's conjoining jamo: initial i is U+1100 + i, medial v is
// U+1161 + v, final t (1..27) is U+11A7 + t; final 0 is "no final".
inline constexpr char32_t first_initial_jamo = 0x1100;
inline constexpr char32_t first_medial_jamo = 0x1161;
inline constexpr char32_t final_jamo_base = 0x11A7; // final t is final_jamo_base + t

inline constexpr std::array<std::string_view, 19> initial_letters = {
    "g", "G", "n", "d", "D", "r", "m", "b", "B", "s", "S", "'", "j", "J", "c", "k", "t", "p", "h"};

inline constexpr std::array<std::string_view, 21> medial_letters = {
    "a",  "ai", "ia", "iai", "e",   "ei", "ie", "iei", "o",  "oa", "oai",
    "oi", "io", "u",  "ue",  "uei", "ui", "iu", "y",   "yi", "i"};

inline constexpr std::array<std::string_view, 28> final_letters = {
    "",   "g",  "G", "gs", "n",  "nj", "nh", "d", "r", "rg", "rm", "rb", "rs", "rt",
    "rp", "rh", "m", "b",  "bs", "s",  "S",  "q", "j", "c",  "k",  "t",  "p",  "h"};

// Unicode's precomposed syllables: s = scalar - U+AC00 counts the finals
// fastest, then the medials, then the initials.
inline constexpr char32_t first_syllable = 0xAC00; // 가
inline constexpr std::size_t syllable_count =
    initial_letters.size() * medial_letters.size() * final_letters.size();
static_assert(syllable_count == 11172);

// The indices of the letters of syllable s, and the syllable of three.
struct SyllableParts {
    std::size_t initial;
    std::size_t medial;
    std::size_t final;
};
constexpr SyllableParts syllable_parts(std::size_t s) {
    return {s / (medial_letters.size() * final_letters.size()),
            s / final_letters.size() % medial_letters.size(), s % final_letters.size()};
}
constexpr std::size_t syllable_of(std::size_t initial, std::size_t medial, std::size_t final = 0) {
    return (initial * medial_letters.size() + medial) * final_letters.size() + final;
}
static_assert(syllable_parts(syllable_of(18, 20, 27)).initial == 18 &&
              syllable_parts(syllable_of(18, 20, 27)).medial == 20 &&
              syllable_parts(syllable_of(18, 20, 27)).final == 27 &&
              syllable_of(18, 20, 27) == syllable_count - 1);

// The Hangul block of KS C 5601: lead bytes B0..C8, trail bytes A1..FE.
inline constexpr std::size_t ks_byte_first = 0xA1; // both bytes of a KS code lie in A1..FE
inline constexpr std::size_t ks_byte_count = 94;
inline constexpr std::size_t ks_byte_last = ks_byte_first + ks_byte_count - 1;
// Every code with a lead byte from here to there and a second byte in A1..FE
// is a syllable.
inline constexpr unsigned first_syllable_lead = 0xB0;
inline constexpr unsigned last_syllable_lead = 0xC8;
inline constexpr std::size_t ks_syllable_count =
    (last_syllable_lead - first_syllable_lead + 1) * ks_byte_count;
static_assert(ks_syllable_count == 2350);

// The Hangul block in code order, as UTF-8: 2,350 three-byte characters.
inline constexpr char8_t hangul_block_utf8[] =
#include "hangul_block.inc"
    ;
static_assert(sizeof(hangul_block_utf8) == ks_syllable_count * 3 + 1,
              "every code of the Hangul block holds one BMP character");

// The Unicode scalar of the block's code n; 0 when its bytes are not one
// three-byte sequence.
constexpr char32_t ks_syllable_scalar(std::size_t n) {
    const auto b0 = static_cast<unsigned>(hangul_block_utf8[3 * n]);
    const auto b1 = static_cast<unsigned>(hangul_block_utf8[3 * n + 1]);
    const auto b2 = static_cast<unsigned>(hangul_block_utf8[3 * n + 2]);
    if ((b0 & 0xF0U) != 0xE0U || (b1 & 0xC0U) != 0x80U || (b2 & 0xC0U) != 0x80U)
        return 0;
    return ((b0 & 0x0FU) << 12) | ((b1 & 0x3FU) << 6) | (b2 & 0x3FU);
}

constexpr bool is_vowel_letter(char c) {
    return std::string_view("aeiouy").find(c) != std::string_view::npos;
}

} // namespace hanfold::tables
