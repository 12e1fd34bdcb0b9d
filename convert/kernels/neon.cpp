// The kernel of little-endian AArch64: NEON, which every such CPU has.
#include "kernel_base.hpp"

#if defined(HANFOLD_ISA_NEON)
#include "isa/neon.hpp"
#include "walk_chunks.hpp"
#include "walk_utf8.hpp"

namespace hanfold {
namespace {

struct NeonKernel : Neon {
    static constexpr bool code_range_tests = false;
    static constexpr bool syllable_run_texts = false;
    static constexpr bool hanja_spelling = false;
    static constexpr bool segment_walk = false;
    static constexpr bool syllable_path = false;
    static constexpr bool sparse_scalars = false;
    static constexpr bool utf8_syllable_path = false;
};

bool runs_everywhere() {
    return true;
}

} // namespace

extern const Kernel neon_kernel = {"neon", runs_everywhere, walk_chunks<NeonKernel>,
                                   walk_utf8<NeonKernel>, &chunk_probes<Neon>};

} // namespace hanfold
#endif
