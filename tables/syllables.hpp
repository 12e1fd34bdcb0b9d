// The syllable table: the 2,350 precomposed Hangul syllables of KS C 5601
// (lead bytes B0..C8, trail bytes A1..FE) with their syllable codes.
//
// The rows are built by the compiler. The only list taken from outside is the
// syllable each KS code holds (hangul_block.inc, made by make_hangul_block.sh);
// each syllable is split by Unicode's syllable arithmetic and its parts are
// spelled with the three letter tables below.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ks_code.hpp"

namespace hanfold::tables {

// Indexed like Unicode's conjoining jamo: initial i is U+1100 + i, medial v is
// U+1161 + v, final t (1..27) is U+11A7 + t; final 0 is "no final".
inline constexpr std::array<std::string_view, 19> initial_letters = {
    "g", "G", "n", "d", "D", "r", "m", "b", "B", "s", "S", "'", "j", "J", "c", "k", "t", "p", "h"};

inline constexpr std::array<std::string_view, 21> medial_letters = {
    "a",  "ai", "ia", "iai", "e",   "ei", "ie", "iei", "o",  "oa", "oai",
    "oi", "io", "u",  "ue",  "uei", "ui", "iu", "y",   "yi", "i"};

inline constexpr std::array<std::string_view, 28> final_letters = {
    "",   "g",  "G", "gs", "n",  "nj", "nh", "d", "r", "rg", "rm", "rb", "rs", "rt",
    "rp", "rh", "m", "b",  "bs", "s",  "S",  "q", "j", "c",  "k",  "t",  "p",  "h"};

inline constexpr std::size_t hangul_lead_first = 0xB0;
inline constexpr std::size_t hangul_lead_last = 0xC8;
inline constexpr std::size_t syllable_rows_count =
    (hangul_lead_last - hangul_lead_first + 1) * ks_byte_count;
static_assert(syllable_rows_count == 2350);

// The Hangul block in code order, as UTF-8: 2,350 three-byte characters.
inline constexpr char8_t hangul_block_utf8[] =
#include "hangul_block.inc"
    ;
static_assert(sizeof(hangul_block_utf8) == syllable_rows_count * 3 + 1,
              "every code of the Hangul block holds one BMP character");

inline constexpr char32_t first_syllable = 0xAC00; // 가
inline constexpr char32_t last_syllable = 0xD7A3;  // 힣

// The Unicode scalar of row n; 0 when the bytes are not one 3-byte sequence.
constexpr char32_t syllable_scalar(std::size_t n) {
    const auto b0 = static_cast<unsigned>(hangul_block_utf8[3 * n]);
    const auto b1 = static_cast<unsigned>(hangul_block_utf8[3 * n + 1]);
    const auto b2 = static_cast<unsigned>(hangul_block_utf8[3 * n + 2]);
    if ((b0 & 0xF0U) != 0xE0U || (b1 & 0xC0U) != 0x80U || (b2 & 0xC0U) != 0x80U)
        return 0;
    return ((b0 & 0x0FU) << 12) | ((b1 & 0x3FU) << 6) | (b2 & 0x3FU);
}

constexpr bool block_is_ascending_syllables() {
    char32_t previous = first_syllable - 1;
    for (std::size_t n = 0; n < syllable_rows_count; ++n) {
        const char32_t s = syllable_scalar(n);
        if (s <= previous || s > last_syllable)
            return false;
        previous = s;
    }
    return true;
}
static_assert(block_is_ascending_syllables(),
              "the Hangul block holds precomposed syllables in ascending order");

struct SyllableCodeText {
    char bytes[6]; // up to five letters and a NUL
};

struct SyllableRow {
    KeyText key;
    SyllableCodeText code;
};

constexpr SyllableRow make_syllable_row(std::size_t n) {
    SyllableRow row{};
    row.key = make_key(static_cast<std::uint16_t>((hangul_lead_first + n / ks_byte_count) << 8 |
                                                  (ks_byte_first + n % ks_byte_count)));
    const char32_t s = syllable_scalar(n) - first_syllable;
    std::size_t length = 0;
    for (const std::string_view part :
         {initial_letters[s / 588], medial_letters[(s / 28) % 21], final_letters[s % 28]})
        for (const char letter : part)
            row.code.bytes[length++] = letter;
    return row;
}

constexpr std::array<SyllableRow, syllable_rows_count> make_syllable_rows() {
    std::array<SyllableRow, syllable_rows_count> rows{};
    for (std::size_t n = 0; n < rows.size(); ++n)
        rows[n] = make_syllable_row(n);
    return rows;
}

inline constexpr std::array<SyllableRow, syllable_rows_count> syllable_rows = make_syllable_rows();

// The two parallel lists of the table, each ended by a null pointer.
inline constexpr std::array<const char*, syllable_rows_count + 1> syllable_keys = [] {
    std::array<const char*, syllable_rows_count + 1> list{};
    for (std::size_t n = 0; n < syllable_rows_count; ++n)
        list[n] = syllable_rows[n].key.bytes;
    return list;
}();

inline constexpr std::array<const char*, syllable_rows_count + 1> syllable_codes = [] {
    std::array<const char*, syllable_rows_count + 1> list{};
    for (std::size_t n = 0; n < syllable_rows_count; ++n)
        list[n] = syllable_rows[n].code.bytes;
    return list;
}();

// ---- Invariants --------------------------------------------------------------

constexpr bool is_vowel_letter(char c) {
    return std::string_view("aeiouy").find(c) != std::string_view::npos;
}

constexpr bool letters_keep_positions_apart() {
    for (const auto initial : initial_letters)
        if (initial.size() != 1 || is_vowel_letter(initial[0]))
            return false;
    for (const auto medial : medial_letters)
        if (medial.empty() || medial.size() > 3 ||
            !std::all_of(medial.begin(), medial.end(), is_vowel_letter))
            return false;
    for (const auto final : final_letters)
        if (final.size() > 2 || std::any_of(final.begin(), final.end(), is_vowel_letter))
            return false;
    return true;
}
static_assert(letters_keep_positions_apart(),
              "initials and finals hold no vowel letter, medials nothing else");

constexpr std::size_t code_length(const SyllableRow& row) {
    return std::string_view(row.code.bytes).size();
}

constexpr std::size_t count_codes_of_length(std::size_t length) {
    return static_cast<std::size_t>(
        std::count_if(syllable_rows.begin(), syllable_rows.end(),
                      [length](const SyllableRow& row) { return code_length(row) == length; }));
}
static_assert(count_codes_of_length(2) == 114);
static_assert(count_codes_of_length(3) == 1127);
static_assert(count_codes_of_length(4) == 1008);
static_assert(count_codes_of_length(5) == 101);

constexpr bool codes_use_only_their_alphabet() {
    constexpr std::string_view alphabet = "'BDGJSabcdeghijkmnopqrstuy";
    for (const auto& row : syllable_rows)
        for (const char c : std::string_view(row.code.bytes))
            if (alphabet.find(c) == std::string_view::npos)
                return false;
    return true;
}
static_assert(codes_use_only_their_alphabet());

constexpr bool syllable_codes_are_distinct() {
    std::array<std::uint64_t, syllable_rows_count> packed{};
    for (std::size_t n = 0; n < syllable_rows_count; ++n)
        for (const char c : std::string_view(syllable_rows[n].code.bytes))
            packed[n] = packed[n] << 8 | static_cast<unsigned char>(c);
    std::sort(packed.begin(), packed.end());
    return std::adjacent_find(packed.begin(), packed.end()) == packed.end();
}
static_assert(syllable_codes_are_distinct());

} // namespace hanfold::tables
