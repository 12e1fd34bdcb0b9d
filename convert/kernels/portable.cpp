// The plain C++ kernel, which runs everywhere: all that a HANFOLD_PORTABLE
// build has.
#include "isa/portable.hpp"

#include "kernel_base.hpp"
#include "walk_chunks.hpp"
#include "walk_utf8.hpp"

namespace hanfold {
namespace {

struct PortableKernel : Portable {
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

extern const Kernel portable_kernel = {"portable", runs_everywhere, walk_chunks<PortableKernel>,
                                       walk_utf8<PortableKernel>, &chunk_probes<Portable>};

} // namespace hanfold
