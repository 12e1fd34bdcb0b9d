// The kernel of little-endian AArch64: NEON, which every such CPU has.
#include "kernel_base.hpp"

#if defined(HANFOLD_KERNELS_NEON)
#include <arm_neon.h>

#include "scan/neon.hpp"
#include "walk_chunks.hpp"

namespace hanfold {
namespace {

struct Neon {
    static std::uint64_t high_bit_mask(const unsigned char* p) {
        return scan_neon::high_bit_mask(p);
    }
    // AArch64 counts bits with one vector instruction, no call.
    static int count_bits(std::uint64_t mask) { return __builtin_popcountll(mask); }
    // The first 32 bytes whatever the count: a loop's exit would be
    // mispredicted between runs of 0, 1 and more.
    static void copy_ascii(char* out, const unsigned char* from, std::size_t count) {
        for (std::size_t done = 0; done < 32 || done < count; done += 16)
            vst1q_u8(reinterpret_cast<std::uint8_t*>(out + done), vld1q_u8(from + done));
    }
};

} // namespace

KernelProgress ks_kernel_neon(const unsigned char* in, const unsigned char* end, char* out,
                              TarnelWriter& writer) {
    return walk_chunks<Neon>(in, end, out, writer);
}

} // namespace hanfold
#endif
