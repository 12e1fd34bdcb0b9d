// The AVX-512 kernel's KS walk: a segment of 16 chunks is walked code by
// code over one list of its codes, packed in one compress per half chunk
// (put_code_entries). The walk's one loop runs for the whole segment, so its
// end is mispredicted once a segment and not once a chunk, and no chunk
// chooses between walks; a segment is begun wherever a chunk has an ASCII
// byte. Chunks of syllables and ASCII take the syllable path
// (ks_syllables.hpp) first, and chunks of codes alone the chunk walk.
//
// Included by avx512.cpp within its instruction-set region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <utility>

#include "isa/chunk.hpp"
#include "isa/chunk_ops.hpp"
#include "kernels/kernel.hpp"
#include "kernels/ks_syllable_spellings.hpp"
#include "kernels/walk_chunks.hpp"
#include "kernels/walk_sizes.hpp"
#include "ks_syllables.hpp"
#include "ks_token.hpp"
#include "tarnel_syntax.hpp"
#include "tarnel_writer.hpp"

namespace hanfold {
namespace {

// An entry of the list: bit 0 whether ASCII follows a syllable, which then
// closes the group by counting the "}" its output carries, bit 1 whether the
// code is a syllable, bit 2 the code's form (set: the form after anything
// else, where a syllable opens the group with the four bytes of "\hg{"),
// and above them the place of the code's lead in the segment. Each bit is
// the count that it adds to the output.
inline constexpr unsigned entry_closes_bit = 1;
inline constexpr unsigned entry_syllable_bit = 2;
inline constexpr unsigned entry_form_bit = 4;
inline constexpr unsigned entry_place_shift = 3;
static_assert(entry_form_bit == tarnel::group_start.size());
static_assert(((segment_size + 1) << entry_place_shift) <= 0xFFFF);

// The places 0..31 of a half chunk, as the entries of a code list hold them.
struct EntryPlaces {
    alignas(64) std::uint16_t places[32];
};
constexpr EntryPlaces make_entry_places() {
    EntryPlaces entry{};
    for (unsigned place = 0; place < 32; ++place)
        entry.places[place] = static_cast<std::uint16_t>(place << entry_place_shift);
    return entry;
}
inline constexpr EntryPlaces entry_places = make_entry_places();

// The entries of a chunk's codes, packed by the mask of their leads: the
// place (base + the lead's place in the chunk) with the bits of `forms`,
// `closing` and `syllables` at that place. Writes 64 bytes, returns the
// count.
inline std::size_t put_code_entries(std::uint16_t* entries, std::uint64_t leads,
                                    std::uint64_t forms, std::uint64_t closing,
                                    std::uint64_t syllables, unsigned base) {
    const __m512i form_bit = _mm512_set1_epi16(entry_form_bit);
    const __m512i closes_bit = _mm512_set1_epi16(entry_closes_bit);
    const __m512i syllable_bit = _mm512_set1_epi16(entry_syllable_bit);
    std::size_t count = 0;
    for (unsigned half = 0; half < 2; ++half) {
        const auto bits = [half](std::uint64_t mask) {
            return static_cast<__mmask32>(mask >> (32 * half));
        };
        const auto first = static_cast<short>((base + 32 * half) << entry_place_shift);
        __m512i entry =
            _mm512_add_epi16(_mm512_load_si512(entry_places.places), _mm512_set1_epi16(first));
        entry = _mm512_mask_add_epi16(entry, bits(forms), entry, form_bit);
        entry = _mm512_mask_add_epi16(entry, bits(closing), entry, closes_bit);
        entry = _mm512_mask_add_epi16(entry, bits(syllables), entry, syllable_bit);
        _mm512_storeu_si512(entries + count, _mm512_maskz_compress_epi16(bits(leads), entry));
        count += static_cast<std::size_t>(__builtin_popcount(bits(leads)));
    }
    return count;
}

struct EntriesWalked {
    char* out;
    std::size_t at; // the place after the last code
};

// The codes of a segment's list, each with the ASCII run before it. Out of
// line, so that its loop has the registers to itself. `writer` is a copy:
// the group's state comes from the entries.
template <InstructionSet Isa>
[[gnu::noinline]] EntriesWalked
walk_entries(const std::uint16_t* entry, const std::uint16_t* entries_end, const unsigned char* in,
             char* out, TarnelWriter writer) {
    std::size_t at = 0;
    for (; entry != entries_end; ++entry) {
        // Read once: the stores through `out` could alias the list.
        const std::size_t bits = *entry;
        const std::size_t lead = bits >> entry_place_shift;
        const std::size_t run = lead - at;
        if ((bits & entry_syllable_bit) != 0) [[likely]] {
            // "\hg{" where the syllable opens the group, then its text, and
            // the "}" past it where it closes the group: no token id, and a
            // table in the first-level cache. The places are summed apart
            // from `out`, which then takes one add a code.
            copy_run<Isa>(out, in + at, run);
            std::memcpy(out + run, tarnel::group_start.data(), tarnel::group_start.size());
            const std::size_t text_at = run + (bits & entry_form_bit);
            const std::uint64_t text =
                kernels::ks_syllable_spellings
                    .spellings[kernels::ks_spelling_place(in[lead], in[lead + 1])];
            std::memcpy(out + text_at, &text, sizeof text);
            out += text_at + (text >> kernels::spelling_length_shift) + (bits & entry_closes_bit);
        } else {
            out = copy_run<Isa>(out, in + at, run);
            const bool group_open = (bits & entry_form_bit) == 0;
            const std::size_t id = ks_token_id(in + lead);
            if (id == tables::unmapped_id) [[unlikely]] {
                writer.set_group_open(group_open);
                out = writer.put_unmapped_code(out, in[lead], in[lead + 1]);
            } else {
                out = TarnelWriter::put_token_in_form(out, id, form_where(group_open));
            }
        }
        at = lead + 2;
    }
    return {out, at};
}

struct SegmentWalked {
    KernelProgress progress{};
    TarnelWriter writer; // after the segment
};

// The segment at `in`, which begins a token, the high-bit mask of its first
// chunk `first_high`. The writer is taken by value and its state handed
// back, so that the caller's writer never has its address taken and stays
// in registers.
template <InstructionSet Isa>
SegmentWalked walk_segment(const unsigned char* in, char* out, TarnelWriter writer,
                           std::uint64_t first_high) {
    // It reads the byte after its last chunk's codes and copies its last run
    // in 64-byte pieces from at most a byte past its end.
    static_assert(ks_kernel_margin >= chunk_size + 1);
    // put_code_entries stores a whole vector of entries, however few it
    // keeps: the list has room for one such store past its last entry.
    constexpr std::size_t entries_per_store = chunk_size / sizeof(std::uint16_t);
    std::uint16_t entries[segment_chunks * chunk_size / 2 + entries_per_store];
    std::size_t count = 0;
    // The second byte of the previous chunk's last code, at byte 0.
    std::uint64_t carry = 0;
    // The previous chunk's syllables: the token before bytes 0 and 1 of this
    // chunk is a syllable where one of them began at 62 or 63.
    std::uint64_t syllables_before = std::uint64_t{writer.group_open()} << 62;
    std::uint64_t syllables = 0;
    std::uint64_t closing = 0;
    const bool opens_with_ascii = in[0] < 0x80;
    for (std::size_t chunk = 0; chunk < segment_chunks; ++chunk) {
        const unsigned char* const p = in + chunk * chunk_size;
        const std::uint64_t high = chunk == 0 ? first_high : Isa::high_bit_mask(p);
        const std::uint64_t leads = lead_bytes(high & ~carry);
        syllables = syllable_leads<Isa>(p, leads);
        const std::uint64_t after_syllable = syllables << 2 | syllables_before >> 62;
        // The token after a code that ends the chunk begins at byte 64 or 65.
        const std::uint64_t code_follows = leads >> 2 | std::uint64_t{p[chunk_size] >= 0x80} << 62 |
                                           std::uint64_t{p[chunk_size + 1] >= 0x80} << 63;
        closing = syllables & ~code_follows;
        count += put_code_entries(entries + count, leads, ~after_syllable, closing, syllables,
                                  static_cast<unsigned>(chunk * chunk_size));
        carry = leads >> 63;
        syllables_before = syllables;
    }
    // A segment that begins with ASCII where the group is open closes it.
    *out = tarnel::group_end;
    out += writer.group_open() && opens_with_ascii;
    const auto [walked_out, at] = walk_entries<Isa>(entries, entries + count, in, out, writer);
    out = walked_out;
    // The segment ends after the last chunk, or a byte later where that
    // chunk's last code takes the next byte.
    const std::size_t segment_end = segment_size + carry;
    const std::size_t last_run = segment_end - at;
    out = copy_run<Isa>(out, in + at, last_run);
    // The group stays open where the segment ends in a syllable that a code
    // follows.
    const std::size_t last_place = chunk_size - 2 + carry;
    writer.set_group_open(last_run == 0 && (((syllables & ~closing) >> last_place) & 1U) != 0);
    return {{in + segment_end, out}, writer};
}

struct FullChunksWalked {
    KernelProgress progress{};
    TarnelWriter writer; // after them
};

// Chunks whose every byte is high, one after another, each by walk_chunk:
// out of line, so that the syllable path's run of chunks, inlined beside
// them, does not take their registers. The writer is taken by value and
// handed back, so that the caller's never has its address taken.
template <InstructionSet Isa>
[[gnu::noinline]] FullChunksWalked walk_full_chunks(const unsigned char* in,
                                                    const unsigned char* end, char* out,
                                                    TarnelWriter writer) {
    do
        walk_chunk<Isa>(in, out, writer, ~std::uint64_t{0});
    while (static_cast<std::size_t>(end - in) >= ks_kernel_margin &&
           Isa::high_bit_mask(in) == ~std::uint64_t{0});
    return {{in, out}, writer};
}

template <InstructionSet Isa>
KernelProgress walk_ks_segments(const unsigned char* in, const unsigned char* end, char* out,
                                TarnelWriter& block_writer) {
    // A local copy, which the compiler keeps in registers: stores through
    // `out` could alias the caller's writer.
    TarnelWriter writer = block_writer;
    // The last code of a chunk may take the chunk's next byte, and a run
    // copied from the chunk's last bytes reads 64: two chunks must remain.
    static_assert(ks_kernel_margin >= 2 * chunk_size);
    const auto remaining = [&] {
        return static_cast<std::size_t>(end - in);
    };
    // Whether the last chunk took the syllable path: a chunk that cannot then
    // goes alone, not as the start of a segment.
    bool after_syllable_chunk = false;
    while (remaining() >= ks_kernel_margin) {
        const std::uint64_t high = Isa::high_bit_mask(in);
        if (high == ~std::uint64_t{0}) {
            const FullChunksWalked walked = walk_full_chunks<Isa>(in, end, out, writer);
            in = walked.progress.in;
            out = walked.progress.out;
            writer = walked.writer;
            continue;
        }
        const SyllableChunk taken = syllable_chunk(in, out, writer, high, remaining());
        if (taken.consumed != 0) [[likely]] {
            in += taken.consumed;
            out = taken.out;
            writer = taken.writer;
            after_syllable_chunk = true;
            continue;
        }
        // A chunk of codes alone goes by itself: it may be one of 32
        // syllables or 32 Hanja codes, which have paths of their own.
        if (!std::exchange(after_syllable_chunk, false) &&
            remaining() >= segment_size + ks_kernel_margin) {
            const SegmentWalked walked = walk_segment<Isa>(in, out, writer, high);
            in = walked.progress.in;
            out = walked.progress.out;
            writer = walked.writer;
            continue;
        }
        walk_chunk<Isa>(in, out, writer, high);
    }
    block_writer = writer;
    return {in, out};
}

} // namespace
} // namespace hanfold
