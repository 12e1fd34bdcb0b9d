// The kernel of little-endian AArch64: NEON, which every such CPU has.
#include "kernel_base.hpp"

#if defined(HANFOLD_ISA_NEON)
#include "isa/neon.hpp"
#include "walk_chunks.hpp"
#include "walk_utf8.hpp"

namespace hanfold {
namespace {

struct NeonKernel : Neon {};

} // namespace

extern const Kernel neon_kernel = {"neon", runs_everywhere, walk_chunks<NeonKernel>,
                                   walk_utf8<NeonKernel>};
extern const ChunkProbes neon_probes = chunk_probes<Neon>;

} // namespace hanfold
#endif
