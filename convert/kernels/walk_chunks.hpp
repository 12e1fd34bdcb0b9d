// The KS walk of the kernels. A chunk of mixed text is walked code by
// code: its codes are found from its high-bit mask, and each step takes the
// ASCII run before a code, copied whole with the kernel's widest store, and
// then the code. The group is closed before a run without a branch, so that
// the edges of Hangul groups, at every space, cost no mispredictions. A
// chunk of dense Korean text is walked token by token, each step one ASCII
// byte or one code, found from the mask without a branch. A kernel that
// packs lists in the vector unit walks 16 chunks at a time over the list of
// their codes instead (walk_segment).
//
// A kernel's file includes kernel_base.hpp, then opens its instruction-set
// region and includes this: what is defined here has internal linkage and is
// built for that instruction set alone, and what it calls from the shared
// headers is built for the baseline and inlined.
#pragma once

// chunk_ops.hpp checks that kernel_base.hpp came first.
#include "isa/chunk_ops.hpp"

namespace hanfold {
namespace {

// The leads of the Hangul rows and of the Hanja rows, for the kernels' range
// tests.
inline constexpr ByteRange syllable_leads_range = {tables::first_syllable_lead,
                                                   tables::last_syllable_lead};
inline constexpr ByteRange hanja_leads_range = {tables::first_hanja_lead, tables::last_hanja_lead};

// From this many high bytes in a chunk on (20 codes and 24 ASCII bytes), the
// token walk is the faster: measured on the four bench corpora, with little
// difference between 32 and 48.
inline constexpr int dense_chunk_high_bytes = 40;

// Vector is a kernel: the primitives of its instruction set (chunk_ops.hpp),
// and the paths it adds to the walk, each named by a flag of its own, which
// checked_paths holds against the members that the path needs:
// - code_range_tests: a chunk of 32 syllables, or of 32 Hanja codes, is told
//   by one range test and taken whole;
// - syllable_run_texts: put_syllables_after_syllable(in, out) writes the codes at
//   bytes 2..63 of such a chunk of syllables;
// - hanja_spelling: spell_hanja(in, out, writer) writes such a chunk of Hanja;
// - segment_walk: put_code_entries(...) packs a chunk's codes into the segment
//   walk's list (walk_segment);
// - syllable_path: syllable_chunk(in, out, group_open, high, room) writes a
//   chunk of syllables and ASCII in the vector unit, and the chunks of that
//   kind after it that the `room` bytes from `in` leave the walk's margin.
template <typename Vector>
constexpr bool checked_paths() {
    static_assert(Vector::syllable_run_texts == requires(const unsigned char* in, char* out) {
        { Vector::put_syllables_after_syllable(in, out) } -> std::same_as<char*>;
    });
    static_assert(Vector::hanja_spelling ==
                  requires(const unsigned char* in, char* out, TarnelWriter& writer) {
                      { Vector::spell_hanja(in, out, writer) } -> std::same_as<char*>;
                  });
    static_assert(!(Vector::syllable_run_texts || Vector::hanja_spelling) ||
                      Vector::code_range_tests,
                  "the chunks of 32 codes are told by the range tests");
    static_assert(Vector::segment_walk == requires(std::uint16_t * entries, std::uint64_t mask) {
        {
            Vector::put_code_entries(entries, mask, mask, mask, mask, 0U)
            } -> std::same_as<std::size_t>;
    });
    static_assert(
        Vector::syllable_path == requires(const unsigned char* in, char* out, std::uint64_t high) {
            Vector::syllable_chunk(in, out, TarnelWriter(Unmapped::marker), high, std::size_t{0});
        });
    return true;
}

// One chunk from `in`, which begins a token, its high-bit mask `high`; `in`
// and `out` move past it.
template <typename Vector>
void walk_chunk(const unsigned char*& in, char*& out, TarnelWriter& writer, std::uint64_t high) {
    // An ASCII run within the chunk, the group closed before it.
    const auto put_run = [&writer](char* to, const unsigned char* from, std::size_t count) {
        to = writer.close_group_before_run(to, count);
        copy_ascii<Vector>(to, from, count);
        return to + count;
    };
    if constexpr (Vector::code_range_tests) {
        if (high == ~std::uint64_t{0}) {
            // A chunk of 32 syllables, one group: nothing to test per token.
            if (all_codes_in<Vector>(in, syllable_leads_range)) {
                out = convert_ks_token(writer, out, in);
                if constexpr (Vector::syllable_run_texts) {
                    out = Vector::put_syllables_after_syllable(in, out);
                } else {
                    for (std::size_t at = 2; at < chunk_size; at += 2)
                        out = TarnelWriter::put_token_in_form(out, ks_token_id(in + at),
                                                              Form::after_syllable);
                }
                in += chunk_size;
                return;
            }
            // A chunk of 32 Hanja codes, every one unmapped.
            if (all_codes_in<Vector>(in, hanja_leads_range)) {
                if constexpr (Vector::hanja_spelling) {
                    out = Vector::spell_hanja(in, out, writer);
                } else {
                    for (std::size_t at = 0; at < chunk_size; at += 2)
                        out = writer.put_unmapped_code(out, in[at], in[at + 1]);
                }
                in += chunk_size;
                return;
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
        return;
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

// A segment is 16 chunks. A kernel that can pack the places of a chunk's
// codes into a list (put_code_entries) walks a segment code by code over
// that list: the walk's one loop runs for the whole segment, so its end is
// mispredicted once a segment and not once a chunk, and no chunk chooses
// between walks. Measured faster than the chunk walks on prose and on mixed
// text alike; a segment is begun wherever a chunk has an ASCII byte.
inline constexpr std::size_t segment_chunks = 16;
inline constexpr std::size_t segment_size = segment_chunks * chunk_size;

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

// The leads among `leads`, places in the 64 bytes at `chunk`, whose codes are
// syllables, told by their bytes alone: the tables prove that exactly the
// codes of the Hangul rows are syllables.
template <typename Vector>
std::uint64_t syllable_leads(const unsigned char* chunk, std::uint64_t leads) {
    return leads &
           Vector::bytes_in_range(chunk, tables::first_syllable_lead, tables::last_syllable_lead) &
           Vector::bytes_in_range(chunk + 1, 0xA1, 0xFE);
}

struct EntriesWalked {
    char* out;
    std::size_t at; // the place after the last code
};

// The codes of a segment's list, each with the ASCII run before it. Out of
// line, so that its loop has the registers to itself. `writer` is a copy:
// the group's state comes from the entries.
template <typename Vector>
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
            copy_run<Vector>(out, in + at, run);
            std::memcpy(out + run, tarnel::group_start.data(), tarnel::group_start.size());
            const std::size_t text_at = run + (bits & entry_form_bit);
            const std::uint64_t text =
                kernels::syllable_texts.texts[kernels::syllable_text_place(in[lead], in[lead + 1])];
            std::memcpy(out + text_at, &text, sizeof text);
            out += text_at + (text >> kernels::text_length_shift) + (bits & entry_closes_bit);
        } else {
            out = copy_run<Vector>(out, in + at, run);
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
    KernelProgress progress;
    TarnelWriter writer; // after the segment
};

// The segment at `in`, which begins a token, the high-bit mask of its first
// chunk `first_high`. The writer is taken by value and its state handed
// back, so that the caller's writer never has its address taken and stays
// in registers.
template <typename Vector>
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
        const std::uint64_t high = chunk == 0 ? first_high : Vector::high_bit_mask(p);
        const std::uint64_t leads = lead_bytes(high & ~carry);
        syllables = syllable_leads<Vector>(p, leads);
        const std::uint64_t after_syllable = syllables << 2 | syllables_before >> 62;
        // The token after a code that ends the chunk begins at byte 64 or 65.
        const std::uint64_t code_follows = leads >> 2 | std::uint64_t{p[chunk_size] >= 0x80} << 62 |
                                           std::uint64_t{p[chunk_size + 1] >= 0x80} << 63;
        closing = syllables & ~code_follows;
        count += Vector::put_code_entries(entries + count, leads, ~after_syllable, closing,
                                          syllables, static_cast<unsigned>(chunk * chunk_size));
        carry = leads >> 63;
        syllables_before = syllables;
    }
    // A segment that begins with ASCII where the group is open closes it.
    *out = tarnel::group_end;
    out += writer.group_open() && opens_with_ascii;
    const auto [walked_out, at] = walk_entries<Vector>(entries, entries + count, in, out, writer);
    out = walked_out;
    // The segment ends after the last chunk, or a byte later where that
    // chunk's last code takes the next byte.
    const std::size_t segment_end = segment_size + carry;
    const std::size_t last_run = segment_end - at;
    out = copy_run<Vector>(out, in + at, last_run);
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
// out of line for a kernel with the syllable path, whose run of chunks,
// inlined beside them, took their registers (on Zen 5 chunks of 32 Hanja
// codes ran 5 to 8% slower so). The writer is taken by value and handed
// back, so that the caller's never has its address taken.
template <typename Vector>
[[gnu::noinline]] FullChunksWalked walk_full_chunks(const unsigned char* in,
                                                    const unsigned char* end, char* out,
                                                    TarnelWriter writer) {
    do
        walk_chunk<Vector>(in, out, writer, ~std::uint64_t{0});
    while (static_cast<std::size_t>(end - in) >= ks_kernel_margin &&
           Vector::high_bit_mask(in) == ~std::uint64_t{0});
    return {{in, out}, writer};
}

template <typename Vector>
KernelProgress walk_chunks(const unsigned char* in, const unsigned char* end, char* out,
                           TarnelWriter& block_writer) {
    static_assert(checked_paths<Vector>());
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
        const std::uint64_t high = Vector::high_bit_mask(in);
        if constexpr (Vector::syllable_path) {
            if (high == ~std::uint64_t{0}) {
                const FullChunksWalked walked = walk_full_chunks<Vector>(in, end, out, writer);
                in = walked.progress.in;
                out = walked.progress.out;
                writer = walked.writer;
                continue;
            }
            const auto taken = Vector::syllable_chunk(in, out, writer, high, remaining());
            if (taken.consumed != 0) [[likely]] {
                in += taken.consumed;
                out = taken.out;
                writer = taken.writer;
                after_syllable_chunk = true;
                continue;
            }
        }
        if constexpr (Vector::segment_walk) {
            // A chunk of codes alone goes by itself: it may be one of 32
            // syllables or 32 Hanja codes, which have paths of their own.
            if (high != ~std::uint64_t{0} && !std::exchange(after_syllable_chunk, false) &&
                remaining() >= segment_size + ks_kernel_margin) {
                const SegmentWalked walked = walk_segment<Vector>(in, out, writer, high);
                in = walked.progress.in;
                out = walked.progress.out;
                writer = walked.writer;
                continue;
            }
        }
        walk_chunk<Vector>(in, out, writer, high);
    }
    block_writer = writer;
    return {in, out};
}

} // namespace
} // namespace hanfold
