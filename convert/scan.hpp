// The scanner of this build: the high-bit mask of a 64-byte chunk, from the
// header of the CPU's vector unit or in plain C++, and the step from one token
// to the next. HANFOLD_PORTABLE, defined for every file of a build alike,
// chooses plain C++ and no inline assembly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/portable.hpp"

#if !defined(HANFOLD_PORTABLE) && defined(__SSE2__)
#include "scan/sse2.hpp"
#define HANFOLD_SCANNER_SSE2 1
#elif !defined(HANFOLD_PORTABLE) && defined(__aarch64__) && defined(__ARM_NEON) &&                 \
    defined(__AARCH64EL__)
#include "scan/neon.hpp"
#define HANFOLD_SCANNER_NEON 1
#endif

namespace hanfold {

inline constexpr std::size_t chunk_size = 64;

// The bits of a chunk's high-bit mask where a code begins, for a chunk that
// begins a token: within each run of high bytes, the first and every second
// byte after it. A run that begins at an odd place is found with one add,
// whose carry runs through it and out of its end; a code that begins at the
// chunk's last byte takes the first byte after the chunk.
constexpr std::uint64_t lead_bytes(std::uint64_t high) {
    constexpr std::uint64_t even_places = 0x5555555555555555U;
    const std::uint64_t run_starts = high & ~(high << 1);
    const std::uint64_t from_odd = ((high + (run_starts & ~even_places)) ^ high) & high;
    return (from_odd & ~even_places) | (high & ~from_odd & even_places);
}

#if defined(HANFOLD_SCANNER_SSE2)
namespace scan = scan_sse2;
#elif defined(HANFOLD_SCANNER_NEON)
namespace scan = scan_neon;
#else
namespace scan = scan_portable;
#endif

// The number of bits set, in plain arithmetic: the baseline x86-64 has no
// popcnt instruction, and the library's answer is a call.
constexpr int count_bits_portable(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555U;
    bits = (bits & 0x3333333333333333U) + ((bits >> 2) & 0x3333333333333333U);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FU;
    return static_cast<int>((bits * 0x0101010101010101U) >> 56);
}

// Where the token after the one at byte `at` of a chunk begins: one byte on,
// or two when bit `at` of its high-bit mask is set. On x86-64 this is a bit
// test and an add with carry, two cycles on the token loop's critical path
// instead of four for a shift, a mask and two adds.
inline std::size_t next_token(std::uint64_t high, std::size_t at) {
#if !defined(HANFOLD_PORTABLE) && defined(__x86_64__) && defined(__GNUC__)
    asm("bt %[at], %[high]\n\tadc $1, %[at]" : [at] "+r"(at) : [high] "r"(high) : "cc");
    return at;
#else
    return at + 1 + ((high >> at) & 1U);
#endif
}

} // namespace hanfold
