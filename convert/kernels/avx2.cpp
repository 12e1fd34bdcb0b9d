// SPDX-License-Identifier: MIT
// The AVX2 kernel: 32-byte masks and copies, and the bit instructions of
// BMI1 and BMI2 for the walk over the mask.
#include "kernel_base.hpp"

#if defined(HANFOLD_ISA_X86_64)
#include <immintrin.h>

namespace hanfold {

namespace {

// The compiler's CPU test also asks whether the system saves the vector
// registers that the kernel uses.
bool has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

} // namespace
} // namespace hanfold

HANFOLD_TARGET_BEGIN(HANFOLD_AVX2_FEATURES)
#include "avx2_syllables.hpp"
#include "isa/avx2.hpp"
#include "kernel_entry.hpp"
#include "walk_chunks.hpp"

namespace hanfold {
namespace {

// A chunk of 32 syllables or of 32 Hanja codes is told by one range test and
// taken whole, the syllables' texts placed by the vector unit.
struct Avx2Kernel : Avx2 {
    static constexpr auto put_code_chunk =
        put_code_chunk_by_rows<Avx2, avx2_put_syllables_after_syllable>;
};

} // namespace

extern const Kernel avx2_kernel = kernel_entry<Avx2Kernel>("avx2", has_avx2, &avx2_unfold_paths);
extern const ChunkProbes avx2_probes = chunk_probes<Avx2>;

} // namespace hanfold
HANFOLD_TARGET_END
#endif
