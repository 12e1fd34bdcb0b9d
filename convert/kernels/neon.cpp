// The kernel of little-endian AArch64: NEON, which every such CPU has.
#include "kernel_base.hpp"

#if defined(HANFOLD_ISA_NEON)
#include "isa/neon.hpp"
#include "walk_chunks.hpp"
#include "walk_utf8.hpp"

namespace hanfold {

extern const UnfoldPaths neon_unfold_paths;

namespace {

struct NeonKernel : Neon, BaselinePaths {};

} // namespace

extern const Kernel neon_kernel = {"neon",
                                   runs_everywhere,
                                   walk_chunks<NeonKernel>,
                                   walk_utf8<NeonKernel>,
                                   &chunk_probes<Neon>,
                                   &neon_unfold_paths};

} // namespace hanfold
#endif
