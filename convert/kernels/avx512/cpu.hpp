// Whether the CPU runs the AVX-512 kernel: the one test of its instruction
// sets, for every path built for them.
#pragma once

namespace hanfold {

bool avx512_runs_here();

} // namespace hanfold
