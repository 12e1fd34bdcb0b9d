// The high-bit mask of 64 bytes in plain C++, eight bytes at a time: the top
// bit of each byte is moved to the bottom, and one multiplication gathers the
// eight bits into the top byte of the product, byte n's bit as bit n. The
// partial products land on distinct bits, so nothing carries between them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace hanfold::scan_portable {

// The multiplier that takes the bit of byte n, at bit 8n of a little-endian
// load or 8(7 - n) of a big-endian one, to bit 56 + n.
inline constexpr std::uint64_t gather_multiplier =
    std::endian::native == std::endian::little ? 0x0102040810204080U : 0x8040201008040201U;

// Bit n set where byte n of the eight at p is 0x80 or more.
inline std::uint64_t high_bits_of_8(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (((word >> 7) & 0x0101010101010101U) * gather_multiplier) >> 56;
}

// Bit n set where byte n of the 64 at p is 0x80 or more.
inline std::uint64_t high_bit_mask(const unsigned char* p) {
    std::uint64_t mask = 0;
    for (std::size_t n = 0; n < 8; ++n)
        mask |= high_bits_of_8(p + 8 * n) << (8 * n);
    return mask;
}

} // namespace hanfold::scan_portable
