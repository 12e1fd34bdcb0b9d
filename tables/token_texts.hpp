// The converter's view of the tables. A token is an ASCII byte, which writes
// itself whatever follows it, or a two-byte code. Every pair of bytes has a
// token id, and every id has its output ready for one 16-byte store, in two
// forms: after a syllable (the Hangul group is open) and after anything else
// (it is closed). The group edges are part of those outputs: "\hg{" before a
// syllable that follows anything else, "}" before anything else that follows
// a syllable. So a token costs two loads and one store, and no test.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "code_index.hpp"

namespace hanfold::tables {

// Token ids: the table rows in their order (syllables first), then the 128
// ASCII bytes, then one id for every unmapped code.
inline constexpr std::uint16_t first_ascii_id = syllable_rows_count + symbol_rows_count;
inline constexpr std::uint16_t unmapped_id = first_ascii_id + 128;
inline constexpr std::size_t token_id_count = unmapped_id + 1;

constexpr bool is_syllable_id(std::size_t id) {
    return id < syllable_rows_count;
}

// The slot of two bytes: their value when loaded together as a 16-bit word.
constexpr std::size_t pair_slot(unsigned first, unsigned second) {
    return std::endian::native == std::endian::little ? second << 8 | first : first << 8 | second;
}

inline constexpr std::array<std::uint16_t, 65536> token_ids = [] {
    std::array<std::uint16_t, 65536> ids{};
    for (unsigned second = 0; second < 256; ++second) {
        for (unsigned first = 0; first < 0x80; ++first)
            ids[pair_slot(first, second)] = static_cast<std::uint16_t>(first_ascii_id + first);
        for (unsigned first = 0x80; first < 256; ++first)
            ids[pair_slot(first, second)] = unmapped_id;
    }
    for (std::size_t slot = 0; slot < index_size; ++slot)
        if (const std::uint16_t row = row_index.rows[slot]; row != no_row)
            ids[pair_slot(ks_byte_first + slot / ks_byte_count,
                          ks_byte_first + slot % ks_byte_count)] = row;
    return ids;
}();

struct alignas(16) TokenOutput {
    char text[15];
    std::uint8_t length;
};

// The output of token `id` after a syllable is entry 2 * id, after anything
// else entry 2 * id + 1: the two forms of a token share a cache line.
constexpr std::array<TokenOutput, 2 * token_id_count> make_token_outputs() {
    std::array<TokenOutput, 2 * token_id_count> outputs{};
    for (std::uint16_t id = 0; id < unmapped_id; ++id) {
        for (const bool after_syllable : {true, false}) {
            std::string_view edge;
            if (is_syllable_id(id) && !after_syllable)
                edge = "\\hg{";
            if (!is_syllable_id(id) && after_syllable)
                edge = "}";
            const char ascii[2] = {static_cast<char>(id - first_ascii_id), '\0'};
            const std::string_view value =
                id >= first_ascii_id ? std::string_view(ascii, 1) : std::string_view(row_value(id));
            TokenOutput& output = outputs[2 * std::size_t{id} + (after_syllable ? 0 : 1)];
            std::size_t length = 0;
            for (const std::string_view part : {edge, value})
                for (const char c : part)
                    output.text[length++] = c;
            output.length = static_cast<std::uint8_t>(length);
        }
    }
    return outputs;
}

inline constexpr std::array<TokenOutput, 2 * token_id_count> token_outputs = make_token_outputs();

constexpr bool outputs_fit() {
    for (std::size_t n = 0; n < 2 * std::size_t{unmapped_id}; ++n)
        if (token_outputs[n].length == 0 || token_outputs[n].length > sizeof token_outputs[n].text)
            return false;
    return true;
}
static_assert(outputs_fit(), "an edge and the longest value fit one store");

constexpr std::size_t count_ids(bool syllables) {
    std::size_t count = 0;
    for (unsigned first = 0x80; first < 256; ++first)
        for (unsigned second = 0; second < 256; ++second) {
            const std::uint16_t id = token_ids[pair_slot(first, second)];
            count += id != unmapped_id && is_syllable_id(id) == syllables ? 1 : 0;
        }
    return count;
}
static_assert(count_ids(true) == 2350 && count_ids(false) == 489);

} // namespace hanfold::tables
