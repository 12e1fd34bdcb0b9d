#include "utf8_reader.hpp"

#include <cstdint>

#include "letters.hpp"
#include "token_table.hpp"
#include "utf8_scalar.hpp"

namespace hanfold {

namespace {

using State = Utf8Reader::State;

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
                tables::syllable_of(state.pending_initial - tables::first_initial_jamo,
                                    scalar - tables::first_medial_jamo);
            state.pending_initial = 0;
            state.takes_final = true;
            return writer.put_token(out, tables::syllable_ids[s]);
        }
        out = flush_initial(writer, out, state);
    }
    const bool takes_final = state.takes_final;
    if (scalar < 0x10000)
        if (char* const next = put_mapped_scalar(writer, out, scalar, state.takes_final))
            return next;
    state.takes_final = false;
    switch (id) {
    case tables::initial_jamo_id:
        state.pending_initial = scalar;
        return out;
    case tables::final_jamo_id:
        if (takes_final)
            return writer.put_final_letters(
                out, tables::final_letters[scalar - tables::final_jamo_base]);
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
            const KernelProgress progress = kernel_(p, end, out, writer, state_.takes_final);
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
