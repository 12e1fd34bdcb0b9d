// The KS walk of the kernels. A chunk of mixed text is walked code by
// code: its codes are found from its high-bit mask, and each step takes the
// ASCII run before a code, copied whole with the kernel's widest store, and
// then the code. The group is closed before a run without a branch, so that
// the edges of Hangul groups, at every space, cost no mispredictions. A
// chunk of dense Korean text is walked token by token, each step one ASCII
// byte or one code, found from the mask without a branch.
//
// `Isa` is a kernel: the primitives of its instruction set (isa/chunk_ops.hpp)
// and, where it has one, its path for a chunk of codes alone (KsCodeChunkPath
// below). A kernel with a walk of its own over many chunks (the AVX-512
// kernel's segments) builds it from walk_chunk.
//
// A kernel's file includes kernel_base.hpp, then opens its instruction-set
// region and includes this: what is defined here has internal linkage and is
// built for that instruction set alone.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "isa/chunk.hpp"
#include "isa/chunk_ops.hpp"
#include "kernel.hpp"
#include "ks_token.hpp"
#include "letters.hpp"
#include "tarnel_writer.hpp"
#include "token_table.hpp"
#include "walk_sizes.hpp"

namespace hanfold {
namespace {

// The leads of the Hangul rows and of the Hanja rows, for the kernels' range
// tests.
inline constexpr ByteRange syllable_leads_range = {tables::first_syllable_lead,
                                                   tables::last_syllable_lead};
inline constexpr ByteRange hanja_leads_range = {tables::first_hanja_lead, tables::last_hanja_lead};
inline constexpr ByteRange code_seconds_range = {tables::ks_byte_first, tables::ks_byte_last};

// A kernel's path for a chunk of 32 codes (every byte high), which it takes
// whole and returns true, or leaves to the token walk.
template <typename Isa>
concept KsCodeChunkPath = requires(const unsigned char* in, char*& out, TarnelWriter& writer) {
    { Isa::put_code_chunk(in, out, writer) } -> std::same_as<bool>;
};

// The codes at bytes 2..63 of a chunk of 32 syllables, each after a syllable,
// token by token.
[[gnu::always_inline]] inline char* put_syllables_after_syllable(const unsigned char* in,
                                                                 char* out) {
    for (std::size_t at = 2; at < chunk_size; at += 2)
        out = TarnelWriter::put_token_in_form(out, ks_token_id(in + at), Form::after_syllable);
    return out;
}

// The markers of the 32 codes of a chunk, one by one.
[[gnu::always_inline]] inline char* spell_code_markers_one_by_one(const unsigned char* codes,
                                                                  char* out) {
    for (std::size_t at = 0; at < chunk_size; at += 2)
        out = TarnelWriter::put_code_marker(out, codes[at], codes[at + 1]);
    return out;
}

// A chunk of 32 codes that one range test finds to be syllables alone, one
// group with nothing to test per token, or Hanja codes alone, every one
// unmapped: taken whole, the syllables after the first by `put_rest(in,
// out)`, and the Hanja codes through the writer, their markers spelt by
// `spell_markers(in, out)`. False for any other chunk.
template <InstructionSet Isa, auto put_rest, auto spell_markers = spell_code_markers_one_by_one>
[[gnu::always_inline]] inline bool put_code_chunk_by_rows(const unsigned char* in, char*& out,
                                                          TarnelWriter& writer) {
    if (Isa::all_pairs_in_range(in, syllable_leads_range, code_seconds_range)) {
        out = put_rest(in, convert_ks_token(writer, out, in));
        return true;
    }
    if (Isa::all_pairs_in_range(in, hanja_leads_range, code_seconds_range)) {
        const auto [after_group, spell] = writer.put_unmapped_codes(out, chunk_size / 2);
        out = spell ? spell_markers(in, after_group) : after_group;
        return true;
    }
    return false;
}

// The leads among `leads`, places in the 64 bytes at `chunk`, whose codes are
// syllables, told by their bytes alone: the tables prove that exactly the
// codes of the Hangul rows are syllables.
template <InstructionSet Isa>
std::uint64_t syllable_leads(const unsigned char* chunk, std::uint64_t leads) {
    return leads &
           Isa::bytes_in_range(chunk, tables::first_syllable_lead, tables::last_syllable_lead) &
           Isa::bytes_in_range(chunk + 1, tables::ks_byte_first, tables::ks_byte_last);
}

// One chunk from `in`, which begins a token, its high-bit mask `high`; `in`
// and `out` move past it.
template <InstructionSet Isa>
void walk_chunk(const unsigned char*& in, char*& out, TarnelWriter& writer, std::uint64_t high) {
    if constexpr (KsCodeChunkPath<Isa>) {
        if (high == ~std::uint64_t{0} && Isa::put_code_chunk(in, out, writer)) {
            in += chunk_size;
            return;
        }
    }
    std::size_t at = 0;
    if (Isa::count_bits(high) >= dense_chunk_high_bytes) {
        // Few ASCII bytes: every token is a step.
        do {
            const std::size_t id = ks_token_id(in + at);
            at = next_token(high, at);
            // An unmapped token is always a code: its two bytes end at `at`.
            out = put_ks_token(writer, out, id, in + at - 2);
        } while (at < chunk_size);
        in += at;
        return;
    }
    // Every code is a step, with the ASCII run before it, the group closed
    // before the run.
    const auto put_run = [&writer](char* to, const unsigned char* from, std::size_t count) {
        to = writer.close_group_before_run(to, count);
        copy_ascii<Isa>(to, from, count);
        return to + count;
    };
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

template <InstructionSet Isa>
KernelProgress walk_chunks(const unsigned char* in, const unsigned char* end, char* out,
                           TarnelWriter& block_writer) {
    // A local copy, which the compiler keeps in registers: stores through
    // `out` could alias the caller's writer.
    TarnelWriter writer = block_writer;
    // The last code of a chunk may take the chunk's next byte, and a run
    // copied from the chunk's last bytes reads 64: two chunks must remain.
    static_assert(ks_kernel_margin >= 2 * chunk_size);
    while (static_cast<std::size_t>(end - in) >= ks_kernel_margin)
        walk_chunk<Isa>(in, out, writer, Isa::high_bit_mask(in));
    block_writer = writer;
    return {in, out};
}

} // namespace
} // namespace hanfold
