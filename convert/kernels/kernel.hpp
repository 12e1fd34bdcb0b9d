// The kernels: the loops that take the bulk of a block, chunk by chunk, for
// the three readers (KS, UTF-8 and Tarnel), built once per instruction set and chosen once
// when the program starts, by what the CPU has. Every kernel writes exactly
// the same bytes; they differ in speed alone. HANFOLD_KERNEL, when set, names
// the kernel to use instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "isa/chunk.hpp"
#include "tarnel_writer.hpp"
#include "unfold_paths.hpp"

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

// Converts whole chunks of UTF-8 text from `in`, which begins a character,
// with no initial jamo waiting and the byte order mark behind, for as long
// as they hold what the chunk walks take (ASCII, and well-formed three-byte
// sequences whose character put_mapped_scalar takes) and a kernel's margin
// remains before `end`; stops at a character. `takes_final` is whether the
// last character was a syllable without a final, in and out. `out` has room
// for max_output(end - in) bytes.
using Utf8Kernel = KernelProgress (*)(const unsigned char* in, const unsigned char* end, char* out,
                                      TarnelWriter& writer, bool& takes_final);

struct Kernel {
    std::string_view name;
    bool (*runs_here)();
    KsKernel ks;
    Utf8Kernel utf8;
    const UnfoldPaths* unfold; // hanunfold's
};

// The CPU test of a kernel whose instruction set every CPU of the build's
// target has.
inline bool runs_everywhere() {
    return true;
}

// The kernels of this build: the plain C++ one first, the fastest last.
std::span<const Kernel* const> built_kernels();

// The fastest kernel the CPU runs.
const Kernel& best_kernel();

// The kernel that a value of HANFOLD_KERNEL names: the fastest for none or
// an empty one; null for a name of no kernel that runs here.
const Kernel* kernel_named(const char* name);

// The kernel that HANFOLD_KERNEL names, chosen at the first call and the
// same for the rest of the run.
const Kernel* chosen_kernel();

// The chosen kernel, or the fastest where HANFOLD_KERNEL names none that
// runs here (the programs refuse to start then).
inline const Kernel& default_kernel() {
    const Kernel* chosen = chosen_kernel();
    return chosen != nullptr ? *chosen : best_kernel();
}

inline constexpr const char* kernel_variable = "HANFOLD_KERNEL";

} // namespace hanfold
