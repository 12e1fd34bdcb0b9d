// The runs of Hangul groups built for AVX-512 (F, BW, DQ, VBMI, VBMI2) with
// BMI2, where the build has x86-64: the reader takes them where the CPU has
// those and the chosen kernel is the avx512 one.
#pragma once

#if !defined(HANFOLD_PORTABLE) && defined(__x86_64__)
#define HANFOLD_UNFOLD_AVX512 1

namespace hanfold {

// put_group_run with a window's masks in a few compares.
const unsigned char* put_group_run_avx512(const unsigned char* p, const unsigned char* end,
                                          char*& out);

// Markers of KS codes, eight at a time from `p`, as long as 64 bytes before
// `end` are eight whose characters have three bytes of UTF-8 (the Hanja
// among them): the first byte not taken, with their text at `out`.
const unsigned char* put_ks_markers_avx512(const unsigned char* p, const unsigned char* end,
                                           char*& out);

// Whether the CPU runs put_group_run_avx512 and put_ks_markers_avx512.
bool group_run_avx512_runs_here();

} // namespace hanfold

#endif
