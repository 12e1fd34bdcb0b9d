// SPDX-License-Identifier: MIT
// The baseline kernel of x86-64: SSE2, which every x86-64 CPU has.
#include "kernel_base.hpp"

#if defined(HANFOLD_ISA_X86_64)
#include "isa/sse2.hpp"
#include "kernel_entry.hpp"
#include "walk_chunks.hpp"

namespace hanfold {

namespace {

// A chunk of 32 syllables or of 32 Hanja codes is told by one range test and
// taken whole.
struct Sse2Kernel : Sse2 {
    static constexpr auto put_code_chunk =
        put_code_chunk_by_rows<Sse2, put_syllables_after_syllable>;
};

} // namespace

extern const Kernel sse2_kernel =
    kernel_entry<Sse2Kernel>("sse2", runs_everywhere, &sse2_unfold_paths);
extern const ChunkProbes sse2_probes = chunk_probes<Sse2>;

} // namespace hanfold
#endif
