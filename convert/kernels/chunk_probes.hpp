// The chunk primitives of each kernel, for the tests: held apart from the
// kernels' table, which the programs read.
#pragma once

#include "isa/chunk.hpp"
#include "kernel.hpp"

namespace hanfold {

// The primitives of `kernel`, one of built_kernels().
const ChunkProbes& chunk_probes_of(const Kernel& kernel);

} // namespace hanfold
