#include "ks_reader.hpp"

#include <bit>

#include "scan.hpp"

namespace hanfold {

namespace {

constexpr unsigned char missing_second_byte = 0xFF;

} // namespace

// The input goes in chunks of 64 bytes, each read once into a mask of its
// high bits. In a chunk of Korean text the tokens are taken one per step with
// no branch that depends on the text: whether a token is one byte or two is
// its bit in the mask, held in a register, so finding the next token never
// waits on a load. A chunk that is mostly ASCII is taken run by run instead,
// and one that is all ASCII is copied whole. The last bytes of a block take
// the same step one token at a time.
char* KsReader::read(const unsigned char* p, std::size_t size, char* out,
                     TarnelWriter& block_writer) {
    // A local copy, which the compiler keeps in registers: stores through
    // `out` could alias the caller's writer.
    TarnelWriter writer = block_writer;
    const unsigned char* const end = p + size;
    if (p != end && has_pending_lead_) {
        has_pending_lead_ = false;
        const unsigned char code[2] = {pending_lead_, *p++};
        out = convert_ks_token(writer, out, code);
    }
    // A chunk's last token may be a code that begins at its last byte: a
    // chunk needs 65 bytes before the end.
    while (static_cast<std::size_t>(end - p) > chunk_size) {
        const std::uint64_t high = scan::high_bit_mask(p);
        if (high == 0) {
            out = writer.put_ascii(out, p, chunk_size);
            p += chunk_size;
            continue;
        }
        std::size_t at = 0;
        if (std::popcount(high) < static_cast<int>(chunk_size / 4)) {
            // Mostly ASCII: copy each run of it whole.
            while (at < chunk_size) {
                const std::uint64_t ahead = high >> at;
                if ((ahead & 1U) == 0) {
                    const std::size_t run = ahead == 0
                                                ? chunk_size - at
                                                : static_cast<std::size_t>(std::countr_zero(ahead));
                    out = writer.put_ascii(out, p + at, run);
                    at += run;
                    continue;
                }
                out = convert_ks_token(writer, out, p + at);
                at += 2;
            }
        } else {
            do {
                const std::size_t id = ks_token_id(p + at);
                at = next_token(high, at);
                // An unmapped token is always a code: its two bytes end at `at`.
                out = put_ks_token(writer, out, id, p + at - 2);
            } while (at < chunk_size);
        }
        p += at;
    }
    while (p < end) {
        if (*p >= 0x80 && end - p < 2) {
            has_pending_lead_ = true;
            pending_lead_ = *p;
            break;
        }
        const unsigned char token[2] = {p[0], end - p > 1 ? p[1] : std::uint8_t{0}};
        out = convert_ks_token(writer, out, token);
        p += *p >= 0x80 ? 2 : 1;
    }
    block_writer = writer;
    return out;
}

char* KsReader::finish(char* out, TarnelWriter& writer) {
    if (has_pending_lead_) {
        has_pending_lead_ = false;
        const unsigned char code[2] = {pending_lead_, missing_second_byte};
        out = convert_ks_token(writer, out, code);
    }
    return out;
}

} // namespace hanfold
