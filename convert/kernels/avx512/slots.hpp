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

namespace hanfold {
namespace {

// vpermb: byte places[n] of `table` at byte n. The zero-masking form:
// gcc 12 takes the plain one's undefined lanes for uninitialised values.
inline __m512i permute_bytes(__m512i places, __m512i table) {
    return _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, places, table);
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
