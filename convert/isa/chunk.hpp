// What every instruction set's walk shares, built for the baseline: the
// chunk, the step from one KS token to the next, and the masks of a chunk's
// UTF-8 byte classes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "isas.hpp"

namespace hanfold {

inline constexpr std::size_t chunk_size = 64;

// The bits of a chunk's mask at its even bytes, and at its odd ones.
inline constexpr std::uint64_t even_bytes_mask = 0x5555555555555555U;
inline constexpr std::uint64_t odd_bytes_mask = ~even_bytes_mask;

// The bits of a chunk's high-bit mask where a code begins, for a chunk that
// begins a token: within each run of high bytes, the first and every second
// byte after it. A run that begins at an odd place is found with one add,
// whose carry runs through it and out of its end; a code that begins at the
// chunk's last byte takes the first byte after the chunk.
constexpr std::uint64_t lead_bytes(std::uint64_t high) {
    const std::uint64_t run_starts = high & ~(high << 1);
    const std::uint64_t from_odd = ((high + (run_starts & odd_bytes_mask)) ^ high) & high;
    return (from_odd & odd_bytes_mask) | (high & ~from_odd & even_bytes_mask);
}

// Where the token after the one at byte `at` of a chunk begins: one byte on,
// or two when bit `at` of its high-bit mask is set. On x86-64 this is a bit
// test and an add with carry, two cycles on the token loop's critical path
// instead of four for a shift, a mask and two adds.
inline std::size_t next_token(std::uint64_t high, std::size_t at) {
#if defined(HANFOLD_ISA_X86_64) && defined(__GNUC__)
    asm("bt %[at], %[high]\n\tadc $1, %[at]" : [at] "+r"(at) : [high] "r"(high) : "cc");
    return at;
#else
    return at + 1 + ((high >> at) & 1U);
#endif
}

// The number of bits set, in plain arithmetic: the baseline x86-64 has no
// popcnt instruction, and the library's answer is a call.
constexpr int count_bits_portable(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555U;
    bits = (bits & 0x3333333333333333U) + ((bits >> 2) & 0x3333333333333333U);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FU;
    return static_cast<int>((bits * 0x0101010101010101U) >> 56);
}

// The bytes from `low` to `high`.
struct ByteRange {
    unsigned low;
    unsigned high;
};

// The byte classes of 64 bytes of UTF-8 that the reader's walks need, as
// masks with bit n for byte n.
struct Utf8Classes {
    std::uint64_t high;         // 0x80 or more
    std::uint64_t continuation; // 80..BF
    std::uint64_t lead3;        // E1..EF: a three-byte lead with no overlong form
};

// The chunk primitives of a kernel's instruction set and what the walks
// build from them (isa/chunk_ops.hpp), for the tests to hold against plain
// loops: kernels/chunk_probes.hpp finds them by kernel.
struct ChunkProbes {
    std::uint64_t (*high_bit_mask)(const unsigned char* p);
    std::uint64_t (*bytes_in_range)(const unsigned char* p, unsigned lowest, unsigned highest);
    bool (*all_pairs_in_range)(const unsigned char* p, ByteRange first, ByteRange second);
    int (*count_bits)(std::uint64_t mask);
    void (*copy_ascii)(char* out, const unsigned char* from, std::size_t count);
    Utf8Classes (*utf8_classes)(const unsigned char* p);
    void (*utf8_scalars)(const unsigned char* p, std::uint16_t (&scalars)[chunk_size]);
};

} // namespace hanfold
