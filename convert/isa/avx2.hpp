// The chunk primitives with AVX2: two 32-byte loads and movemasks a chunk,
// and popcnt. Included within an instruction-set region that has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <immintrin.h>

#include "chunk.hpp"

namespace hanfold {
namespace {

// Answers questions about a 64-byte chunk as masks with bit n for byte n, joining two 32-byte
// halves with the first in the low bits. The lane functions do the same in steps for one half:
// load, mark, then pack the marks into bits. Nothing here keeps state. Loads may be unaligned but
// are full width, so all the bytes of the chunk or lane must be readable.
struct Avx2 {
    static constexpr std::size_t copy_width = 32;
    static constexpr std::size_t least_copy = 64;
    static void copy_piece(char* out, const unsigned char* from) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), load(from));
    }

    static std::uint64_t high_bit_mask(const unsigned char* p) {
        return bits_of(load(p)) | bits_of(load(p + 32)) << 32;
    }

    // As with SSE2: signed, the distance from lowest moved by 128 against
    // the width moved likewise.
    static std::uint64_t bytes_in_range(const unsigned char* p, unsigned lowest, unsigned highest) {
        const __m256i shift = _mm256_set1_epi8(static_cast<char>(128 - lowest));
        // For A1 to FE the shift is -33 and the width -34: A1 becomes -128 and FE -35, both below
        // the width, while FF becomes -34 and A0 becomes 127, both outside. A range of all 256
        // values would wrap the width to -128 and match nothing.
        const __m256i width = _mm256_set1_epi8(static_cast<char>(highest - lowest - 127));
        const auto half = [&](const unsigned char* q) {
            return bits_of(_mm256_cmpgt_epi8(width, _mm256_add_epi8(load(q), shift)));
        };
        return half(p) | half(p + 32) << 32;
    }

    static bool all_pairs_in_range(const unsigned char* p, ByteRange first, ByteRange second) {
        // Little-endian order puts the low half of each 16-bit element at the even byte, so
        // `first` bounds even bytes and `second` odd ones.
        const __m256i low = _mm256_set1_epi16(static_cast<short>(first.low | second.low << 8));
        const __m256i high = _mm256_set1_epi16(static_cast<short>(first.high | second.high << 8));
        __m256i inside = _mm256_set1_epi8(-1);
        for (std::size_t n = 0; n < 2; ++n) {
            const __m256i bytes = load(p + 32 * n);
            // Clamping leaves a byte unchanged only if it was within its bounds.
            inside = _mm256_and_si256(
                inside,
                _mm256_cmpeq_epi8(_mm256_min_epu8(_mm256_max_epu8(bytes, low), high), bytes));
        }
        return _mm256_movemask_epi8(inside) == -1;
    }

    // BMI2's parallel bit extract.
    static constexpr bool bit_extract = true;
    static std::uint32_t extract_bits(std::uint32_t word, std::uint32_t mask) {
        return _pext_u32(word, mask);
    }

    static int count_bits(std::uint64_t mask) { return __builtin_popcountll(mask); }

    // A lane of 32 bytes; its marks are the top bits of their bytes.
    using Lane = __m256i;
    using Marks = __m256i;
    static constexpr std::size_t lane_size = 32;
    static Lane load_lane(const unsigned char* p) { return load(p); }
    // Only the top bit of each byte counts as a mark; the lower bits here are leftover data.
    static Marks high_marks(Lane lane) { return lane; }
    static Marks equal_marks(Lane lane, unsigned char byte) {
        return _mm256_cmpeq_epi8(lane, _mm256_set1_epi8(static_cast<char>(byte)));
    }
    static Marks range_marks(Lane lane, unsigned lowest, unsigned highest) {
        return _mm256_cmpgt_epi8(
            _mm256_set1_epi8(static_cast<char>(highest - lowest - 127)),
            _mm256_add_epi8(lane, _mm256_set1_epi8(static_cast<char>(128 - lowest))));
    }
    static std::uint64_t marks_bits(Marks marks) { return bits_of(marks); }

private:
    static __m256i load(const unsigned char* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static std::uint64_t bits_of(__m256i bytes) {
        // Going through 32 unsigned bits stops a mark at byte 31 from sign-extending over the
        // other half's bits.
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
    }
};

} // namespace
} // namespace hanfold
