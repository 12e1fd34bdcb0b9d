// The AVX-512 kernel: the mask of a chunk in one compare, and any ASCII run
// of a chunk in one 64-byte copy.
#include "kernel_base.hpp"

#if defined(HANFOLD_KERNELS_X86_64)
#include <immintrin.h>

HANFOLD_TARGET_BEGIN("avx512f,avx512bw,avx2,bmi,bmi2,popcnt")
#include "walk_chunks.hpp"

namespace hanfold {
namespace {

struct Avx512 {
    static std::uint64_t high_bit_mask(const unsigned char* p) {
        return _mm512_movepi8_mask(_mm512_loadu_si512(p));
    }
    static int count_bits(std::uint64_t mask) { return __builtin_popcountll(mask); }
    static void copy_ascii(char* out, const unsigned char* from, std::size_t /*count*/) {
        _mm512_storeu_si512(out, _mm512_loadu_si512(from));
    }
};

} // namespace

KernelProgress ks_kernel_avx512(const unsigned char* in, const unsigned char* end, char* out,
                                TarnelWriter& writer) {
    return walk_chunks<Avx512>(in, end, out, writer);
}

} // namespace hanfold
HANFOLD_TARGET_END
#endif
