// SPDX-License-Identifier: MIT
// The chunk primitives in plain C++, eight bytes at a time: a byte's class is
// marked in its top bit, and one multiplication gathers the eight top bits
// into the top byte of the product, byte n's bit as bit n. The partial
// products land on distinct bits, so nothing carries between them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chunk.hpp"

namespace hanfold {
namespace {

struct Portable {
    // A run copy is made of stores of copy_width bytes, least_copy bytes of
    // them whatever the count.
    static constexpr std::size_t copy_width = 8;
    static constexpr std::size_t least_copy = 16;
    static void copy_piece(char* out, const unsigned char* from) { std::memcpy(out, from, 8); }

    static std::uint64_t high_bit_mask(const unsigned char* p) {
        std::uint64_t mask = 0;
        for (std::size_t n = 0; n < 8; ++n)
            mask |= gather_top_bits(load(p + 8 * n)) << (8 * n);
        return mask;
    }

    // Bit n set where byte n of the 64 at p is from lowest to highest.
    static std::uint64_t bytes_in_range(const unsigned char* p, unsigned lowest, unsigned highest) {
        std::uint64_t mask = 0;
        for (std::size_t n = 0; n < 8; ++n)
            mask |= gather_top_bits(top_bits_in_range(load(p + 8 * n), lowest, highest)) << (8 * n);
        return mask;
    }

    // Whether each pair of the 64 bytes at p has its first byte in `first`
    // and its second in `second`.
    static bool all_pairs_in_range(const unsigned char* p, ByteRange first, ByteRange second) {
        bool inside = true;
        for (std::size_t n = 0; n < chunk_size; n += 2)
            inside &= p[n] >= first.low && p[n] <= first.high && p[n + 1] >= second.low &&
                      p[n + 1] <= second.high;
        return inside;
    }

    static constexpr bool bit_extract = false;

    static int count_bits(std::uint64_t mask) { return count_bits_portable(mask); }

    // A lane of eight bytes; its marks are the top bits of their bytes.
    using Lane = std::uint64_t;
    using Marks = std::uint64_t;
    static constexpr std::size_t lane_size = 8;
    // A lane's bytes' lowest and highest bits, for arithmetic on all its
    // bytes at once.
    static constexpr std::uint64_t low_bits = 0x0101010101010101U;
    static constexpr std::uint64_t top_bits = 0x8080808080808080U;
    static Lane load_lane(const unsigned char* p) { return load(p); }
    static Marks high_marks(Lane lane) { return lane & top_bits; }
    // Exact, with no carry from one byte into the next.
    static Marks equal_marks(Lane lane, unsigned char byte) {
        const std::uint64_t x = lane ^ (low_bits * byte);
        return ~(((x & ~top_bits) + ~top_bits) | x) & top_bits;
    }
    static Marks range_marks(Lane lane, unsigned lowest, unsigned highest) {
        return top_bits_in_range(lane, lowest, highest);
    }
    static std::uint64_t marks_bits(Marks marks) { return gather_top_bits(marks); }

private:
    static std::uint64_t load(const unsigned char* p) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }

    // The multiplier that takes the bit of byte n, at bit 8n of a
    // little-endian load or 8(7 - n) of a big-endian one, to bit 56 + n.
    static constexpr std::uint64_t gather_multiplier =
        std::endian::native == std::endian::little ? 0x0102040810204080U : 0x8040201008040201U;

    // Bit n set where byte n of the eight in `word`, as loaded, has its top bit.
    static std::uint64_t gather_top_bits(std::uint64_t word) {
        return (((word >> 7) & low_bits) * gather_multiplier) >> 56;
    }

    // The top bit of each byte of `word` set where the byte is from lowest
    // to highest. Its distance from lowest, byte by byte with no borrow
    // between bytes, is below the width of the range where its top bit is
    // clear and adding what the width lacks of 128 to its low seven bits
    // leaves their top bit clear too (for a width up to 128; a wider range
    // takes every distance below 128 as well).
    static std::uint64_t top_bits_in_range(std::uint64_t word, unsigned lowest, unsigned highest) {
        const std::uint64_t from = lowest * low_bits;
        const std::uint64_t distance =
            ((word | top_bits) - (from & ~top_bits)) ^ ((word ^ ~from) & top_bits);
        const unsigned span = highest - lowest; // the largest distance inside
        const std::uint64_t low_seven = distance & ~top_bits;
        if (span < 128)
            return ~(distance | (low_seven + (127 - span) * low_bits)) & top_bits;
        return (~distance | ~(low_seven + (255 - span) * low_bits)) & top_bits;
    }
};

} // namespace
} // namespace hanfold
