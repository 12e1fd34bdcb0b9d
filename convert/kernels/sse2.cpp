// The baseline kernel of x86-64: SSE2, which every x86-64 CPU has.
#include "kernel_base.hpp"

#if defined(HANFOLD_ISA_X86_64)
#include "isa/sse2.hpp"
#include "walk_chunks.hpp"
#include "walk_utf8.hpp"

namespace hanfold {

extern const UnfoldPaths sse2_unfold_paths;

namespace {

struct Sse2Kernel : Sse2, BaselinePaths {
    static constexpr bool code_range_tests = true;
};

} // namespace

extern const Kernel sse2_kernel = {"sse2",
                                   runs_everywhere,
                                   walk_chunks<Sse2Kernel>,
                                   walk_utf8<Sse2Kernel>,
                                   &chunk_probes<Sse2>,
                                   &sse2_unfold_paths};

} // namespace hanfold
#endif
