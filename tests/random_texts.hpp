// SPDX-License-Identifier: MIT
// What the tests' random texts are made of, written once: the byte ranges of
// KS C 5601, a code or character drawn from them, a piece drawn from a table,
// a text of pieces drawn by weight, and the Tarnel spellings that hanunfold's
// texts are built of. A test's generator says only its text's shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "ks_unicode.hpp"
#include "letters.hpp"
#include "random.hpp"
#include "tarnel_syntax.hpp"
#include "token_table.hpp"
#include "utf8_encode.hpp"

namespace hanfold::testing {

// Bytes from `low` to `high`, both in.
struct Bytes {
    unsigned low;
    unsigned high;
};

inline constexpr Bytes ascii_bytes{0x00, 0x7F};
inline constexpr Bytes printable_ascii{0x20, 0x7E};
inline constexpr Bytes high_bytes{0x80, 0xFF};
inline constexpr Bytes any_byte{0x00, 0xFF};
// Both bytes of a code of KS C 5601.
inline constexpr Bytes ks_bytes{tables::ks_byte_first, tables::ks_byte_last};
inline constexpr Bytes syllable_leads{tables::first_syllable_lead, tables::last_syllable_lead};
inline constexpr Bytes hanja_leads{tables::first_hanja_lead, tables::last_hanja_lead};
// Symbols, kana, jamo and the rows between them, up to the syllables.
inline constexpr Bytes symbol_leads{tables::ks_byte_first, tables::first_syllable_lead - 1};

inline char byte_of(Random& random, Bytes bytes) {
    return random.byte_in(bytes.low, bytes.high);
}

// `count` bytes, each drawn from `bytes`.
inline void put_bytes(std::string& text, Random& random, std::size_t count, Bytes bytes) {
    for (; count > 0; --count)
        text += byte_of(random, bytes);
}

// A code whose lead is drawn from `leads` and whose second byte from `seconds`.
inline void put_code(std::string& text, Random& random, Bytes leads, Bytes seconds = ks_bytes) {
    text += byte_of(random, leads);
    text += byte_of(random, seconds);
}

// The code of the Hangul block's syllable n, of 2,350, in code order.
inline void put_ks_syllable(std::string& text, std::size_t n) {
    text += static_cast<char>(tables::first_syllable_lead + n / tables::ks_byte_count);
    text += static_cast<char>(tables::ks_byte_first + n % tables::ks_byte_count);
}

inline std::string ks_code_text(unsigned code) {
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// A character of KS C 5601 with its scalar, any of the 8,227.
inline const tables::KsUnicodePair& ks_character(Random& random) {
    return tables::ks_unicode_pairs[random.below(std::size(tables::ks_unicode_pairs))];
}

// One of `count` scalars from `first` on, as UTF-8.
inline std::string utf8_of(Random& random, char32_t first, std::size_t count) {
    return utf8(first + static_cast<char32_t>(random.below(count)));
}

// A modern syllable, any of the 11,172, as UTF-8.
inline std::string utf8_syllable(Random& random) {
    return utf8_of(random, tables::first_syllable, tables::syllable_count);
}

// One entry of a table, drawn.
template <typename Table>
const auto& one_of(Random& random, const Table& table) {
    return table[random.below(std::size(table))];
}

// One way to put a piece of text, drawn by its weight among the others.
struct Piece {
    std::size_t weight;
    std::function<void(std::string& text, Random& random)> put;
};

// Pieces drawn by weight, in the order listed, until the text holds `size`
// bytes or more.
inline std::string text_of_pieces(Random& random, std::size_t size, std::span<const Piece> mix) {
    std::size_t total = 0;
    for (const Piece& piece : mix)
        total += piece.weight;
    std::string text;
    while (text.size() < size) {
        std::size_t pick = random.below(total);
        for (const Piece& piece : mix) {
            if (pick < piece.weight) {
                piece.put(text, random);
                break;
            }
            pick -= piece.weight;
        }
    }
    return text;
}

// ---- Tarnel -------------------------------------------------------------------------

// The code of a modern syllable, any of the 11,172, as the letter tables
// spell it.
inline std::string syllable_code(Random& random) {
    return std::string(one_of(random, tables::initial_letters)) +
           std::string(one_of(random, tables::medial_letters)) +
           std::string(one_of(random, tables::final_letters));
}

// Syllable codes back to back, `count` of them.
inline std::string syllable_codes(Random& random, std::size_t count) {
    std::string codes;
    for (std::size_t n = 0; n < count; ++n)
        codes += syllable_code(random);
    return codes;
}

// The marker of a KS code as hanfold writes it: "[0x" four lowercase digits "]".
inline std::string ks_code_marker(unsigned code) {
    std::string marker(tarnel::code_marker_start);
    for (const unsigned shift : {12U, 8U, 4U, 0U})
        marker += tarnel::lower_hex_digits[(code >> shift) & 15U];
    return marker + tarnel::marker_end;
}

} // namespace hanfold::testing
