// The high-bit mask of 64 bytes with SSE2: four loads and four movemasks.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace hanfold::scan_sse2 {

// Bit n set where byte n of the 64 at p is 0x80 or more.
inline std::uint64_t high_bit_mask(const unsigned char* p) {
    std::uint64_t mask = 0;
    for (std::size_t n = 0; n < 4; ++n) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * n));
        mask |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(bytes))} << (16 * n);
    }
    return mask;
}

} // namespace hanfold::scan_sse2
