// The AVX-512 kernel's markers of a chunk of 32 Hanja codes, every one
// unmapped: their hex digits looked up and placed in the vector unit, four
// 64-byte stores for the 32 markers.
//
// Included by avx512.cpp within its instruction-set region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <immintrin.h>

#include "isa/chunk.hpp"
#include "tarnel_syntax.hpp"

namespace hanfold {
namespace {

// Where each byte of four 64-byte pieces of markers, [0xhhhh] for eight codes
// each, comes from: 0..63 the high hex digit of an input byte, 64..127 its
// low one. The brackets and "0x" come from the template.
struct MarkerLayout {
    alignas(64) unsigned char from[4][64];
    alignas(64) unsigned char template_bytes[64];
    alignas(64) char digits[64]; // the hex digits in each 16-byte lane
};

constexpr MarkerLayout make_marker_layout() {
    MarkerLayout layout{};
    for (std::size_t piece = 0; piece < 4; ++piece) {
        for (std::size_t code = 0; code < 8; ++code) {
            const std::size_t lead = 16 * piece + 2 * code;
            unsigned char* const marker = layout.from[piece] + 8 * code;
            marker[3] = static_cast<unsigned char>(lead);
            marker[4] = static_cast<unsigned char>(64 + lead);
            marker[5] = static_cast<unsigned char>(lead + 1);
            marker[6] = static_cast<unsigned char>(64 + lead + 1);
        }
    }
    for (std::size_t n = 0; n < 64; ++n)
        layout.digits[n] = tarnel::lower_hex_digits[n % 16];
    static_assert(tarnel::code_marker_size == 8);
    for (std::size_t code = 0; code < 8; ++code) {
        unsigned char* const marker = layout.template_bytes + 8 * code;
        for (std::size_t n = 0; n < tarnel::code_marker_start.size(); ++n)
            marker[n] = static_cast<unsigned char>(tarnel::code_marker_start[n]);
        marker[7] = tarnel::marker_end;
    }
    return layout;
}

inline constexpr MarkerLayout marker_layout = make_marker_layout();

inline constexpr std::uint64_t template_places =
    0x8787878787878787U; // bytes 0, 1, 2 and 7 of eight

// The markers of the 32 codes at `in`.
[[gnu::always_inline]] inline char* spell_code_markers(const unsigned char* in, char* out) {
    const __m512i bytes = _mm512_loadu_si512(in);
    const __m512i digits = _mm512_load_si512(marker_layout.digits);
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    const __m512i high_digits =
        _mm512_shuffle_epi8(digits, _mm512_and_si512(_mm512_srli_epi16(bytes, 4), nibble));
    const __m512i low_digits = _mm512_shuffle_epi8(digits, _mm512_and_si512(bytes, nibble));
    const __m512i frame = _mm512_load_si512(marker_layout.template_bytes);
    for (std::size_t piece = 0; piece < 4; ++piece) {
        const __m512i spelled = _mm512_permutex2var_epi8(
            high_digits, _mm512_load_si512(marker_layout.from[piece]), low_digits);
        _mm512_storeu_si512(out + 64 * piece,
                            _mm512_mask_blend_epi8(template_places, spelled, frame));
    }
    return out + 4 * chunk_size;
}

} // namespace
} // namespace hanfold
