// What the AVX-512 kernel's KS and UTF-8 syllable paths share: the slots of
// a chunk's 64 input bytes, 4 bytes each, held as four registers (slot byte k
// of input byte n is byte n of register k), packed by their marks into four
// rounds of 16 input bytes, each one compress into a register and one plain
// store: Zen 4 runs the compress that stores to memory far slower.
//
// Included by avx512.cpp within its instruction-set region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <immintrin.h>
#include <string_view>

#include "letters.hpp"
#include "tarnel_syntax.hpp"

namespace hanfold {
namespace {

// vpermb: byte places[n] of `table` at byte n. The zero-masking form:
// gcc 12 takes the plain one's undefined lanes for uninitialised values.
inline __m512i permute_bytes(__m512i places, __m512i table) {
    return _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, places, table);
}

// The letters that a syllable's slots hold, and the group's edges, for both
// syllable paths: four 64-byte tables, each looked up per input byte by
// vpermb with an index that the path gives the byte: the medial m at m, the
// final f at slot_final_index + f, the initial i at i (in the first table),
// slot_ascii_index at an ASCII byte and slot_lead_index at a lead. Each path
// takes each table into the slot byte where its layout writes it, and marks
// the slot bytes that it writes.
inline constexpr unsigned slot_final_index = tables::medial_letters.size();
inline constexpr unsigned slot_ascii_index = 62;
inline constexpr unsigned slot_lead_index = 63;
static_assert(tables::initial_letters.size() <= slot_final_index &&
              slot_final_index + tables::final_letters.size() <= slot_ascii_index);

struct LetterSlots {
    // At m: nothing; at i the initial's letter; at f the final's first
    // letter; the group's opening "\" at an ASCII byte and at a lead.
    alignas(64) char initial_or_final_first[64];
    // The medial's first letter, the final's second; "h" at ASCII and lead.
    alignas(64) char medial_first_or_final_second[64];
    // The medial's second letter; "}" at f and ASCII; "g" at a lead.
    alignas(64) char medial_second[64];
    // The medial's third letter; "{" at a lead.
    alignas(64) char medial_third[64];
    // Byte n: n - 1 and n - 2, for vpermb to move each byte one or two on.
    alignas(64) unsigned char byte_before[64];
    alignas(64) unsigned char two_bytes_before[64];
};

constexpr LetterSlots make_letter_slots() {
    LetterSlots slots{};
    for (std::size_t i = 0; i < tables::initial_letters.size(); ++i)
        slots.initial_or_final_first[i] = tables::initial_letters[i][0];
    for (std::size_t m = 0; m < tables::medial_letters.size(); ++m) {
        const std::string_view text = tables::medial_letters[m];
        char* const columns[] = {slots.medial_first_or_final_second, slots.medial_second,
                                 slots.medial_third};
        for (std::size_t n = 0; n < text.size(); ++n)
            columns[n][m] = text[n];
    }
    for (std::size_t f = 0; f < tables::final_letters.size(); ++f) {
        const std::string_view text = tables::final_letters[f];
        if (!text.empty())
            slots.initial_or_final_first[slot_final_index + f] = text[0];
        if (text.size() > 1)
            slots.medial_first_or_final_second[slot_final_index + f] = text[1];
        slots.medial_second[slot_final_index + f] = tarnel::group_end;
    }
    for (const unsigned index : {slot_ascii_index, slot_lead_index}) {
        slots.initial_or_final_first[index] = tarnel::group_start[0];
        slots.medial_first_or_final_second[index] = tarnel::group_start[1];
    }
    slots.medial_second[slot_ascii_index] = tarnel::group_end;
    slots.medial_second[slot_lead_index] = tarnel::group_start[2];
    slots.medial_third[slot_lead_index] = tarnel::group_start[3];
    for (unsigned n = 0; n < 64; ++n) {
        slots.byte_before[n] = static_cast<unsigned char>((n + 63) % 64);
        slots.two_bytes_before[n] = static_cast<unsigned char>((n + 62) % 64);
    }
    return slots;
}

inline constexpr LetterSlots letter_slots = make_letter_slots();

// The bytes of a 64-byte table at `places`.
inline __m512i look_up(__m512i places, const void* table) {
    return permute_bytes(places, _mm512_load_si512(table));
}

// For round r, slot byte j: input byte 16 r + j / 4, from the first of a
// permute's two registers for slot bytes 0 and 2, the second for 1 and 3.
struct SlotSpread {
    alignas(64) unsigned char rounds[4][64];
};

constexpr SlotSpread make_slot_spread() {
    SlotSpread spread{};
    for (unsigned round = 0; round < 4; ++round)
        for (unsigned j = 0; j < 64; ++j)
            spread.rounds[round][j] = static_cast<unsigned char>(16 * round + j / 4 + 64 * (j % 2));
    return spread;
}

inline constexpr SlotSpread slot_spread = make_slot_spread();

// Writes the marked bytes of the slots in order: bit k of byte n of `marks`
// marks slot byte k of input byte n. Writes up to 64 bytes past its output.
[[gnu::always_inline]] inline char* put_marked_slots(char* out, __m512i marks, __m512i slot0,
                                                     __m512i slot1, __m512i slot2, __m512i slot3) {
    // The marks of 16 input bytes' slots in each 64-bit word: two input
    // bytes' nibbles in each byte.
    const __m256i packed_marks = _mm512_maskz_cvtepi16_epi8(
        0xFFFFFFFF, _mm512_maddubs_epi16(marks, _mm512_set1_epi16(0x1001)));
    alignas(32) std::uint64_t slot_marks[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(slot_marks), packed_marks);
    for (std::size_t round = 0; round < 4; ++round) {
        const __m512i spread = _mm512_load_si512(slot_spread.rounds[round]);
        const __m512i slots = _mm512_mask_blend_epi8(
            0xCCCCCCCCCCCCCCCCU, _mm512_permutex2var_epi8(slot0, spread, slot1),
            _mm512_permutex2var_epi8(slot2, spread, slot3));
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(slot_marks[round], slots));
        out += __builtin_popcountll(slot_marks[round]);
    }
    return out;
}

} // namespace
} // namespace hanfold
