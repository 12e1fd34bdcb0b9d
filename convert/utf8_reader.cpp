#include "utf8_reader.hpp"

#include <bit>
#include <cstdint>

#include "scan.hpp"
#include "token_table.hpp"

namespace hanfold {

namespace {

// From this many high bytes in a chunk on (about 15 three-byte characters
// and 20 ASCII bytes), the character walk is faster than the walk lead by
// lead. It counts the bytes of UTF-8 sequences, not the KS kernels' two-byte
// codes, so it is a threshold of its own.
constexpr int dense_character_chunk_high_bytes = 44;

using State = Utf8Reader::State;

constexpr char32_t initial_base = 0x1100;
constexpr char32_t medial_base = 0x1161;
constexpr char32_t final_base = 0x11A7;
constexpr char32_t byte_order_mark = 0xFEFF;

// The sequence at p, of which `available` bytes can be read.
struct Sequence {
    enum Kind { character, malformed, cut_short } kind;
    char32_t scalar;
    std::size_t length;
};

// Unicode's well-formed sequences: the second byte's range depends on the
// lead, which rules out overlongs, surrogates and scalars past U+10FFFF.
Sequence decode(const unsigned char* p, std::size_t available) {
    const unsigned lead = p[0];
    if (lead < 0x80)
        return {Sequence::character, lead, 1};
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    char32_t scalar = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        scalar = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        scalar = lead & 0x0FU;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        scalar = lead & 0x07U;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {Sequence::malformed, 0, 1}; // a continuation byte, C0, C1, F5..FF
    }
    for (std::size_t n = 1; n < length; ++n) {
        if (n == available)
            return {Sequence::cut_short, 0, n};
        const unsigned byte = p[n];
        if (byte < low || byte > high)
            return {Sequence::malformed, 0, 1};
        scalar = scalar << 6 | (byte & 0x3FU);
        low = 0x80;
        high = 0xBF;
    }
    return {Sequence::character, scalar, length};
}

// Writes an initial that found no medial.
char* flush_initial(TarnelWriter& writer, char* out, State& state) {
    if (state.pending_initial != 0) {
        out = writer.put_unmapped_char(out, state.pending_initial);
        state.pending_initial = 0;
    }
    return out;
}

char* put_malformed(TarnelWriter& writer, char* out, State& state, unsigned byte) {
    out = flush_initial(writer, out, state);
    state.takes_final = false;
    state.at_start = false;
    return writer.put_unmapped_byte(out, byte);
}

// One character, whatever it is: the step that every path comes down to.
char* put_character(TarnelWriter& writer, char* out, State& state, char32_t scalar) {
    if (state.at_start) {
        state.at_start = false;
        if (scalar == byte_order_mark)
            return out;
    }
    const std::uint16_t entry = scalar < 0x10000 ? tables::bmp_entries[scalar] : tables::foreign_id;
    const std::size_t id = entry & tables::entry_id_mask;
    if (state.pending_initial != 0) {
        if (id == tables::medial_jamo_id) {
            const std::size_t s =
                tables::syllable_of(state.pending_initial - initial_base, scalar - medial_base);
            state.pending_initial = 0;
            state.takes_final = true;
            return writer.put_token(out, tables::syllable_ids[s]);
        }
        out = flush_initial(writer, out, state);
    }
    const bool takes_final = state.takes_final;
    state.takes_final = (entry & tables::takes_final) != 0;
    if (id < tables::unmapped_id)
        return writer.put_token(out, id);
    switch (id) {
    case tables::unmapped_id: {
        const unsigned code = tables::bmp_ks_codes[scalar];
        return writer.put_unmapped_code(out, code >> 8, code & 0xFFU);
    }
    case tables::initial_jamo_id:
        state.pending_initial = scalar;
        return out;
    case tables::final_jamo_id:
        if (takes_final)
            return writer.put_final_letters(out, tables::final_letters[scalar - final_base]);
        return writer.put_unmapped_char(out, scalar);
    default: // foreign, or a medial without its initial
        return writer.put_unmapped_char(out, scalar);
    }
}

struct Step {
    char* out;
    std::size_t taken; // 0 when the sequence is cut short and must wait for more
};

// The sequence at p, `available` bytes readable, at least one.
Step step(TarnelWriter& writer, char* out, State& state, const unsigned char* p,
          std::size_t available) {
    const Sequence sequence = decode(p, available);
    switch (sequence.kind) {
    case Sequence::character:
        return {put_character(writer, out, state, sequence.scalar), sequence.length};
    case Sequence::malformed:
        return {put_malformed(writer, out, state, p[0]), 1};
    case Sequence::cut_short:
        break;
    }
    return {out, 0};
}

// The fast walk over chunks of 64 bytes, for as long as the text holds only
// what it takes: ASCII, and well-formed three-byte sequences (every syllable,
// most of what Korean text holds) whose character is a plain token or a KS
// code that no table holds. It stops at anything else, and where fewer than
// a chunk and 32 bytes remain, and leaves that to the one step that handles
// every case.
//
// A chunk is read once into the masks of its byte classes. When its leads
// (E1..EF) and continuation bytes fit together, each lead followed by two
// continuation bytes and nothing else high, every sequence in it is well
// formed: then a chunk of dense Korean text is walked character by character,
// ASCII bytes too, from the mask of the bytes that begin one and the scalars
// decoded at every place at once, so that no step branches on the text; and
// a chunk with few high bytes lead by lead, with the ASCII run before each
// copied whole and the group closed before it without a branch. Other chunks
// are walked run by run, each sequence checked.
struct Progress {
    const unsigned char* in;
    char* out;
};

Progress walk_chunks(const unsigned char* p, const unsigned char* end, char* out,
                     TarnelWriter& block_writer, bool& block_takes_final) {
    // Local copies, which the compiler keeps in registers: stores through
    // `out` could alias the caller's.
    TarnelWriter writer = block_writer;
    bool takes_final = block_takes_final;
    // A sequence that begins in a chunk may end 2 bytes past it, and an
    // ASCII run that begins at its last byte is copied a whole store of 32
    // bytes at least.
    constexpr std::size_t ascii_store_bytes = 32;
    constexpr std::size_t margin = chunk_size + ascii_store_bytes;
    // The character of a well-formed sequence: its output written, or false
    // when it is not the walk's to take.
    const auto put_scalar = [&](char32_t scalar) {
        const std::uint16_t entry = tables::bmp_entries[scalar];
        const std::size_t id = entry & tables::entry_id_mask;
        if (id < tables::unmapped_id) {
            out = writer.put_token(out, id);
        } else if (id == tables::unmapped_id) {
            const unsigned code = tables::bmp_ks_codes[scalar];
            out = writer.put_unmapped_code(out, code >> 8, code & 0xFFU);
        } else {
            return false; // a jamo, a surrogate, a character KS lacks
        }
        takes_final = (entry & tables::takes_final) != 0;
        return true;
    };
    const auto put_character_at = [&](const unsigned char* q) {
        return put_scalar((q[0] & 0x0FU) << 12 | (q[1] & 0x3FU) << 6 | (q[2] & 0x3FU));
    };
    const auto is_continuation = [](unsigned byte) {
        return static_cast<unsigned>((byte & 0xC0U) == 0x80U);
    };
    while (static_cast<std::size_t>(end - p) >= margin) {
        const Utf8Classes classes = scan::utf8_classes(p);
        if (classes.high == 0) {
            out = writer.put_ascii(out, p, chunk_size);
            takes_final = false;
            p += chunk_size;
            continue;
        }
        // The bytes after the chunk that its last sequence takes: bit 0 for
        // a sequence from byte 62 or 63, bit 1 too for one from byte 63.
        const auto overhang = static_cast<unsigned>(classes.lead3 >> 62);
        const unsigned spilled = (overhang & 1U) | (overhang >> 1) * 3U;
        const bool well_formed =
            (classes.high & ~classes.continuation & ~classes.lead3) == 0 &&
            classes.continuation == (classes.lead3 << 1 | classes.lead3 << 2) &&
            (spilled & ~(is_continuation(p[64]) | is_continuation(p[65]) << 1)) == 0;
        if (well_formed) {
            if (count_bits_portable(classes.high) >= dense_character_chunk_high_bytes) {
                alignas(16) std::uint16_t scalars[chunk_size];
                scan::utf8_scalars(p, scalars);
                std::uint64_t starts = ~classes.continuation;
                do {
                    const auto at = static_cast<std::size_t>(std::countr_zero(starts));
                    starts &= starts - 1;
                    if (!put_scalar(scalars[at])) {
                        p += at;
                        goto stop;
                    }
                } while (starts != 0);
            } else {
                std::size_t at = 0;
                const auto put_run = [&](std::size_t run_end) {
                    out = writer.put_chunk_ascii(out, p + at, run_end - at);
                    takes_final = takes_final && run_end == at;
                };
                std::uint64_t leads = classes.lead3;
                do {
                    const auto lead = static_cast<std::size_t>(std::countr_zero(leads));
                    leads &= leads - 1;
                    put_run(lead);
                    if (!put_character_at(p + lead)) {
                        p += lead;
                        goto stop;
                    }
                    at = lead + 3;
                } while (leads != 0);
                if (at < chunk_size)
                    put_run(chunk_size);
            }
            p += chunk_size + (spilled & 1U) + (spilled >> 1);
            continue;
        }
        // Some sequence here is not a plain three-byte one: each is checked.
        std::size_t at = 0;
        do {
            const std::uint64_t ahead = classes.high >> at;
            if ((ahead & 1U) == 0) {
                const std::size_t run = ahead == 0
                                            ? chunk_size - at
                                            : static_cast<std::size_t>(std::countr_zero(ahead));
                out = writer.put_chunk_ascii(out, p + at, run);
                takes_final = false;
                at += run;
                continue;
            }
            const unsigned char* const q = p + at;
            const bool three_bytes = ((classes.lead3 >> at) & 1U) != 0 &&
                                     is_continuation(q[1]) != 0 && is_continuation(q[2]) != 0;
            if (!three_bytes || !put_character_at(q))
                break;
            at += 3;
        } while (at < chunk_size);
        p += at;
        if (at < chunk_size)
            break;
    }
stop:
    block_writer = writer;
    block_takes_final = takes_final;
    return {p, out};
}

} // namespace

char* Utf8Reader::read(const unsigned char* p, std::size_t size, char* out, TarnelWriter& writer) {
    const unsigned char* const end = p + size;
    // A sequence cut at the end of the last block takes its rest from here.
    if (partial_size_ > 0 && p != end) {
        const std::size_t own = partial_size_;
        unsigned char joined[4];
        std::size_t joined_size = 0;
        for (; joined_size < own; ++joined_size)
            joined[joined_size] = partial_[joined_size];
        for (const unsigned char* q = p; joined_size < 4 && q != end; ++q)
            joined[joined_size++] = *q;
        const Sequence sequence = decode(joined, joined_size);
        if (sequence.kind == Sequence::cut_short) { // still cut short: a tiny block
            for (; p != end; ++p)
                partial_[partial_size_++] = *p;
        } else {
            partial_size_ = 0;
            if (sequence.kind == Sequence::character) {
                out = put_character(writer, out, state_, sequence.scalar);
                p += sequence.length - own;
            } else {
                // The lead alone is malformed; the bytes after it, all
                // continuation bytes, are read afresh and are malformed too.
                for (std::size_t n = 0; n < own; ++n)
                    out = put_malformed(writer, out, state_, partial_[n]);
            }
        }
    }

    while (p != end) {
        if (state_.pending_initial == 0 && !state_.at_start) {
            const Progress progress = walk_chunks(p, end, out, writer, state_.takes_final);
            p = progress.in;
            out = progress.out;
            if (p == end)
                break;
        }
        const Step result = step(writer, out, state_, p, static_cast<std::size_t>(end - p));
        out = result.out;
        if (result.taken == 0) {
            // Cut short at the end of the block: keep it for the next.
            for (const unsigned char* q = p; q != end; ++q)
                partial_[partial_size_++] = *q;
            break;
        }
        p += result.taken;
    }
    return out;
}

char* Utf8Reader::finish(char* out, TarnelWriter& writer) {
    // A sequence cut short by the end of input: each of its bytes alone.
    for (std::size_t n = 0; n < partial_size_; ++n)
        out = put_malformed(writer, out, state_, partial_[n]);
    partial_size_ = 0;
    return flush_initial(writer, out, state_);
}

} // namespace hanfold
