// The high-bit mask of 64 bytes with AArch64 NEON. NEON has no movemask:
// each byte's sign is spread over the byte, kept in the bit of its place
// (1, 2, 4 ... 128 within each eight bytes), and three rounds of pairwise
// adds fold the 64 bytes into the eight bytes of the mask.
#pragma once

#include <arm_neon.h>
#include <cstdint>

namespace hanfold::scan_neon {

inline uint8x16_t place_bits(const unsigned char* p) {
    static constexpr std::uint8_t places[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                1, 2, 4, 8, 16, 32, 64, 128};
    const int8x16_t signs = vshrq_n_s8(vreinterpretq_s8_u8(vld1q_u8(p)), 7);
    return vandq_u8(vreinterpretq_u8_s8(signs), vld1q_u8(places));
}

// Bit n set where byte n of the 64 at p is 0x80 or more.
inline std::uint64_t high_bit_mask(const unsigned char* p) {
    const uint8x16_t low = vpaddq_u8(place_bits(p), place_bits(p + 16));
    const uint8x16_t high = vpaddq_u8(place_bits(p + 32), place_bits(p + 48));
    const uint8x16_t quarters = vpaddq_u8(low, high);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quarters, quarters)), 0);
}

} // namespace hanfold::scan_neon
