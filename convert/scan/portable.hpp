// The high-bit mask of 64 bytes in plain C++, eight bytes at a time: the top
// bit of each byte is moved to the bottom, and one multiplication gathers the
// eight bits into the top byte of the product, byte n's bit as bit n. The
// partial products land on distinct bits, so nothing carries between them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "utf8_classes.hpp"

namespace hanfold::scan_portable {

// The multiplier that takes the bit of byte n, at bit 8n of a little-endian
// load or 8(7 - n) of a big-endian one, to bit 56 + n.
inline constexpr std::uint64_t gather_multiplier =
    std::endian::native == std::endian::little ? 0x0102040810204080U : 0x8040201008040201U;

// Bit n set where byte n of the eight in `word`, as loaded, has its top bit.
inline std::uint64_t gather_top_bits(std::uint64_t word) {
    return (((word >> 7) & 0x0101010101010101U) * gather_multiplier) >> 56;
}

// Bit n set where byte n of the eight at p is 0x80 or more.
inline std::uint64_t high_bits_of_8(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return gather_top_bits(word);
}

// Bit n set where byte n of the 64 at p is 0x80 or more.
inline std::uint64_t high_bit_mask(const unsigned char* p) {
    std::uint64_t mask = 0;
    for (std::size_t n = 0; n < 8; ++n)
        mask |= high_bits_of_8(p + 8 * n) << (8 * n);
    return mask;
}

// Bit n of each mask set where byte n of the 64 at p is 0x80 or more, a
// continuation byte (80..BF), or the lead of a three-byte sequence other than
// E0 (E1..EF). Each class is first marked in the top bit of its bytes.
inline Utf8Classes utf8_classes(const unsigned char* p) {
    constexpr std::uint64_t low_nibbles = 0x0F0F0F0F0F0F0F0FU;
    Utf8Classes classes{};
    for (std::size_t n = 0; n < 8; ++n) {
        std::uint64_t word;
        std::memcpy(&word, p + 8 * n, sizeof word);
        // Within each byte, bit 7 after a shift by k is the byte's bit 7 - k;
        // the bits that cross into the next byte land below its bit 7.
        const std::uint64_t continuation = word & ~(word << 1);
        const std::uint64_t nonzero_low = ((word & low_nibbles) + low_nibbles) << 3;
        const std::uint64_t lead3 = word & (word << 1) & (word << 2) & ~(word << 3) & nonzero_low;
        classes.high |= gather_top_bits(word) << (8 * n);
        classes.continuation |= gather_top_bits(continuation) << (8 * n);
        classes.lead3 |= gather_top_bits(lead3) << (8 * n);
    }
    return classes;
}

// For each of the 64 bytes at p, the scalar of a three-byte sequence that
// would begin there, or the byte itself when it is ASCII: the bytes at p + 64
// and p + 65 are read too.
inline void utf8_scalars(const unsigned char* p, std::uint16_t (&scalars)[64]) {
    for (std::size_t n = 0; n < 64; ++n) {
        const unsigned b0 = p[n];
        const unsigned decoded = (b0 & 0x0FU) << 12 | (p[n + 1] & 0x3FU) << 6 | (p[n + 2] & 0x3FU);
        scalars[n] = static_cast<std::uint16_t>(b0 < 0x80 ? b0 : decoded);
    }
}

} // namespace hanfold::scan_portable
