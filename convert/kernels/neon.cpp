// SPDX-License-Identifier: MIT
// The kernel of little-endian AArch64: NEON, which every such CPU has.
#include "kernel_base.hpp"

#if defined(HANFOLD_ISA_NEON)
#include "isa/neon.hpp"
#include "kernel_entry.hpp"
#include "walk_chunks.hpp"

namespace hanfold {

extern const Kernel neon_kernel = kernel_entry<Neon>("neon", runs_everywhere, &neon_unfold_paths);
extern const ChunkProbes neon_probes = chunk_probes<Neon>;

} // namespace hanfold
#endif
