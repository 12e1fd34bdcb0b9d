// The UTF-8 walk of the kernels, over chunks of 64 bytes, for as long as the
// text holds only what it takes: ASCII, and well-formed three-byte sequences
// (every syllable, most of what Korean text holds) whose character
// put_mapped_scalar takes. It stops at anything else, and where a chunk and
// the walk's margin no longer remain, and leaves that to the reader's one
// step, which handles every case.
//
// A chunk is read once into the masks of its byte classes, and goes to one of
// four walks. A chunk of ASCII alone is one copy. When its leads (E1..EF) and
// continuation bytes fit together, each lead followed by two continuation
// bytes and nothing else high, every sequence in it is well formed: then a
// chunk of dense Korean text is walked character by character, ASCII bytes
// too, from the mask of the bytes that begin one and the scalars decoded at
// every place at once, so that no step branches on the text; and a sparse
// chunk lead by lead, with the ASCII run before each copied whole and the
// group closed before it without a branch. Any other chunk is checked
// sequence by sequence.
//
// Each walk returns how far it took the chunk, and where it stopped at a
// character that it leaves says so in the walk's state.
//
// `Isa` is a kernel: the primitives of its instruction set and, where it
// has one, its path for a well-formed chunk (Utf8ChunkPath below), which
// takes the chunk in place of the dense and sparse walks, built from them.
//
// A kernel's file includes kernel_base.hpp, then opens its instruction-set
// region and includes this, as for walk_chunks.hpp.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "isa/chunk.hpp"
#include "isa/chunk_ops.hpp"
#include "kernel.hpp"
#include "tarnel_writer.hpp"
#include "utf8_scalar.hpp"
#include "walk_sizes.hpp"

namespace hanfold {
namespace {

// A sequence that begins in a chunk may end 2 bytes past it, and its scalar
// is loaded with the byte after it; an ASCII run that begins at the chunk's
// last byte is copied least_copy bytes at least.
template <InstructionSet Isa>
inline constexpr std::size_t utf8_walk_margin = chunk_size +
                                                std::max<std::size_t>(3, Isa::least_copy);

// Where the walk stands: a copy of the writer, which the compiler keeps in
// registers (stores through `out` could alias the caller's), whether the last
// character was a syllable without a final, and the end of the output.
struct Utf8Walk {
    TarnelWriter writer;
    bool takes_final = false;
    char* out = nullptr;
    bool stopped = false; // at a character that the walk does not take
};

inline unsigned is_continuation(unsigned byte) {
    return static_cast<unsigned>((byte & 0xC0U) == 0x80U);
}

// The character of `scalar` written, or false where the walk does not take
// it.
inline bool put_character_at(Utf8Walk& walk, char32_t scalar) {
    char* const next = put_mapped_scalar(walk.writer, walk.out, scalar, walk.takes_final);
    if (next == nullptr) {
        walk.stopped = true;
        return false;
    }
    walk.out = next;
    return true;
}

// An ASCII run within a chunk, of up to a chunk and maybe empty, the group
// closed before it without a branch.
template <InstructionSet Isa>
void put_ascii_run(Utf8Walk& walk, const unsigned char* from, std::size_t count) {
    walk.out = walk.writer.close_group_before_run(walk.out, count);
    copy_ascii<Isa>(walk.out, from, count);
    walk.out += count;
    walk.takes_final = walk.takes_final && count == 0;
}

// Where a chunk whose sequences are all well formed and three bytes long ends:
// 64, or a byte or two later where its last sequence takes them; 0 for any
// other chunk.
inline std::size_t well_formed_chunk_end(const unsigned char* p, const Utf8Classes& classes) {
    // The bytes after the chunk that its last sequence takes: bit 0 for a
    // sequence from byte 62 or 63, bit 1 too for one from byte 63.
    const auto overhang = static_cast<unsigned>(classes.lead3 >> 62);
    const unsigned spilled = (overhang & 1U) | (overhang >> 1) * 3U;
    const bool well_formed =
        (classes.high & ~classes.continuation & ~classes.lead3) == 0 &&
        classes.continuation == (classes.lead3 << 1 | classes.lead3 << 2) &&
        (spilled & ~(is_continuation(p[64]) | is_continuation(p[65]) << 1)) == 0;
    return well_formed ? chunk_size + (spilled & 1U) + (spilled >> 1) : 0;
}

template <InstructionSet Isa>
std::size_t walk_ascii_chunk(Utf8Walk& walk, const unsigned char* p) {
    walk.out = walk.writer.put_group_end(walk.out);
    copy_ascii<Isa>(walk.out, p, chunk_size);
    walk.out += chunk_size;
    walk.takes_final = false;
    return chunk_size;
}

// Character by character, from the scalars of every place.
inline std::size_t walk_dense_chunk(Utf8Walk& walk, const unsigned char* p,
                                    const Utf8Classes& classes, std::size_t chunk_end) {
    alignas(16) std::uint16_t scalars[chunk_size];
    utf8_scalars(p, scalars);
    std::uint64_t starts = ~classes.continuation;
    do {
        const auto at = static_cast<std::size_t>(std::countr_zero(starts));
        starts &= starts - 1;
        if (!put_character_at(walk, scalars[at]))
            return at;
    } while (starts != 0);
    return chunk_end;
}

// Lead by lead, each with the ASCII run before it, the scalar of the lead at
// byte n of the chunk `scalar_at(n)`.
template <InstructionSet Isa, typename ScalarAt>
std::size_t walk_sparse_chunk(Utf8Walk& walk, const unsigned char* p, const Utf8Classes& classes,
                              std::size_t chunk_end, ScalarAt scalar_at) {
    std::size_t at = 0;
    std::uint64_t leads = classes.lead3;
    do {
        const auto lead = static_cast<std::size_t>(std::countr_zero(leads));
        leads &= leads - 1;
        put_ascii_run<Isa>(walk, p + at, lead - at);
        if (!put_character_at(walk, scalar_at(lead)))
            return lead;
        at = lead + 3;
    } while (leads != 0);
    if (at < chunk_size)
        put_ascii_run<Isa>(walk, p + at, chunk_size - at);
    return chunk_end;
}

// Run by run, each sequence checked, up to the first that the walk does not
// take.
template <InstructionSet Isa>
std::size_t walk_checked_chunk(Utf8Walk& walk, const unsigned char* p, const Utf8Classes& classes) {
    std::size_t at = 0;
    do {
        const std::uint64_t ahead = classes.high >> at;
        if ((ahead & 1U) == 0) {
            const std::size_t run =
                ahead == 0 ? chunk_size - at : static_cast<std::size_t>(std::countr_zero(ahead));
            put_ascii_run<Isa>(walk, p + at, run);
            at += run;
            continue;
        }
        const unsigned char* const q = p + at;
        const bool three_bytes = ((classes.lead3 >> at) & 1U) != 0 && is_continuation(q[1]) != 0 &&
                                 is_continuation(q[2]) != 0;
        if (!three_bytes) {
            walk.stopped = true;
            return at;
        }
        if (!put_character_at(walk, three_byte_scalar<Isa>(q)))
            return at;
        at += 3;
    } while (at < chunk_size);
    return at;
}

// A well-formed chunk that ends at `chunk_end`: the dense walk, or the walk
// lead by lead, each lead's scalar decoded on its own.
template <InstructionSet Isa>
std::size_t walk_well_formed_chunk(Utf8Walk& walk, const unsigned char* p,
                                   const Utf8Classes& classes, std::size_t chunk_end) {
    if (Isa::count_bits(classes.high) >= dense_character_chunk_high_bytes)
        return walk_dense_chunk(walk, p, classes, chunk_end);
    return walk_sparse_chunk<Isa>(walk, p, classes, chunk_end, [p](std::size_t lead) {
        return three_byte_scalar<Isa>(p + lead);
    });
}

// A kernel's path for a well-formed chunk, in place of walk_well_formed_chunk.
template <typename Isa>
concept Utf8ChunkPath = requires(Utf8Walk& walk, const unsigned char* p, const Utf8Classes& classes,
                                 std::size_t chunk_end) {
    { Isa::put_well_formed_chunk(walk, p, classes, chunk_end) } -> std::same_as<std::size_t>;
};

template <InstructionSet Isa>
std::size_t walk_utf8_chunk(Utf8Walk& walk, const unsigned char* p) {
    const Utf8Classes classes = utf8_classes<Isa>(p);
    if (classes.high == 0)
        return walk_ascii_chunk<Isa>(walk, p);
    const std::size_t chunk_end = well_formed_chunk_end(p, classes);
    if (chunk_end == 0)
        return walk_checked_chunk<Isa>(walk, p, classes);
    if constexpr (Utf8ChunkPath<Isa>)
        return Isa::put_well_formed_chunk(walk, p, classes, chunk_end);
    else
        return walk_well_formed_chunk<Isa>(walk, p, classes, chunk_end);
}

template <InstructionSet Isa>
KernelProgress walk_utf8(const unsigned char* p, const unsigned char* end, char* out,
                         TarnelWriter& block_writer, bool& block_takes_final) {
    Utf8Walk walk{block_writer, block_takes_final, out};
    while (static_cast<std::size_t>(end - p) >= utf8_walk_margin<Isa> && !walk.stopped)
        p += walk_utf8_chunk<Isa>(walk, p);
    block_writer = walk.writer;
    block_takes_final = walk.takes_final;
    return {p, walk.out};
}

} // namespace
} // namespace hanfold
