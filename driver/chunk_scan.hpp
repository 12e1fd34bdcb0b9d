// The converter reads its input in chunks of 64 bytes, each first turned into
// a mask with bit n set where byte n has its high bit set, bit n standing for
// byte n in every mask here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(HANFOLD_PORTABLE)
#include <emmintrin.h>
#endif

namespace hanfold {

inline constexpr int chunk_size = 64;

// Bit n set where byte n of the 64 at p is 0x80 or more.
inline std::uint64_t high_bit_mask(const unsigned char* p) {
    std::uint64_t mask = 0;
#if defined(__SSE2__) && !defined(HANFOLD_PORTABLE)
    for (std::size_t n = 0; n < 4; ++n) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * n));
        mask |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(bytes))} << (16 * n);
    }
#else
    for (int n = 0; n < chunk_size; ++n)
        mask |= (std::uint64_t{p[n]} >> 7U) << n;
#endif
    return mask;
}

// The bytes that begin a token, when byte 0 does. A token is an ASCII byte,
// or a byte of 0x80 or more with the byte after it, whatever that is. A run of
// high bytes always begins a token (the byte before it is ASCII: a token, or
// the second half of one) and pairs up from its start, so the second halves
// are its odd bytes counted from its start and, when its length is odd, the
// byte just after it. Adding a run's first bit to the mask carries through
// the run to the byte after it, which finds the ends of all runs that start
// on even bytes at once, and again for those on odd bytes.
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

// Whether the chunk's last token is a two-byte code.
constexpr bool last_token_is_code(std::uint64_t high) {
    const int last = 63 - std::countl_zero(token_starts(high));
    return ((high >> last) & 1U) != 0;
}

} // namespace hanfold
