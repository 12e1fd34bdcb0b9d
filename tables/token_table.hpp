// The one form of the code tables that the converters read. A token is an
// ASCII byte or a code: a Hangul syllable, a symbol or kana, a jamo, or an
// unmapped code. Every token has an id, and every id but the unmapped one has
// its output ready for one 16-byte store, in two forms: after a syllable (the
// Hangul group is open) and after anything else (it is closed). The group
// edges are part of those outputs: "\hg{" before a syllable that follows
// anything else, "}" before anything else that follows a syllable.
//
// The tables are built once, by make_token_table.cpp, into token_table.inc
// (checked in; a test regenerates and compares), which token_table.cpp
// compiles and checks.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "letters.hpp"
#include "symbol_sources.hpp"

namespace hanfold::tables {

using TokenId = std::uint16_t;

// Ids: the 11,172 modern syllables, the 2,350 of the KS C 5601 Hangul block
// first, in code order, so that KS text reads a compact part of the tables,
// then the others in Unicode order; then the rows of the symbol table in
// search order (symbols, kana, jamo); then the 128 ASCII bytes; then one id
// for every unmapped code.
inline constexpr std::size_t symbols_group_rows = stretch_rows(symbol_stretches);
inline constexpr std::size_t kana_group_rows = stretch_rows(kana_stretches);
inline constexpr std::size_t jamo_group_rows = jamo_values.size();
inline constexpr std::size_t symbol_row_count =
    symbols_group_rows + kana_group_rows + jamo_group_rows;

inline constexpr TokenId first_symbol_id = syllable_count;
inline constexpr TokenId first_jamo_id = first_symbol_id + symbols_group_rows + kana_group_rows;
inline constexpr TokenId first_ascii_id = first_symbol_id + symbol_row_count;
inline constexpr TokenId unmapped_id = first_ascii_id + 128;
inline constexpr std::size_t token_id_count = unmapped_id + 1;

constexpr bool is_syllable_id(std::size_t id) {
    return id < syllable_count;
}

constexpr TokenId ascii_id(unsigned byte) {
    return static_cast<TokenId>(first_ascii_id + byte);
}

// The slot of two bytes: their value when loaded together as a 16-bit word in
// the machine's byte order, so that a token is found with one unaligned load.
constexpr std::size_t pair_slot(unsigned first, unsigned second) {
    return std::endian::native == std::endian::little ? second << 8 | first : first << 8 | second;
}

// The token that begins with two bytes, by pair_slot: an ASCII first byte is
// its own token whatever follows; a first byte of 0x80 or more makes a code.
extern const std::array<TokenId, 65536> ks_token_ids;

// The rows of Hanja: no table holds a code with a lead byte from here to
// there and a second byte in A1..FE, so each is unmapped.
inline constexpr unsigned first_hanja_lead = 0xCA;
inline constexpr unsigned last_hanja_lead = 0xFD;

// The id of each modern syllable, by its scalar - U+AC00.
extern const std::array<TokenId, syllable_count> syllable_ids;

struct alignas(16) TokenOutput {
    char text[15];
    std::uint8_t length;
};

// Entry 2 * id after a syllable, 2 * id + 1 after anything else: the two
// forms of a token share a cache line. The unmapped id has no entries. A
// syllable's entries hold the group's "}" just past their length, for a
// kernel that closes the group after one by counting a byte more.
extern const std::array<TokenOutput, 2 * token_id_count> token_outputs;

// ---- Characters of Unicode, as uhanfold reads them --------------------------------

// Ids after the unmapped one, for characters that take more than a lookup.
inline constexpr TokenId foreign_id = unmapped_id + 1;      // neither in KS nor a syllable
inline constexpr TokenId initial_jamo_id = unmapped_id + 2; // U+1100..U+1112: waits for a medial
inline constexpr TokenId medial_jamo_id = unmapped_id + 3;  // U+1161..U+1175
inline constexpr TokenId final_jamo_id = unmapped_id + 4;   // U+11A8..U+11C2: joins a syllable
inline constexpr TokenId surrogate_id = unmapped_id + 5;    // D800..DFFF are no characters

// The entry of every BMP scalar: its token id, with takes_final set for a
// syllable without a final, which a following final jamo joins. A character
// that KS C 5601 has takes the id of its KS code, which is unmapped_id for a
// code that no table holds (Hanja, Greek ...).
inline constexpr std::uint16_t takes_final = 0x8000;
inline constexpr std::uint16_t entry_id_mask = 0x7FFF;
extern const std::array<std::uint16_t, 65536> bmp_entries;

// The KS code of every BMP scalar that KS C 5601 has, or 0: the inverse of
// the system's EUC-KR decoder (ks_unicode.inc).
extern const std::array<std::uint16_t, 65536> bmp_ks_codes;

} // namespace hanfold::tables
