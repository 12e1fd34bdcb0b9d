// The high-bit mask of 64 bytes with SSE2: four loads and four movemasks;
// and the masks of UTF-8's byte classes, from signed compares.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "utf8_classes.hpp"

namespace hanfold::scan_sse2 {

// Bit n set where byte n of the 64 at p is 0x80 or more.
inline std::uint64_t high_bit_mask(const unsigned char* p) {
    std::uint64_t mask = 0;
    for (std::size_t n = 0; n < 4; ++n) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * n));
        mask |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(bytes))} << (16 * n);
    }
    return mask;
}

// Bit n of each mask set where byte n of the 64 at p is 0x80 or more, a
// continuation byte (80..BF), or the lead of a three-byte sequence other than
// E0 (E1..EF), whose second byte is then free of the overlong rule.
inline Utf8Classes utf8_classes(const unsigned char* p) {
    // Signed, 80..BF is -128..-65 and E1..EF is -31..-17.
    const __m128i continuation_end = _mm_set1_epi8(-64);
    const __m128i lead_low = _mm_set1_epi8(-32);
    const __m128i lead_end = _mm_set1_epi8(-16);
    Utf8Classes classes{};
    for (std::size_t n = 0; n < 4; ++n) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * n));
        const auto at = [n](__m128i selected) {
            return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(selected))} << (16 * n);
        };
        classes.high |= at(bytes);
        classes.continuation |= at(_mm_cmplt_epi8(bytes, continuation_end));
        classes.lead3 |=
            at(_mm_and_si128(_mm_cmpgt_epi8(bytes, lead_low), _mm_cmplt_epi8(bytes, lead_end)));
    }
    return classes;
}

// For each of the 64 bytes at p, the scalar of a three-byte sequence that
// would begin there, or the byte itself when it is ASCII: the bytes at p + 64
// and p + 65 are read too.
inline void utf8_scalars(const unsigned char* p, std::uint16_t (&scalars)[64]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lead_bits = _mm_set1_epi16(0x0F);
    const __m128i continuation_bits = _mm_set1_epi16(0x3F);
    const __m128i ascii_end = _mm_set1_epi16(0x7F);
    for (std::size_t n = 0; n < 64; n += 16) {
        const auto load = [&](std::size_t offset) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n + offset));
        };
        const __m128i first = load(0);
        const __m128i second = load(1);
        const __m128i third = load(2);
        const auto eight = [&](__m128i b0, __m128i b1, __m128i b2) {
            const __m128i decoded =
                _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(b0, lead_bits), 12),
                                          _mm_slli_epi16(_mm_and_si128(b1, continuation_bits), 6)),
                             _mm_and_si128(b2, continuation_bits));
            const __m128i wide = _mm_cmpgt_epi16(b0, ascii_end);
            return _mm_or_si128(_mm_and_si128(wide, decoded), _mm_andnot_si128(wide, b0));
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scalars + n),
                         eight(_mm_unpacklo_epi8(first, zero), _mm_unpacklo_epi8(second, zero),
                               _mm_unpacklo_epi8(third, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scalars + n + 8),
                         eight(_mm_unpackhi_epi8(first, zero), _mm_unpackhi_epi8(second, zero),
                               _mm_unpackhi_epi8(third, zero)));
    }
}

} // namespace hanfold::scan_sse2
