// SPDX-License-Identifier: MIT
// The AVX-512 kernel (F, BW, DQ, VBMI and VBMI2): the mask of a chunk in one
// compare, any ASCII run of a chunk in one 64-byte copy, KS text walked in
// segments over a list of their codes (ks_segments.hpp), chunks of syllables
// and ASCII of both readers in slots of 4 bytes an input byte packed by four
// compresses (ks_syllables.hpp, utf8_syllables.hpp), and a chunk of 32 Hanja
// codes spelled out in the vector unit (hanja_markers.hpp).
#include "cpu.hpp"
#include "kernels/kernel_base.hpp"
#include "unfold_runs.hpp"

#if defined(HANFOLD_ISA_X86_64)
#include <cstring>
#include <immintrin.h>

namespace hanfold {

// The compiler's CPU test also asks whether the system saves the vector
// registers that the kernel uses. Every CPU with VBMI2 has DQ too; it is
// asked for all the same, as hanunfold's runs use it.
bool avx512_runs_here() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
           __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx512vbmi2");
}

} // namespace hanfold

HANFOLD_TARGET_BEGIN(HANFOLD_AVX512_FEATURES)
#include "hanja_markers.hpp"
#include "isa/avx512.hpp"
#include "isa/chunk_ops.hpp"
#include "kernels/avx2_syllables.hpp"
#include "kernels/kernel_entry.hpp"
#include "kernels/walk_chunks.hpp"
#include "kernels/walk_utf8.hpp"
#include "ks_segments.hpp"
#include "utf8_syllables.hpp"

namespace hanfold {
namespace {

struct Avx512Kernel : Avx512 {
    // A chunk of 32 syllables: each text after the first one load from the
    // texts table and one store, as in the AVX2 kernel; a chunk of 32 Hanja
    // codes spelled in the vector unit.
    [[gnu::always_inline]] static bool put_code_chunk(const unsigned char* in, char*& out,
                                                      TarnelWriter& writer) {
        return put_code_chunk_by_rows<Avx512, avx2_put_syllables_after_syllable,
                                      spell_code_markers>(in, out, writer);
    }

    // A well-formed chunk of UTF-8: the syllable path, else the dense walk or
    // the walk lead by lead, which takes its scalars from one decode of the
    // whole chunk in the vector unit rather than one bit extract a lead.
    static std::size_t put_well_formed_chunk(Utf8Walk& walk, const unsigned char* p,
                                             const Utf8Classes& classes, std::size_t chunk_end) {
        const Utf8SyllableChunk taken = utf8_syllable_chunk(p, walk.out, walk.writer, classes);
        if (taken.consumed != 0) {
            walk.out = taken.out;
            walk.writer = taken.writer;
            walk.takes_final = taken.takes_final;
            return taken.consumed;
        }
        if (Avx512::count_bits(classes.high) >= dense_character_chunk_high_bytes)
            return walk_dense_chunk(walk, p, classes, chunk_end);
        alignas(16) std::uint16_t scalars[chunk_size];
        utf8_scalars(p, scalars);
        return walk_sparse_chunk<Avx512>(walk, p, classes, chunk_end, [&scalars](std::size_t lead) {
            return char32_t{scalars[lead]};
        });
    }
};

} // namespace

extern const Kernel avx512_kernel = kernel_entry<Avx512Kernel>(
    "avx512", avx512_runs_here, &avx512_unfold_paths, walk_ks_segments<Avx512Kernel>);
extern const ChunkProbes avx512_probes = chunk_probes<Avx512>;

} // namespace hanfold
HANFOLD_TARGET_END
#endif
