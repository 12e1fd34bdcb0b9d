// The chunk primitives with SSE2: four 16-byte loads and movemasks a chunk.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "chunk.hpp"

namespace hanfold {
namespace {

struct Sse2 {
    static constexpr std::size_t copy_width = 16;
    static constexpr std::size_t least_copy = 32;
    static void copy_piece(char* out, const unsigned char* from) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), load(from));
    }

    static std::uint64_t high_bit_mask(const unsigned char* p) {
        std::uint64_t mask = 0;
        for (std::size_t n = 0; n < 4; ++n)
            mask |= bits_of(load(p + 16 * n)) << (16 * n);
        return mask;
    }

    // Signed, a byte is in the range where its distance from lowest, moved
    // by 128, is below the range's width moved likewise (for a range of
    // fewer than 256 bytes).
    static std::uint64_t bytes_in_range(const unsigned char* p, unsigned lowest, unsigned highest) {
        const __m128i shift = _mm_set1_epi8(static_cast<char>(128 - lowest));
        const __m128i width = _mm_set1_epi8(static_cast<char>(highest - lowest - 127));
        std::uint64_t mask = 0;
        for (std::size_t n = 0; n < 4; ++n)
            mask |= bits_of(_mm_cmplt_epi8(_mm_add_epi8(load(p + 16 * n), shift), width))
                    << (16 * n);
        return mask;
    }

    static bool all_pairs_in_range(const unsigned char* p, ByteRange first, ByteRange second) {
        const __m128i low = _mm_set1_epi16(static_cast<short>(first.low | second.low << 8));
        const __m128i high = _mm_set1_epi16(static_cast<short>(first.high | second.high << 8));
        int inside = 0xFFFF;
        for (std::size_t n = 0; n < 4; ++n) {
            const __m128i bytes = load(p + 16 * n);
            inside &= _mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_min_epu8(_mm_max_epu8(bytes, low), high), bytes));
        }
        return inside == 0xFFFF;
    }

    static constexpr bool bit_extract = false;

    static int count_bits(std::uint64_t mask) { return count_bits_portable(mask); }

    // A lane of 16 bytes; its marks are the top bits of their bytes.
    using Lane = __m128i;
    using Marks = __m128i;
    static constexpr std::size_t lane_size = 16;
    static Lane load_lane(const unsigned char* p) { return load(p); }
    static Marks high_marks(Lane lane) { return lane; }
    static Marks equal_marks(Lane lane, unsigned char byte) {
        return _mm_cmpeq_epi8(lane, _mm_set1_epi8(static_cast<char>(byte)));
    }
    static Marks range_marks(Lane lane, unsigned lowest, unsigned highest) {
        return _mm_cmplt_epi8(_mm_add_epi8(lane, _mm_set1_epi8(static_cast<char>(128 - lowest))),
                              _mm_set1_epi8(static_cast<char>(highest - lowest - 127)));
    }
    static std::uint64_t marks_bits(Marks marks) { return bits_of(marks); }

private:
    static __m128i load(const unsigned char* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static std::uint64_t bits_of(__m128i bytes) {
        return static_cast<unsigned>(_mm_movemask_epi8(bytes));
    }
};

} // namespace
} // namespace hanfold
