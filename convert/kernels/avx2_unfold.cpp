// SPDX-License-Identifier: MIT
// hanunfold's paths of the AVX2 kernel, in a file of their own, as
// unfold_entries.cpp has the baseline kernels'.
#include "kernel_base.hpp"

#if defined(HANFOLD_ISA_X86_64)
#include "unfold_tables.hpp"

HANFOLD_TARGET_BEGIN("avx2,bmi,bmi2,popcnt")
#include "isa/avx2.hpp"
#include "unfold_walk.hpp"

namespace hanfold {

extern const UnfoldPaths avx2_unfold_paths = unfold_paths_of<Avx2>;

} // namespace hanfold
HANFOLD_TARGET_END
#endif
