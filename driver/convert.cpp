#include "convert.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "chunk_scan.hpp"
#include "code_index.hpp"
#include "token_texts.hpp"

namespace hanfold {

namespace {

using tables::TokenOutput;

constexpr unsigned missing_second_byte = 0xFF;

const char* find_in_index(const char* key, bool syllable) {
    if (key[0] == '\0' || key[1] == '\0')
        return nullptr;
    const std::size_t slot =
        tables::index_slot(static_cast<unsigned char>(key[0]), static_cast<unsigned char>(key[1]));
    if (slot == tables::index_size)
        return nullptr;
    const std::uint16_t row = tables::row_index.rows[slot];
    if (row == tables::no_row || (row < tables::symbol_rows_first) != syllable)
        return nullptr;
    return tables::row_value(row);
}

// Two lowercase hex digits for every byte value.
constexpr std::array<std::array<char, 2>, 256> hex_pairs = [] {
    constexpr char digits[] = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> pairs{};
    for (unsigned byte = 0; byte < pairs.size(); ++byte)
        pairs[byte] = {digits[byte >> 4], digits[byte & 15]};
    return pairs;
}();

// What an unmapped code writes, once the group has been closed.
char* put_unmapped(char* out, unsigned lead, unsigned second, UnmappedPolicy policy) {
    if (!policy.show_unmapped)
        return out;
    if (policy.geta_for_unmapped) {
        constexpr char geta_mark[2] = {'\x81', '\xAC'};
        std::memcpy(out, geta_mark, sizeof geta_mark);
        return out + sizeof geta_mark;
    }
    char marker[8] = {'[', '0', 'x', 0, 0, 0, 0, ']'};
    std::memcpy(marker + 3, hex_pairs[lead].data(), 2);
    std::memcpy(marker + 5, hex_pairs[second].data(), 2);
    std::memcpy(out, marker, sizeof marker);
    return out + sizeof marker;
}

// ASCII bytes are written unchanged, NUL and control characters included.
inline char* put_ascii(char* out, const unsigned char* bytes, std::size_t count) {
    std::memcpy(out, bytes, count);
    return out + count;
}

// Where the token after the one at byte `at` begins: one byte on, or two
// when bit `at` of the high-bit mask is set. On x86-64 this is a bit test
// and an add with carry, two cycles on the loop's critical path instead of
// four for a shift, a mask and two adds.
inline std::size_t next_token(std::uint64_t high, std::size_t at) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(HANFOLD_PORTABLE)
    asm("bt %[at], %[high]\n\tadc $1, %[at]" : [at] "+r"(at) : [high] "r"(high) : "cc");
    return at;
#else
    return at + 1 + ((high >> at) & 1U);
#endif
}

// Writes token `id` after a syllable (after_other 0) or after anything else.
inline char* put_token(char* out, std::size_t id, std::size_t after_other) {
    const TokenOutput& output = tables::token_outputs[2 * id + after_other];
    std::memcpy(out, output.text, sizeof output);
    return out + output.length;
}

} // namespace

const char* find_syllable(const char* key) {
    return find_in_index(key, true);
}

const char* find_symbol(const char* key) {
    return find_in_index(key, false);
}

char* Converter::convert_pair(char* out, unsigned lead, unsigned second) {
    const std::uint16_t id = tables::token_ids[tables::pair_slot(lead, second)];
    if (id == tables::unmapped_id) {
        out = end_group(out);
        return put_unmapped(out, lead, second, policy_);
    }
    out = put_token(out, id, in_hangul_group_ ? 0 : 1);
    in_hangul_group_ = tables::is_syllable_id(id);
    return out;
}

char* Converter::end_group(char* out) {
    if (in_hangul_group_) {
        in_hangul_group_ = false;
        *out++ = '}';
    }
    return out;
}

// The input goes in chunks of 64 bytes, each read once into a mask of its
// high bits. In a chunk of Korean text the tokens are taken one per step with
// no branch that depends on the text: whether a token is one byte or two is
// its bit in the mask, held in a register, so finding the next token never
// waits on a load; its output is two loads (its id, then its text after the
// token before) and one store. A chunk that is mostly ASCII is taken run by
// run instead, and one that is all ASCII is copied whole. Unmapped codes leave
// the common path; the last bytes of a block take the plain one.
char* Converter::convert(const char* in, std::size_t size, char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    const auto* const end = p + size;
    if (p != end && has_pending_lead_) {
        has_pending_lead_ = false;
        out = convert_pair(out, pending_lead_, *p++);
    }
    // The state lives in locals here: stores through `out` may alias the
    // members, which would otherwise be reloaded after every byte written.
    std::size_t after_other = in_hangul_group_ ? 0 : 1; // 0: the group is open
    std::uint64_t last_lead = in_double_run_ ? 1 : 0;   // the last token was a code
    const auto close_group = [&] {
        if (after_other == 0)
            *out++ = '}';
        after_other = 1;
    };
    const auto put_unmapped_token = [&](const unsigned char* code) {
        close_group();
        out = put_unmapped(out, code[0], code[1], policy_);
    };
    // A chunk's last token may be a code that begins at its last byte, and
    // the token loads read two bytes: a chunk needs 65 bytes before the end.
    while (end - p > chunk_size) {
        const std::uint64_t high = high_bit_mask(p);
        if (high == 0) {
            close_group();
            last_lead = 0;
            out = put_ascii(out, p, chunk_size);
            p += chunk_size;
            continue;
        }
        if (std::popcount(high) < chunk_size / 4) {
            // Mostly ASCII: copy each run of it whole.
            int at = 0;
            while (at < chunk_size) {
                const std::uint64_t ahead = high >> at;
                if ((ahead & 1U) == 0) {
                    const int run = ahead == 0 ? chunk_size - at : std::countr_zero(ahead);
                    close_group();
                    last_lead = 0;
                    out = put_ascii(out, p + at, static_cast<std::size_t>(run));
                    at += run;
                    continue;
                }
                last_lead = 1;
                std::uint16_t pair;
                std::memcpy(&pair, p + at, 2);
                const std::uint16_t id = tables::token_ids[pair];
                if (id == tables::unmapped_id) {
                    put_unmapped_token(p + at);
                } else {
                    out = put_token(out, id, after_other);
                    after_other = tables::is_syllable_id(id) ? 0 : 1;
                }
                at += 2;
            }
            p += at;
            continue;
        }
        std::size_t at = 0;
        do {
            std::uint16_t pair;
            std::memcpy(&pair, p + at, 2);
            const std::size_t id = tables::token_ids[pair];
            at = next_token(high, at);
            if (id == tables::unmapped_id) {
                put_unmapped_token(p + at - 2); // always a two-byte code
                continue;
            }
            out = put_token(out, id, after_other);
            // A number, not a branch, which would be mispredicted at every
            // edge of a group.
            after_other = tables::is_syllable_id(id) ? 0 : 1;
        } while (at < chunk_size);
        last_lead = last_token_is_code(high) ? 1 : 0;
        p += at;
    }
    in_hangul_group_ = after_other == 0;
    in_double_run_ = last_lead != 0;

    while (p < end) {
        if (*p < 0x80) {
            out = end_run(out);
            out = put_ascii(out, p++, 1);
            continue;
        }
        in_double_run_ = true;
        if (end - p < 2) {
            has_pending_lead_ = true;
            pending_lead_ = *p;
            break;
        }
        out = convert_pair(out, p[0], p[1]);
        p += 2;
    }
    return out;
}

char* Converter::end_run(char* out) {
    if (!in_double_run_)
        return out;
    in_double_run_ = false;
    return end_group(out);
}

char* Converter::finish(char* out) {
    if (has_pending_lead_) {
        has_pending_lead_ = false;
        out = convert_pair(out, pending_lead_, missing_second_byte);
    }
    return end_run(out);
}

} // namespace hanfold
