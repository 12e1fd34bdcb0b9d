// The converter reads its input in chunks of 64 bytes, each first turned into
// a mask with bit n set where byte n has its high bit set.
#pragma once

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

} // namespace hanfold
