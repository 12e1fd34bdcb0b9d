// SPDX-License-Identifier: MIT
// Whether the CPU runs the AVX-512 kernel: the one test of its instruction
// sets, for every path built for them.
#pragma once

// The instruction sets that every path of the kernel is built for. DQ is
// for hanunfold's 64-bit multiply of lanes; every CPU with VBMI2 has it.
#define HANFOLD_AVX512_FEATURES                                                                    \
    "avx512f,avx512bw,avx512dq,avx512vbmi,avx512vbmi2,avx2,bmi,bmi2,popcnt"

namespace hanfold {

bool avx512_runs_here();

} // namespace hanfold
