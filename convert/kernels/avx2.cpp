// The AVX2 kernel: 32-byte masks and copies, and the bit instructions of
// BMI1 and BMI2 for the walk over the mask.
#include "kernel_base.hpp"

#if defined(HANFOLD_ISA_X86_64)
#include <immintrin.h>

namespace hanfold {

extern const UnfoldPaths avx2_unfold_paths;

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

HANFOLD_TARGET_BEGIN("avx2,bmi,bmi2,popcnt")
#include "avx2_syllables.hpp"
#include "isa/avx2.hpp"
#include "walk_chunks.hpp"
#include "walk_utf8.hpp"

namespace hanfold {
namespace {

struct Avx2Kernel : Avx2, BaselinePaths {
    static constexpr bool code_range_tests = true;
    static constexpr bool syllable_run_texts = true;

    static char* put_syllables_after_syllable(const unsigned char* in, char* out) {
        return avx2_put_syllables_after_syllable(in, out);
    }
};

} // namespace

extern const Kernel avx2_kernel = {"avx2",
                                   has_avx2,
                                   walk_chunks<Avx2Kernel>,
                                   walk_utf8<Avx2Kernel>,
                                   &chunk_probes<Avx2>,
                                   &avx2_unfold_paths};

} // namespace hanfold
HANFOLD_TARGET_END
#endif
