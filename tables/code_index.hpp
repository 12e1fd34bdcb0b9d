// A direct index over the 94 x 94 codes whose bytes both lie in A1..FE: a code
// is found with one bounds check and one load, instead of a walk over the rows.
// Every code outside that square is unmapped. Built by the compiler from the
// syllable and symbol tables, which it also proves to share no key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ks_code.hpp"
#include "syllables.hpp"
#include "symbols.hpp"

namespace hanfold::tables {

inline constexpr std::size_t index_size = std::size_t{ks_byte_count} * ks_byte_count;

// Rows are numbered across both tables: syllables first, then the symbol
// groups in search order.
inline constexpr std::uint16_t no_row = 0xFFFF;
inline constexpr std::size_t symbol_rows_first = syllable_rows_count;
inline constexpr std::size_t symbol_rows_count =
    symbol_group_sizes[0] + symbol_group_sizes[1] + symbol_group_sizes[2];

// The slot of a code in the index, or index_size when it lies outside.
constexpr std::size_t index_slot(unsigned lead, unsigned second) {
    const unsigned row = lead - ks_byte_first;
    const unsigned column = second - ks_byte_first;
    const bool inside = (row < ks_byte_count) & (column < ks_byte_count);
    return inside ? std::size_t{row} * ks_byte_count + column : index_size;
}

struct RowIndex {
    std::array<std::uint16_t, index_size> rows;
    std::size_t misplaced_keys; // keys outside the square
    std::size_t repeated_keys;  // keys already taken by an earlier row
};

constexpr RowIndex make_row_index() {
    RowIndex index{};
    index.rows.fill(no_row);
    std::size_t next_row = 0;
    const auto place = [&](const char* key) {
        const std::size_t slot =
            index_slot(static_cast<unsigned char>(key[0]), static_cast<unsigned char>(key[1]));
        if (key[2] != '\0' || slot == index_size)
            ++index.misplaced_keys;
        else if (index.rows[slot] != no_row)
            ++index.repeated_keys;
        else
            index.rows[slot] = static_cast<std::uint16_t>(next_row);
        ++next_row;
    };
    // The rows in the order of the lists; walking the lists themselves would
    // compare addresses with null, which g++ cannot evaluate under -fsanitize.
    for (const auto& row : syllable_rows)
        place(row.key.bytes);
    for (const auto& row : symbols_group_rows)
        place(row.key.bytes);
    for (const auto& row : kana_group_rows)
        place(row.key.bytes);
    for (const auto& row : jamo_group_rows)
        place(row.key.bytes);
    return index;
}

inline constexpr RowIndex row_index = make_row_index();
static_assert(row_index.misplaced_keys == 0, "every key is two bytes in A1..FE");
static_assert(row_index.repeated_keys == 0, "no key stands in two rows of either table");

constexpr std::size_t count_rows(bool syllables) {
    std::size_t count = 0;
    for (const std::uint16_t row : row_index.rows)
        count += row != no_row && (row < symbol_rows_first) == syllables ? 1 : 0;
    return count;
}
static_assert(count_rows(true) == 2350 && count_rows(false) == 489, "every row is indexed");

// The value of a row of either table.
constexpr const char* row_value(std::uint16_t row) {
    if (row < symbol_rows_first)
        return syllable_codes[row];
    std::size_t rest = row - symbol_rows_first;
    for (std::size_t g = 0; g < symbol_group_count; ++g) {
        if (rest < symbol_group_sizes[g])
            return symbol_value_groups[g][rest];
        rest -= symbol_group_sizes[g];
    }
    return nullptr;
}

constexpr bool no_value_holds_percent() {
    for (std::size_t row = 0; row < symbol_rows_first + symbol_rows_count; ++row)
        if (std::string_view(row_value(static_cast<std::uint16_t>(row))).find('%') !=
            std::string_view::npos)
            return false;
    return true;
}
static_assert(no_value_holds_percent(), "values are written as they are, never formatted");

} // namespace hanfold::tables
