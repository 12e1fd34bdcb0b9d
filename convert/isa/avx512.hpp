// The chunk primitives with AVX-512 BW: a chunk is one register, its masks
// one compare each, and any run within it one copy. Included within an
// instruction-set region that has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <immintrin.h>

#include "chunk.hpp"

namespace hanfold {
namespace {

struct Avx512 {
    static constexpr std::size_t copy_width = 64;
    static constexpr std::size_t least_copy = 64;
    static void copy_piece(char* out, const unsigned char* from) {
        _mm512_storeu_si512(out, _mm512_loadu_si512(from));
    }

    static std::uint64_t high_bit_mask(const unsigned char* p) {
        return _mm512_movepi8_mask(_mm512_loadu_si512(p));
    }

    static std::uint64_t bytes_in_range(const unsigned char* p, unsigned lowest, unsigned highest) {
        const __m512i bytes = _mm512_loadu_si512(p);
        return _mm512_mask_cmple_epu8_mask(
            _mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi8(static_cast<char>(lowest))), bytes,
            _mm512_set1_epi8(static_cast<char>(highest)));
    }

    static bool all_pairs_in_range(const unsigned char* p, ByteRange first, ByteRange second) {
        const __m512i bytes = _mm512_loadu_si512(p);
        const auto low = static_cast<short>(first.low | second.low << 8);
        const auto high = static_cast<short>(first.high | second.high << 8);
        return (_mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi16(low)) &
                _mm512_cmple_epu8_mask(bytes, _mm512_set1_epi16(high))) == ~std::uint64_t{0};
    }

    // BMI2's parallel bit extract.
    static constexpr bool bit_extract = true;
    static std::uint32_t extract_bits(std::uint32_t word, std::uint32_t mask) {
        return _pext_u32(word, mask);
    }

    static int count_bits(std::uint64_t mask) { return __builtin_popcountll(mask); }

    // A lane is the whole chunk, its marks a mask register.
    using Lane = __m512i;
    using Marks = __mmask64;
    static constexpr std::size_t lane_size = 64;
    static Lane load_lane(const unsigned char* p) { return _mm512_loadu_si512(p); }
    static Marks high_marks(Lane lane) { return _mm512_movepi8_mask(lane); }
    static Marks equal_marks(Lane lane, unsigned char byte) {
        return _mm512_cmpeq_epi8_mask(lane, _mm512_set1_epi8(static_cast<char>(byte)));
    }
    static Marks range_marks(Lane lane, unsigned lowest, unsigned highest) {
        return _mm512_mask_cmple_epu8_mask(
            _mm512_cmpge_epu8_mask(lane, _mm512_set1_epi8(static_cast<char>(lowest))), lane,
            _mm512_set1_epi8(static_cast<char>(highest)));
    }
    static std::uint64_t marks_bits(Marks marks) { return marks; }
};

} // namespace
} // namespace hanfold
