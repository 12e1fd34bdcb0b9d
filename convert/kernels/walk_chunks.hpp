// The loop of the x86-64 kernels. A chunk of mixed text is walked code by
// code: its codes are found from its high-bit mask, and each step takes the
// ASCII run before a code, copied whole with the kernel's widest store, and
// then the code. The group is closed before a run without a branch, so that
// the edges of Hangul groups, at every space, cost no mispredictions. A
// chunk of dense Korean text is walked token by token, each step one ASCII
// byte or one code, found from the mask without a branch.
//
// A kernel's file includes kernel_base.hpp, then opens its instruction-set
// region and includes this: what is defined here has internal linkage and is
// built for that instruction set alone, and what it calls from the shared
// headers is built for the baseline and inlined.
#pragma once

#if !defined(HANFOLD_KERNEL_BASE)
#error "include kernel_base.hpp before the target region"
#endif

namespace hanfold {
namespace {

// The lowest and highest code of the Hangul rows and of the Hanja rows, each
// as a little-endian word of a lead and a second byte, for the kernels'
// range tests.
inline constexpr unsigned syllable_code_low = tables::first_syllable_lead | 0xA1U << 8;
inline constexpr unsigned syllable_code_high = tables::last_syllable_lead | 0xFEU << 8;
inline constexpr unsigned hanja_code_low = tables::first_hanja_lead | 0xA1U << 8;
inline constexpr unsigned hanja_code_high = tables::last_hanja_lead | 0xFEU << 8;

// From this many high bytes in a chunk on (20 codes and 24 ASCII bytes), the
// token walk is the faster: measured on the four bench corpora, with little
// difference between 32 and 48.
inline constexpr int dense_chunk_high_bytes = 40;

// Vector has high_bit_mask(p) of the 64 bytes at p, count_bits(mask), and
// copy_ascii(out, from, count) for a count up to 64, which may read and
// write 64 bytes; and may have all_codes_in(p, lowest, highest), whether the
// 64 bytes at p are 32 codes with leads and second bytes in those ranges, and
// spell_hanja, which writes the markers of such a chunk of Hanja.
template <typename Vector>
KernelProgress walk_chunks(const unsigned char* in, const unsigned char* end, char* out,
                           TarnelWriter& block_writer) {
    // A local copy, which the compiler keeps in registers: stores through
    // `out` could alias the caller's writer.
    TarnelWriter writer = block_writer;
    // The last code of a chunk may take the chunk's next byte, and a run
    // copied from the chunk's last bytes reads 64: two chunks must remain.
    static_assert(ks_kernel_margin >= 2 * chunk_size);
    // An ASCII run within the chunk, the group closed before it.
    const auto put_run = [&writer](char* to, const unsigned char* from, std::size_t count) {
        to = writer.put_group_end_before(to, count);
        Vector::copy_ascii(to, from, count);
        return to + count;
    };
    while (static_cast<std::size_t>(end - in) >= ks_kernel_margin) {
        const std::uint64_t high = Vector::high_bit_mask(in);
        if constexpr (requires { Vector::all_codes_in(in, 0U, 0U); }) {
            if (high == ~std::uint64_t{0}) {
                // A chunk of 32 syllables, one group: nothing to test per token.
                if (Vector::all_codes_in(in, syllable_code_low, syllable_code_high)) {
                    out = convert_ks_token(writer, out, in);
                    for (std::size_t at = 2; at < chunk_size; at += 2)
                        out = writer.put_syllable_after_syllable(out, ks_token_id(in + at));
                    in += chunk_size;
                    continue;
                }
                // A chunk of 32 Hanja codes, every one unmapped.
                if (Vector::all_codes_in(in, hanja_code_low, hanja_code_high)) {
                    if constexpr (requires { Vector::spell_hanja(in, out, writer); }) {
                        out = Vector::spell_hanja(in, out, writer);
                    } else {
                        for (std::size_t at = 0; at < chunk_size; at += 2)
                            out = writer.put_unmapped_code(out, in[at], in[at + 1]);
                    }
                    in += chunk_size;
                    continue;
                }
            }
        }
        std::size_t at = 0;
        if (Vector::count_bits(high) >= dense_chunk_high_bytes) {
            // Few ASCII bytes: every token is a step.
            do {
                const std::size_t id = ks_token_id(in + at);
                at = next_token(high, at);
                // An unmapped token is always a code: its two bytes end at `at`.
                out = put_ks_token(writer, out, id, in + at - 2);
            } while (at < chunk_size);
            in += at;
            continue;
        }
        // Every code is a step, with the ASCII run before it.
        std::uint64_t leads = lead_bytes(high);
        while (leads != 0) {
            const auto lead = static_cast<std::size_t>(__builtin_ctzll(leads));
            leads &= leads - 1;
            out = put_run(out, in + at, lead - at);
            out = convert_ks_token(writer, out, in + lead);
            at = lead + 2;
        }
        if (at < chunk_size) {
            out = put_run(out, in + at, chunk_size - at);
            at = chunk_size;
        }
        in += at;
    }
    block_writer = writer;
    return {in, out};
}

} // namespace
} // namespace hanfold
