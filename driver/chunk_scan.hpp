// Bit masks over a chunk of 64 input bytes, bit n standing for byte n: which
// bytes have the high bit set, and at which bytes a token begins. A token is
// an ASCII byte, or a byte of 0x80 or more with the byte after it, whatever
// that is.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hanfold {

inline constexpr int chunk_size = 64;

// Bit n set where byte n of the 64 at p is 0x80 or more.
inline std::uint64_t high_bit_mask(const unsigned char* p) {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    for (int n = 0; n < 4; ++n) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * n));
        mask |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(bytes))} << (16 * n);
    }
#else
    for (int n = 0; n < chunk_size; ++n)
        mask |= std::uint64_t{p[n] >> 7U} << n;
#endif
    return mask;
}

// The bytes that begin a token, when byte 0 does. A run of high bytes always
// begins a token (the byte before it is ASCII, a token or a second half), and
// pairs up from its start: the second halves are its odd bytes counted from
// its start and, if the run has odd length, the byte just after it. Adding a
// run's first bit to the mask carries through the run to the byte after it,
// which finds every run's end at once for runs that start on even bytes, and
// again for those on odd bytes.
constexpr std::uint64_t token_starts(std::uint64_t high) {
    constexpr std::uint64_t even = 0x5555555555555555U;
    constexpr std::uint64_t odd = ~even;
    const std::uint64_t run_starts = high & ~(high << 1);
    const std::uint64_t even_carries = (run_starts & even) + high;
    const std::uint64_t odd_carries = (run_starts & odd) + high;
    const std::uint64_t in_even_runs = high & ~even_carries;
    const std::uint64_t in_odd_runs = high & ~odd_carries;
    const std::uint64_t after_even_runs = even_carries & ~high;
    const std::uint64_t after_odd_runs = odd_carries & ~high;
    const std::uint64_t second_halves = (in_even_runs & odd) | (in_odd_runs & even) |
                                        (after_even_runs & odd) | (after_odd_runs & even);
    return ~second_halves;
}

} // namespace hanfold
