// The converter's view of the tables: for every pair of bytes, what the token
// that begins with the first byte writes, ready to be stored with one 8-byte
// copy. A byte below 0x80 is a token of its own and writes itself, whatever
// follows; a byte of 0x80 or more begins a two-byte code. Indexed by the two
// bytes as one native 16-bit load, so that a lookup needs no test at all.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "code_index.hpp"

namespace hanfold::tables {

// The kinds after `symbol` leave the converter's common path.
enum class TokenKind : std::uint8_t {
    syllable,    // opens the Hangul group if it is closed
    symbol,      // a table value or an ASCII byte: closes the group
    long_symbol, // a value longer than `text` (four jamo): taken from its row
    unmapped,    // no table holds it: the unmapped-code policy decides
};

struct TokenText {
    char text[6];
    std::uint8_t length;
    TokenKind kind;
};
static_assert(sizeof(TokenText) == 8);

constexpr TokenText make_token_text(unsigned first, unsigned second) {
    TokenText entry{};
    if (first < 0x80)
        return TokenText{{static_cast<char>(first)}, 1, TokenKind::symbol};
    const std::size_t slot = index_slot(first, second);
    const std::uint16_t row = slot == index_size ? no_row : row_index.rows[slot];
    if (row == no_row) {
        entry.kind = TokenKind::unmapped;
        return entry;
    }
    const std::string_view value = row_value(row);
    entry.length = static_cast<std::uint8_t>(value.size());
    if (value.size() > sizeof entry.text) {
        entry.kind = TokenKind::long_symbol;
        return entry;
    }
    entry.kind = row < symbol_rows_first ? TokenKind::syllable : TokenKind::symbol;
    for (std::size_t i = 0; i < value.size(); ++i)
        entry.text[i] = value[i];
    return entry;
}

// The slot of two bytes: their value when loaded together as a 16-bit word.
constexpr std::size_t token_slot(unsigned first, unsigned second) {
    return std::endian::native == std::endian::little ? second << 8 | first : first << 8 | second;
}

inline constexpr std::array<TokenText, 65536> token_texts = [] {
    std::array<TokenText, 65536> texts{};
    for (unsigned first = 0; first < 256; ++first)
        for (unsigned second = 0; second < 256; ++second)
            texts[token_slot(first, second)] = make_token_text(first, second);
    return texts;
}();

constexpr std::size_t count_tokens(TokenKind kind) {
    std::size_t count = 0;
    for (unsigned first = 0x80; first < 256; ++first)
        for (unsigned second = 0; second < 256; ++second)
            count += token_texts[token_slot(first, second)].kind == kind ? 1 : 0;
    return count;
}
static_assert(count_tokens(TokenKind::syllable) == 2350);
static_assert(count_tokens(TokenKind::symbol) + count_tokens(TokenKind::long_symbol) == 489);
static_assert(count_tokens(TokenKind::long_symbol) == 4, "only four jamo values exceed six characters");

} // namespace hanfold::tables
