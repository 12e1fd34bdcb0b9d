// The plain C++ kernel, in every build and for every CPU: the mask eight
// bytes at a time, runs copied in words of eight.
#include "scan/portable.hpp"

#include <cstring>

#include "kernel_base.hpp"
#include "walk_chunks.hpp"

namespace hanfold {
namespace {

struct Portable {
    static std::uint64_t high_bit_mask(const unsigned char* p) {
        return scan_portable::high_bit_mask(p);
    }
    static int count_bits(std::uint64_t mask) { return count_bits_portable(mask); }
    // The first 16 bytes whatever the count: a loop's exit would be
    // mispredicted between runs of 0, 1 and more.
    static void copy_ascii(char* out, const unsigned char* from, std::size_t count) {
        for (std::size_t done = 0; done < 16 || done < count; done += 8)
            std::memcpy(out + done, from + done, 8);
    }
};

} // namespace

KernelProgress ks_kernel_portable(const unsigned char* in, const unsigned char* end, char* out,
                                  TarnelWriter& writer) {
    return walk_chunks<Portable>(in, end, out, writer);
}

} // namespace hanfold
