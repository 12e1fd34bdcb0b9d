// A chunk of 32 syllables in the AVX2 and AVX-512 kernels: the place of
// each code in the table of the 2,350 syllables' spellings
// (ks_syllable_spellings.hpp) comes from the vector unit, one multiply-add of
// each lead and second byte, and each spelling is one 8-byte load and store.
// The table (18 KiB, eight bytes a syllable) stays in the first-level cache,
// where the token tables, by token id and twice as wide, are read from the
// second; and no token id is looked up first. Scalar loads, not gathers:
// bench/results.md has the gathers tried.
//
// Included by the AVX2 and AVX-512 kernels inside their instruction-set
// regions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "ks_syllable_spellings.hpp"
#include "letters.hpp"

namespace hanfold {
namespace {

// The places in the texts table of the codes in 32-bit lanes that hold a
// lead and a second byte as two 16-bit words.
inline __m256i avx2_text_places(__m256i pairs) {
    const __m256i weights = _mm256_set1_epi32(static_cast<int>(tables::ks_byte_count | 1U << 16));
    const __m256i first = _mm256_set1_epi32(static_cast<int>(
        tables::first_syllable_lead * tables::ks_byte_count + tables::ks_byte_first));
    return _mm256_sub_epi32(_mm256_madd_epi16(pairs, weights), first);
}

// The 16 bytes at p, each widened to 16 bits.
inline __m256i avx2_widened(const unsigned char* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The codes at bytes 2..63 of a chunk of 32 syllables, each after a
// syllable. Writes up to 8 bytes past its output: the next text overwrites
// what a text's store leaves past its letters.
[[gnu::always_inline]] inline char* avx2_put_syllables_after_syllable(const unsigned char* in,
                                                                      char* out) {
    alignas(32) std::uint32_t places[32];
    for (std::size_t quarter = 0; quarter < 4; ++quarter)
        _mm256_store_si256(reinterpret_cast<__m256i*>(places + 8 * quarter),
                           avx2_text_places(avx2_widened(in + 16 * quarter)));
#pragma GCC unroll 32
    for (std::size_t n = 1; n < 32; ++n) {
        const std::uint64_t text = kernels::ks_syllable_spellings.spellings[places[n]];
        std::memcpy(out, &text, sizeof text);
        out += text >> kernels::spelling_length_shift;
    }
    return out;
}

} // namespace
} // namespace hanfold
