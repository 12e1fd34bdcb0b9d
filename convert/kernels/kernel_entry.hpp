// SPDX-License-Identifier: MIT
// The table entry of a kernel: the walks of both readers built over its
// instruction set and hooks. Included, like the walks, within the kernel's
// instruction-set region.
#pragma once

#include <string_view>

#include "isa/chunk_ops.hpp"
#include "kernel.hpp"
#include "walk_chunks.hpp"
#include "walk_utf8.hpp"

namespace hanfold {

// hanunfold's paths of the kernels whose files give them no header of their
// own (unfold_entries.cpp, avx2_unfold.cpp).
extern const UnfoldPaths portable_unfold_paths;
extern const UnfoldPaths sse2_unfold_paths;
extern const UnfoldPaths avx2_unfold_paths;
extern const UnfoldPaths neon_unfold_paths;

namespace {

// The entry of kernel `Isa`, its KS walk its own where it has one. A kernel
// with no hooks is its instruction set's struct itself.
// hanunfold's paths are built apart (unfold_entries.cpp and the like), so that
// their code does not share a file with the walks.
template <InstructionSet Isa>
constexpr Kernel kernel_entry(std::string_view name, bool (*runs_here)(), const UnfoldPaths* unfold,
                              KsKernel ks = walk_chunks<Isa>) {
    return {name, runs_here, ks, walk_utf8<Isa>, unfold};
}

} // namespace
} // namespace hanfold
