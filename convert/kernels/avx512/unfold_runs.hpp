// SPDX-License-Identifier: MIT
// hanunfold's paths of the AVX-512 kernel: a window's masks in a few
// compares, its syllables read eight at a time, and markers eight at a time.
// They run where the kernel does (its CPU test is theirs).
#pragma once

#include "kernels/unfold_paths.hpp"

namespace hanfold {

extern const UnfoldPaths avx512_unfold_paths;

} // namespace hanfold
