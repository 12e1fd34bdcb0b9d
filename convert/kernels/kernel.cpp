// SPDX-License-Identifier: MIT
#include "kernel.hpp"

#include <cstdlib>

namespace hanfold {

// Each kernel's entry is defined in its own file, with what it runs on.
extern const Kernel portable_kernel;
#if defined(HANFOLD_ISA_X86_64)
extern const Kernel sse2_kernel;
extern const Kernel avx2_kernel;
extern const Kernel avx512_kernel;
#elif defined(HANFOLD_ISA_NEON)
extern const Kernel neon_kernel;
#endif

namespace {

const Kernel* const kernels[] = {
    &portable_kernel,
#if defined(HANFOLD_ISA_X86_64)
    &sse2_kernel,
    &avx2_kernel,
    &avx512_kernel,
#elif defined(HANFOLD_ISA_NEON)
    &neon_kernel,
#endif
};

} // namespace

std::span<const Kernel* const> built_kernels() {
    return kernels;
}

const Kernel& best_kernel() {
    for (std::size_t n = std::size(kernels); n-- > 1;)
        if (kernels[n]->runs_here())
            return *kernels[n];
    return *kernels[0];
}

const Kernel* kernel_named(const char* name) {
    if (name == nullptr || *name == '\0')
        return &best_kernel();
    for (const Kernel* kernel : kernels)
        if (kernel->name == name)
            return kernel->runs_here() ? kernel : nullptr;
    return nullptr;
}

// Chosen at the first call, by the one thread that converts: a function's
// static would bring in the C++ runtime's guard for threads.
const Kernel* chosen_kernel() {
    static bool chosen_yet = false;
    static const Kernel* chosen = nullptr;
    if (!chosen_yet) {
        chosen = kernel_named(std::getenv(kernel_variable));
        chosen_yet = true;
    }
    return chosen;
}

} // namespace hanfold
