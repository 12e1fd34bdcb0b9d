// The chunk primitives with AArch64 NEON. NEON has no movemask: each byte of
// a compare's result, 0xFF or 0, is kept in the bit of its place (1, 2, 4 ...
// 128 within each eight bytes), and three rounds of pairwise adds fold the 64
// bytes into the eight bytes of the mask.
#pragma once

#include <arm_neon.h>
#include <cstddef>
#include <cstdint>

#include "chunk.hpp"

namespace hanfold {
namespace {

struct Neon {
    static constexpr std::size_t copy_width = 16;
    static constexpr std::size_t least_copy = 32;
    static void copy_piece(char* out, const unsigned char* from) {
        vst1q_u8(reinterpret_cast<std::uint8_t*>(out), vld1q_u8(from));
    }

    static std::uint64_t high_bit_mask(const unsigned char* p) {
        const auto sign = [p](std::size_t n) {
            return vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(vld1q_u8(p + 16 * n)), 7));
        };
        return fold_bits(sign(0), sign(1), sign(2), sign(3));
    }

    static std::uint64_t bytes_in_range(const unsigned char* p, unsigned lowest, unsigned highest) {
        const uint8x16_t low = vdupq_n_u8(static_cast<std::uint8_t>(lowest));
        const uint8x16_t high = vdupq_n_u8(static_cast<std::uint8_t>(highest));
        const auto inside = [&](std::size_t n) {
            const uint8x16_t bytes = vld1q_u8(p + 16 * n);
            return vandq_u8(vcgeq_u8(bytes, low), vcleq_u8(bytes, high));
        };
        return fold_bits(inside(0), inside(1), inside(2), inside(3));
    }

    static bool all_pairs_in_range(const unsigned char* p, ByteRange first, ByteRange second) {
        const uint8x16_t low = vreinterpretq_u8_u16(
            vdupq_n_u16(static_cast<std::uint16_t>(first.low | second.low << 8)));
        const uint8x16_t high = vreinterpretq_u8_u16(
            vdupq_n_u16(static_cast<std::uint16_t>(first.high | second.high << 8)));
        uint8x16_t inside = vdupq_n_u8(0xFF);
        for (std::size_t n = 0; n < 4; ++n) {
            const uint8x16_t bytes = vld1q_u8(p + 16 * n);
            inside = vandq_u8(inside, vandq_u8(vcgeq_u8(bytes, low), vcleq_u8(bytes, high)));
        }
        return vminvq_u8(inside) == 0xFF;
    }

    static constexpr bool bit_extract = false;

    // AArch64 counts bits with one vector instruction, no call.
    static int count_bits(std::uint64_t mask) { return __builtin_popcountll(mask); }

    // A lane of 16 bytes; its marks are bytes of 0xFF or 0.
    using Lane = uint8x16_t;
    using Marks = uint8x16_t;
    static constexpr std::size_t lane_size = 16;
    static Lane load_lane(const unsigned char* p) { return vld1q_u8(p); }
    static Marks high_marks(Lane lane) {
        return vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(lane), 7));
    }
    static Marks equal_marks(Lane lane, unsigned char byte) {
        return vceqq_u8(lane, vdupq_n_u8(byte));
    }
    static Marks range_marks(Lane lane, unsigned lowest, unsigned highest) {
        return vandq_u8(vcgeq_u8(lane, vdupq_n_u8(static_cast<std::uint8_t>(lowest))),
                        vcleq_u8(lane, vdupq_n_u8(static_cast<std::uint8_t>(highest))));
    }
    static std::uint64_t marks_bits(Marks marks) {
        const uint8x16_t placed = vandq_u8(marks, vld1q_u8(places));
        const uint8x16_t halves = vpaddq_u8(placed, placed);
        const uint8x16_t quarters = vpaddq_u8(halves, halves);
        return vgetq_lane_u16(vreinterpretq_u16_u8(vpaddq_u8(quarters, quarters)), 0);
    }

private:
    // The bit of each byte's place within its eight.
    static constexpr std::uint8_t places[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                1, 2, 4, 8, 16, 32, 64, 128};

    // Bit n set where byte n of the four vectors, each byte 0xFF or 0, is 0xFF.
    static std::uint64_t fold_bits(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
        const uint8x16_t place = vld1q_u8(places);
        const uint8x16_t low = vpaddq_u8(vandq_u8(a, place), vandq_u8(b, place));
        const uint8x16_t high = vpaddq_u8(vandq_u8(c, place), vandq_u8(d, place));
        const uint8x16_t quarters = vpaddq_u8(low, high);
        return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quarters, quarters)), 0);
    }
};

} // namespace
} // namespace hanfold
