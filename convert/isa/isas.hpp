// SPDX-License-Identifier: MIT
// The instruction sets that this build has kernels for beside plain C++, by
// its target: HANFOLD_ISA_X86_64 (SSE2, AVX2 and AVX-512, chosen at run time)
// or HANFOLD_ISA_NEON (little-endian AArch64). HANFOLD_PORTABLE, defined for
// every file of a build alike, leaves plain C++ alone and no inline assembly.
#pragma once

#if !defined(HANFOLD_PORTABLE) && defined(__x86_64__)
#define HANFOLD_ISA_X86_64 1
#elif !defined(HANFOLD_PORTABLE) && defined(__aarch64__) && defined(__ARM_NEON) &&                 \
    defined(__AARCH64EL__)
#define HANFOLD_ISA_NEON 1
#endif
