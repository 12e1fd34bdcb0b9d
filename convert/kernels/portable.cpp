// SPDX-License-Identifier: MIT
// The plain C++ kernel, which runs everywhere: all that a HANFOLD_PORTABLE
// build has.
#include "isa/portable.hpp"

#include "kernel_base.hpp"
#include "kernel_entry.hpp"
#include "walk_chunks.hpp"

namespace hanfold {

extern const Kernel portable_kernel =
    kernel_entry<Portable>("portable", runs_everywhere, &portable_unfold_paths);
extern const ChunkProbes portable_probes = chunk_probes<Portable>;

} // namespace hanfold
