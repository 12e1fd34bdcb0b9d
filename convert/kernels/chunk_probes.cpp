/*
 * Maps a kernel to its chunk primitives by position: the kernel's index in built_kernels() picks
 * the entry of a parallel table, so both lists need the same order and the same preprocessor
 * conditions.
 */
#include "chunk_probes.hpp"

#include <cstddef>

#include "isa/isas.hpp"

namespace hanfold {

// Each kernel's primitives are defined in its own file, in the order of
// built_kernels().
extern const ChunkProbes portable_probes;
#if defined(HANFOLD_ISA_X86_64)
extern const ChunkProbes sse2_probes;
extern const ChunkProbes avx2_probes;
extern const ChunkProbes avx512_probes;
#elif defined(HANFOLD_ISA_NEON)
extern const ChunkProbes neon_probes;
#endif

const ChunkProbes& chunk_probes_of(const Kernel& kernel) {
    static const ChunkProbes* const probes[] = {
        &portable_probes,
#if defined(HANFOLD_ISA_X86_64)
        &sse2_probes,
        &avx2_probes,
        &avx512_probes,
#elif defined(HANFOLD_ISA_NEON)
        &neon_probes,
#endif
    };
    const auto kernels = built_kernels();
    static_assert(std::size(probes) > 0);
    std::size_t n = 0;
    // Compares addresses, not names, and stops at the last entry without comparing it: on x86-64,
    // avx2_kernel matches at n = 2, while avx512_kernel is reached at n = 3 by elimination.
    while (n + 1 < std::size(probes) && kernels[n] != &kernel)
        ++n;
    return *probes[n];
}

} // namespace hanfold
