// The kernels: the loops that take the bulk of a block, chunk by chunk, built
// once per instruction set and chosen when the program starts by what the
// CPU has. Every kernel writes exactly the same bytes; they differ in speed
// alone. HANFOLD_KERNEL, when set, names the kernel to use instead.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "tarnel_writer.hpp"

// The kernels a build has beside the plain C++ one, by its target.
#if !defined(HANFOLD_PORTABLE) && defined(__x86_64__)
#define HANFOLD_KERNELS_X86_64 1
#elif !defined(HANFOLD_PORTABLE) && defined(__aarch64__) && defined(__ARM_NEON) &&                 \
    defined(__AARCH64EL__)
#define HANFOLD_KERNELS_NEON 1
#endif

namespace hanfold {

// Where a kernel stopped: the first byte it left, and the end of its output.
struct KernelProgress {
    const unsigned char* in;
    char* out;
};

// Converts whole chunks of KS text from `in`, which begins a token, while
// at least ks_kernel_margin bytes remain before `end`; stops at a token
// boundary. `out` has room for max_output(end - in) bytes.
using KsKernel = KernelProgress (*)(const unsigned char* in, const unsigned char* end, char* out,
                                    TarnelWriter& writer);
inline constexpr std::size_t ks_kernel_margin = 128;

struct Kernel {
    std::string_view name;
    bool (*runs_here)();
    KsKernel ks;
};

// The kernels of this build: the plain C++ one first, the fastest last.
std::span<const Kernel> built_kernels();

// The kernel converters use, chosen afresh at each call: the one
// HANFOLD_KERNEL names, or else the fastest the CPU runs. Null when
// HANFOLD_KERNEL names no kernel that runs here.
const Kernel* chosen_kernel();

// The fastest kernel the CPU runs, whatever HANFOLD_KERNEL says.
const Kernel& best_kernel();

// The chosen kernel, or the fastest where HANFOLD_KERNEL names none that
// runs here (the programs refuse to start then).
inline const Kernel& default_kernel() {
    const Kernel* chosen = chosen_kernel();
    return chosen != nullptr ? *chosen : best_kernel();
}

inline constexpr const char* kernel_variable = "HANFOLD_KERNEL";

} // namespace hanfold
