// The tables that read Tarnel text back into Unicode: the Shift_JIS pairs
// (hanfold's own symbols and kana first, then the rest of JIS X 0208), the
// characters of the KS codes that markers name, the letters of syllable codes
// and the jamo transliterations. Written by make_unfold_tables, which proves
// their invariants, into unfold_tables.inc; unfold_tables.cpp checks what
// the readers rely on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "letters.hpp"

namespace hanfold::tables {

inline constexpr std::size_t sjis_pair_slots = std::size_t{128} * 256;
inline constexpr std::size_t ks_code_slots = ks_byte_count * ks_byte_count;

// A character's UTF-8, one to three bytes, ready for one 4-byte store.
struct Utf8Text {
    char bytes[3];
    std::uint8_t length; // bytes used, with not_a_character set for none
};

// The UTF-8 of a scalar of the BMP.
constexpr Utf8Text utf8_of(std::uint32_t scalar) {
    Utf8Text text{};
    if (scalar < 0x80) {
        text.bytes[0] = static_cast<char>(scalar);
        text.length = 1;
    } else if (scalar < 0x800) {
        text.bytes[0] = static_cast<char>(0xC0 | scalar >> 6);
        text.bytes[1] = static_cast<char>(0x80 | (scalar & 0x3F));
        text.length = 2;
    } else {
        text.bytes[0] = static_cast<char>(0xE0 | scalar >> 12);
        text.bytes[1] = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        text.bytes[2] = static_cast<char>(0x80 | (scalar & 0x3F));
        text.length = 3;
    }
    return text;
}

// Set in a pair's length where the pair stands for no character: the text is
// then U+FFFD.
inline constexpr std::uint8_t not_a_character = 0x80;
inline constexpr std::uint8_t utf8_length_mask = 0x07;

// Every pair of a byte of 0x80 or more and any byte after it, by
// sjis_pair_slot: the KS character of a pair that hanfold writes for a symbol
// or kana, else the JIS X 0208 character the system's SHIFT_JIS decoder reads,
// else U+FFFD marked not_a_character.
constexpr std::size_t sjis_pair_slot(unsigned first, unsigned second) {
    return std::size_t{first - 0x80} << 8 | second;
}
extern const std::array<Utf8Text, sjis_pair_slots> sjis_pair_texts;

// The scalar of every KS code (both bytes A1..FE) that the system's EUC-KR
// decoder reads, 0 for the others, by ks_slot.
constexpr std::size_t ks_slot(unsigned lead, unsigned second) {
    return (lead - ks_byte_first) * ks_byte_count + (second - ks_byte_first);
}
extern const std::array<std::uint16_t, ks_code_slots> ks_scalars;
// The same as UTF-8, length 0 for none.
extern const std::array<Utf8Text, ks_code_slots> ks_texts;

// ---- Syllable codes ---------------------------------------------------------------

// What each part adds to a syllable's number (scalar - U+AC00): the initial
// its index times 588, the tail (medial and final) its medial's index times
// 28 plus its final's. A text that is no part adds no_part, which leaves any
// sum negative.
inline constexpr std::int16_t no_part = -16384;

// A syllable code's tail, its medial and final letters (one to five bytes,
// the first in the low byte), by tail_hash: the entry holds the tail's bytes
// in its low 40 bits and what the tail adds to the syllable's number (the
// medial's index times 28 plus the final's) from bit 48; an entry whose bytes
// differ is no tail. Every tail has a slot of its own (make_unfold_tables
// proves it), so one lookup and one compare read the letters after the
// initial; the empty slots hold 0, which no tail is.
inline constexpr std::uint64_t tail_hash_multiplier = 0xC837464B38EAECE9U;
inline constexpr unsigned tail_hash_bits = 13;
constexpr std::size_t tail_hash(std::uint64_t bytes) {
    return static_cast<std::size_t>((bytes * tail_hash_multiplier) >> (64 - tail_hash_bits));
}
inline constexpr std::uint64_t tail_bytes_mask = (std::uint64_t{1} << 40) - 1;
inline constexpr unsigned tail_part_shift = 48;

// The slots of the syllables' UTF-8 by number, for one load and one store;
// the slots past the last syllable, which only a bad code reaches, are empty.
inline constexpr std::size_t syllable_text_slots = 16384;

// What the reading of a syllable code takes, in one object so that one
// address reaches all three: the tail entries by tail_hash, the part of each
// one-letter initial (no_part for any other byte), and the syllables' UTF-8.
struct SyllableReading {
    std::array<std::uint64_t, std::size_t{1} << tail_hash_bits> tail_entries;
    std::array<Utf8Text, syllable_text_slots> texts;
    std::array<std::int16_t, 256> initials;
};
extern const SyllableReading syllable_reading;

// ---- Jamo transliterations ---------------------------------------------------------

// The compatibility jamo whose transliteration is the `size` bytes at `text`
// (a whole bracketed value such as "[kk]" or "<ae>"), as its index 0..93 from
// A4A1, or -1; KS's row of jamo is Unicode's from first_compatibility_jamo.
inline constexpr char32_t first_compatibility_jamo = 0x3131; // ㄱ
int jamo_index(const char* text, std::size_t size);

// Where jamo_index begins to look for a text: the slot of its hash, then
// the ones after it.
constexpr std::uint32_t text_hash(const char* text, std::size_t size) {
    std::uint32_t hash = 2166136261U;
    for (std::size_t n = 0; n < size; ++n)
        hash = (hash ^ static_cast<unsigned char>(text[n])) * 16777619U;
    return hash;
}
inline constexpr std::size_t jamo_slots = 256;

// The longest transliteration, "<[a-rae]-a-i>", and the longest in square
// brackets, "[rt']".
inline constexpr std::size_t longest_jamo = 13;
inline constexpr std::size_t longest_square_jamo = 5;

} // namespace hanfold::tables
