// The baseline kernel of x86-64: SSE2, which every x86-64 CPU has.
#include "kernel_base.hpp"

#if defined(HANFOLD_KERNELS_X86_64)
#include <emmintrin.h>

#include "scan/sse2.hpp"
#include "walk_chunks.hpp"

namespace hanfold {
namespace {

struct Sse2 {
    static std::uint64_t high_bit_mask(const unsigned char* p) {
        return scan_sse2::high_bit_mask(p);
    }
    static int count_bits(std::uint64_t mask) { return count_bits_portable(mask); }
    static bool all_codes_in(const unsigned char* p, unsigned lowest, unsigned highest) {
        const __m128i low = _mm_set1_epi16(static_cast<short>(lowest));
        const __m128i high = _mm_set1_epi16(static_cast<short>(highest));
        int inside = 0xFFFF;
        for (std::size_t n = 0; n < 4; ++n) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * n));
            inside &= _mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_min_epu8(_mm_max_epu8(bytes, low), high), bytes));
        }
        return inside == 0xFFFF;
    }
    // The first 32 bytes whatever the count: a loop's exit would be
    // mispredicted between runs of 0, 1 and more.
    static void copy_ascii(char* out, const unsigned char* from, std::size_t count) {
        for (std::size_t done = 0; done < 32 || done < count; done += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done)));
    }
};

} // namespace

KernelProgress ks_kernel_sse2(const unsigned char* in, const unsigned char* end, char* out,
                              TarnelWriter& writer) {
    return walk_chunks<Sse2>(in, end, out, writer);
}

} // namespace hanfold
#endif
