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
// A kernel may have a path of its own for a chunk of syllables and ASCII
// (utf8_syllable_path: utf8_syllable_chunk(in, out, group_open, classes)),
// which takes such a chunk before the dense and sparse walks, or leaves it.
//
// A kernel's file includes kernel_base.hpp, then opens its instruction-set
// region and includes this, as for walk_chunks.hpp.
#pragma once

// chunk_ops.hpp checks that kernel_base.hpp came first.
#include "isa/chunk_ops.hpp"

namespace hanfold {
namespace {

// From this many high bytes in a chunk on (about 15 three-byte characters
// and 20 ASCII bytes), the character walk is faster than the walk lead by
// lead. It counts the bytes of UTF-8 sequences, not the KS kernels' two-byte
// codes, so it is a threshold of its own.
inline constexpr int dense_character_chunk_high_bytes = 44;

// A sequence that begins in a chunk may end 2 bytes past it, and its scalar
// is loaded with the byte after it; an ASCII run that begins at the chunk's
// last byte is copied least_copy bytes at least.
template <typename Vector>
inline constexpr std::size_t utf8_walk_margin = chunk_size +
                                                std::max<std::size_t>(3, Vector::least_copy);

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
template <typename Vector>
void put_ascii_run(Utf8Walk& walk, const unsigned char* from, std::size_t count) {
    walk.out = walk.writer.close_group_before_run(walk.out, count);
    copy_ascii<Vector>(walk.out, from, count);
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

template <typename Vector>
std::size_t walk_ascii_chunk(Utf8Walk& walk, const unsigned char* p) {
    walk.out = walk.writer.put_group_end(walk.out);
    copy_ascii<Vector>(walk.out, p, chunk_size);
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

// Lead by lead, each with the ASCII run before it. A kernel whose vectors
// decode a chunk's scalars in fewer steps than its leads take one by one
// (sparse_scalars) takes them from there: measured on Zen 5, AVX-512 ran the
// catalogs, prose and mixed text 2 to 4% faster so, beside one bit extract a
// lead, and SSE2 and AVX2 6 to 9% slower beside the plain decode.
template <typename Vector>
std::size_t walk_sparse_chunk(Utf8Walk& walk, const unsigned char* p, const Utf8Classes& classes,
                              std::size_t chunk_end) {
    alignas(16) std::uint16_t scalars[chunk_size];
    if constexpr (Vector::sparse_scalars)
        utf8_scalars(p, scalars);
    std::size_t at = 0;
    std::uint64_t leads = classes.lead3;
    do {
        const auto lead = static_cast<std::size_t>(std::countr_zero(leads));
        leads &= leads - 1;
        put_ascii_run<Vector>(walk, p + at, lead - at);
        const char32_t scalar =
            Vector::sparse_scalars ? char32_t{scalars[lead]} : three_byte_scalar<Vector>(p + lead);
        if (!put_character_at(walk, scalar))
            return lead;
        at = lead + 3;
    } while (leads != 0);
    if (at < chunk_size)
        put_ascii_run<Vector>(walk, p + at, chunk_size - at);
    return chunk_end;
}

// Run by run, each sequence checked, up to the first that the walk does not
// take.
template <typename Vector>
std::size_t walk_checked_chunk(Utf8Walk& walk, const unsigned char* p, const Utf8Classes& classes) {
    std::size_t at = 0;
    do {
        const std::uint64_t ahead = classes.high >> at;
        if ((ahead & 1U) == 0) {
            const std::size_t run =
                ahead == 0 ? chunk_size - at : static_cast<std::size_t>(std::countr_zero(ahead));
            put_ascii_run<Vector>(walk, p + at, run);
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
        if (!put_character_at(walk, three_byte_scalar<Vector>(q)))
            return at;
        at += 3;
    } while (at < chunk_size);
    return at;
}

template <typename Vector>
std::size_t walk_utf8_chunk(Utf8Walk& walk, const unsigned char* p) {
    const Utf8Classes classes = utf8_classes<Vector>(p);
    if (classes.high == 0)
        return walk_ascii_chunk<Vector>(walk, p);
    const std::size_t chunk_end = well_formed_chunk_end(p, classes);
    if (chunk_end == 0)
        return walk_checked_chunk<Vector>(walk, p, classes);
    if constexpr (Vector::utf8_syllable_path) {
        const auto taken = Vector::utf8_syllable_chunk(p, walk.out, walk.writer, classes);
        if (taken.consumed != 0) {
            walk.out = taken.out;
            walk.writer = taken.writer;
            walk.takes_final = taken.takes_final;
            return taken.consumed;
        }
    }
    if (Vector::count_bits(classes.high) >= dense_character_chunk_high_bytes)
        return walk_dense_chunk(walk, p, classes, chunk_end);
    return walk_sparse_chunk<Vector>(walk, p, classes, chunk_end);
}

template <typename Vector>
constexpr bool checked_utf8_paths() {
    static_assert(Vector::utf8_syllable_path ==
                  requires(const unsigned char* in, char* out, const Utf8Classes& classes) {
                      Vector::utf8_syllable_chunk(in, out, TarnelWriter(Unmapped::marker), classes);
                  });
    return true;
}

template <typename Vector>
KernelProgress walk_utf8(const unsigned char* p, const unsigned char* end, char* out,
                         TarnelWriter& block_writer, bool& block_takes_final) {
    static_assert(checked_utf8_paths<Vector>());
    Utf8Walk walk{block_writer, block_takes_final, out};
    while (static_cast<std::size_t>(end - p) >= utf8_walk_margin<Vector> && !walk.stopped)
        p += walk_utf8_chunk<Vector>(walk, p);
    block_writer = walk.writer;
    block_takes_final = walk.takes_final;
    return {p, walk.out};
}

} // namespace
} // namespace hanfold
