// SPDX-License-Identifier: MIT
// hanunfold's paths of the baseline vector kernels, which take them from
// unfold_walk.hpp as they are, in a file of their own (avx2_unfold.cpp has
// AVX2's, portable_unfold.cpp the portable kernel's): beside a kernel's walks
// they change how the compiler builds those, and hanfold's walks ran slower
// for it.
#include "kernel_base.hpp"
#include "unfold_tables.hpp"
#if defined(HANFOLD_ISA_X86_64)
#include "isa/sse2.hpp"
#elif defined(HANFOLD_ISA_NEON)
#include "isa/neon.hpp"
#endif
#include "unfold_walk.hpp"

namespace hanfold {

#if defined(HANFOLD_ISA_X86_64)
extern const UnfoldPaths sse2_unfold_paths = unfold_paths_of<Sse2>;
#elif defined(HANFOLD_ISA_NEON)
extern const UnfoldPaths neon_unfold_paths = unfold_paths_of<Neon>;
#endif

} // namespace hanfold
