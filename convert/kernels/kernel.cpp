#include "kernel.hpp"

#include <cstdlib>

namespace hanfold {

KernelProgress ks_kernel_portable(const unsigned char*, const unsigned char*, char*, TarnelWriter&);
#if defined(HANFOLD_KERNELS_X86_64)
KernelProgress ks_kernel_sse2(const unsigned char*, const unsigned char*, char*, TarnelWriter&);
KernelProgress ks_kernel_avx2(const unsigned char*, const unsigned char*, char*, TarnelWriter&);
KernelProgress ks_kernel_avx512(const unsigned char*, const unsigned char*, char*, TarnelWriter&);
#elif defined(HANFOLD_KERNELS_NEON)
KernelProgress ks_kernel_neon(const unsigned char*, const unsigned char*, char*, TarnelWriter&);
#endif

namespace {

bool runs_everywhere() {
    return true;
}

#if defined(HANFOLD_KERNELS_X86_64)
// The compiler's CPU test also asks whether the system saves the vector
// registers that the kernel uses.
bool has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}
bool has_avx512() {
    return has_avx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
}
#endif

constexpr Kernel kernels[] = {
    {"portable", runs_everywhere, ks_kernel_portable},
#if defined(HANFOLD_KERNELS_X86_64)
    {"sse2", runs_everywhere, ks_kernel_sse2},
    {"avx2", has_avx2, ks_kernel_avx2},
    {"avx512", has_avx512, ks_kernel_avx512},
#elif defined(HANFOLD_KERNELS_NEON)
    {"neon", runs_everywhere, ks_kernel_neon},
#endif
};

} // namespace

std::span<const Kernel> built_kernels() {
    return kernels;
}

const Kernel& best_kernel() {
    for (std::size_t n = std::size(kernels); n-- > 1;)
        if (kernels[n].runs_here())
            return kernels[n];
    return kernels[0];
}

const Kernel* chosen_kernel() {
    const char* name = std::getenv(kernel_variable);
    if (name == nullptr || *name == '\0')
        return &best_kernel();
    for (const Kernel& kernel : kernels)
        if (kernel.name == name)
            return kernel.runs_here() ? &kernel : nullptr;
    return nullptr;
}

} // namespace hanfold
