// SPDX-License-Identifier: MIT
// An instruction-set region: the functions defined between
// HANFOLD_TARGET_BEGIN("avx2,bmi") and HANFOLD_TARGET_END are built for that
// instruction set, and nothing else in the file is. Inline functions of the
// shared headers must be included before the region, so that whatever copy
// of them the linker keeps is built for the baseline and runs everywhere.
#pragma once

#define HANFOLD_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define HANFOLD_TARGET_BEGIN(features)                                                             \
    HANFOLD_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define HANFOLD_TARGET_END HANFOLD_PRAGMA(clang attribute pop)
#else
#define HANFOLD_TARGET_BEGIN(features)                                                             \
    HANFOLD_PRAGMA(GCC push_options) HANFOLD_PRAGMA(GCC target(features))
#define HANFOLD_TARGET_END HANFOLD_PRAGMA(GCC pop_options)
#endif

// The instruction sets that every path of the AVX2 kernel is built for, in
// both of its files; its CPU test asks for each of them.
#define HANFOLD_AVX2_FEATURES "avx2,bmi,bmi2,popcnt"
