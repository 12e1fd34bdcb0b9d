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
    static void copy_ascii(char* out, const unsigned char* from, std::size_t count) {
        for (std::size_t done = 0; done < count; done += 16)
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
