// The AVX2 kernel: 32-byte masks and copies, and the bit instructions of
// BMI1 and BMI2 for the walk over the mask.
#include "kernel_base.hpp"

#if defined(HANFOLD_KERNELS_X86_64)
#include <immintrin.h>

HANFOLD_TARGET_BEGIN("avx2,bmi,bmi2,popcnt")
#include "avx2_syllables.hpp"
#include "walk_chunks.hpp"

namespace hanfold {
namespace {

struct Avx2 {
    static std::uint64_t high_bit_mask(const unsigned char* p) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
               std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
    }
    static int count_bits(std::uint64_t mask) { return __builtin_popcountll(mask); }
    static bool all_codes_in(const unsigned char* p, unsigned lowest, unsigned highest) {
        const __m256i low = _mm256_set1_epi16(static_cast<short>(lowest));
        const __m256i high = _mm256_set1_epi16(static_cast<short>(highest));
        __m256i inside = _mm256_set1_epi8(-1);
        for (std::size_t n = 0; n < 2; ++n) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * n));
            inside = _mm256_and_si256(
                inside,
                _mm256_cmpeq_epi8(_mm256_min_epu8(_mm256_max_epu8(bytes, low), high), bytes));
        }
        return _mm256_movemask_epi8(inside) == -1;
    }
    static char* put_syllables_after_syllable(const unsigned char* in, char* out) {
        return avx2_put_syllables_after_syllable(in, out);
    }
    // The first 32 bytes whatever the count: a loop's exit would be
    // mispredicted between runs of 0, 1 and more.
    static void copy_ascii(char* out, const unsigned char* from, std::size_t count) {
        for (std::size_t done = 0; done == 0 || done < count; done += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + done)));
    }
};

} // namespace

KernelProgress ks_kernel_avx2(const unsigned char* in, const unsigned char* end, char* out,
                              TarnelWriter& writer) {
    return walk_chunks<Avx2>(in, end, out, writer);
}

} // namespace hanfold
HANFOLD_TARGET_END
#endif
