// The high-bit mask of 64 bytes with AArch64 NEON. NEON has no movemask:
// each byte's sign is spread over the byte, kept in the bit of its place
// (1, 2, 4 ... 128 within each eight bytes), and three rounds of pairwise
// adds fold the 64 bytes into the eight bytes of the mask.
#pragma once

#include <arm_neon.h>
#include <cstdint>

#include "portable.hpp"
#include "utf8_classes.hpp"

namespace hanfold::scan_neon {

// Bit n set where byte n of the four vectors, each byte 0xFF or 0, is 0xFF.
inline std::uint64_t fold_bits(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
    static constexpr std::uint8_t places[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t place = vld1q_u8(places);
    const uint8x16_t low = vpaddq_u8(vandq_u8(a, place), vandq_u8(b, place));
    const uint8x16_t high = vpaddq_u8(vandq_u8(c, place), vandq_u8(d, place));
    const uint8x16_t quarters = vpaddq_u8(low, high);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quarters, quarters)), 0);
}

// Each byte's sign spread over the byte.
inline uint8x16_t sign_bytes(const unsigned char* p) {
    return vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(vld1q_u8(p)), 7));
}

// Bit n set where byte n of the 64 at p is 0x80 or more.
inline std::uint64_t high_bit_mask(const unsigned char* p) {
    return fold_bits(sign_bytes(p), sign_bytes(p + 16), sign_bytes(p + 32), sign_bytes(p + 48));
}

// Bit n of each mask set where byte n of the 64 at p is 0x80 or more, a
// continuation byte (80..BF), or the lead of a three-byte sequence other than
// E0 (E1..EF).
inline Utf8Classes utf8_classes(const unsigned char* p) {
    uint8x16_t bytes[4];
    for (int n = 0; n < 4; ++n)
        bytes[n] = vld1q_u8(p + 16 * n);
    const auto in_range = [&](int n, std::uint8_t lowest, std::uint8_t highest) {
        return vandq_u8(vcgeq_u8(bytes[n], vdupq_n_u8(lowest)),
                        vcleq_u8(bytes[n], vdupq_n_u8(highest)));
    };
    const auto classes_of = [&](std::uint8_t lowest, std::uint8_t highest) {
        return fold_bits(in_range(0, lowest, highest), in_range(1, lowest, highest),
                         in_range(2, lowest, highest), in_range(3, lowest, highest));
    };
    return {high_bit_mask(p), classes_of(0x80, 0xBF), classes_of(0xE1, 0xEF)};
}

using scan_portable::utf8_scalars;

} // namespace hanfold::scan_neon
