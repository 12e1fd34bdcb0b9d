// A window's masks with AVX-512: each kind of byte is one or a few compares
// of the 64 bytes, straight into a mask register.
#include "tarnel_groups_avx512.hpp"

#if defined(HANFOLD_UNFOLD_AVX512)
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "kernels/target.hpp"
#include "unfold_tables.hpp"

HANFOLD_TARGET_BEGIN("avx512f,avx512bw,bmi,bmi2,popcnt")
#include "tarnel_groups.hpp"

namespace hanfold {
namespace {

__m512i load_64(const unsigned char* p) {
    return _mm512_loadu_si512(p);
}

__mmask64 bytes_are(__m512i bytes, char c) {
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c));
}

struct Avx512Masks {
    static WindowMasks of(const unsigned char* p) {
        const __m512i bytes = load_64(p);
        const __mmask64 vowels = bytes_are(bytes, 'a') | bytes_are(bytes, 'e') |
                                 bytes_are(bytes, 'i') | bytes_are(bytes, 'o') |
                                 bytes_are(bytes, 'u') | bytes_are(bytes, 'y');
        // With bit 0x20 set, a letter lies in a..z.
        const __mmask64 letters =
            _mm512_cmple_epu8_mask(_mm512_sub_epi8(_mm512_or_si512(bytes, _mm512_set1_epi8(0x20)),
                                                   _mm512_set1_epi8('a')),
                                   _mm512_set1_epi8(25)) |
            bytes_are(bytes, '\'');
        const __mmask64 backslashes = bytes_are(bytes, '\\');
        const __mmask64 specials = _mm512_movepi8_mask(bytes) | backslashes |
                                   bytes_are(bytes, '[') | bytes_are(bytes, '<');
        __mmask64 groups =
            _mm512_mask_cmpeq_epi8_mask(backslashes, load_64(p + 1), _mm512_set1_epi8('h'));
        groups = _mm512_mask_cmpeq_epi8_mask(groups, load_64(p + 2), _mm512_set1_epi8('g'));
        groups = _mm512_mask_cmpeq_epi8_mask(groups, load_64(p + 3), _mm512_set1_epi8('{'));
        return {letters, vowels, specials, groups, bytes_are(bytes, '}')};
    }
};

} // namespace

const unsigned char* put_group_run_avx512(const unsigned char* p, const unsigned char* end,
                                          char*& out) {
    return put_group_run<Avx512Masks>(p, end, out);
}

} // namespace hanfold
HANFOLD_TARGET_END

namespace hanfold {

// The compiler's CPU test also asks whether the system saves the vector
// registers.
bool group_run_avx512_runs_here() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}

} // namespace hanfold
#endif
