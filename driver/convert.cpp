#include "convert.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "code_index.hpp"
#include "token_texts.hpp"

namespace hanfold {

namespace {

using tables::TokenKind;
using tables::TokenText;

constexpr unsigned missing_second_byte = 0xFF;
constexpr std::uint64_t high_bits = 0x8080808080808080U;

const char* find_in_index(const char* key, bool syllable) {
    if (key[0] == '\0' || key[1] == '\0')
        return nullptr;
    const std::size_t slot = tables::index_slot(static_cast<unsigned char>(key[0]),
                                                static_cast<unsigned char>(key[1]));
    if (slot == tables::index_size)
        return nullptr;
    const std::uint16_t row = tables::row_index.rows[slot];
    if (row == tables::no_row || (row < tables::symbol_rows_first) != syllable)
        return nullptr;
    return tables::row_value(row);
}

const TokenText& token_text(unsigned first, unsigned second) {
    return tables::token_texts[tables::token_slot(first, second)];
}

// What is written before a token, by 2 * (the group is open) + (the token is
// a syllable): a syllable opens a closed group, anything else closes an open
// one. Each edge is its text, stored as four bytes, and its length.
struct GroupEdge {
    char text[4];
    std::uint32_t length;
};
constexpr GroupEdge group_edges[4] = {
    {"", 0},
    {{'\\', 'h', 'g', '{'}, 4},
    {"}", 1},
    {"", 0},
};

// Two lowercase hex digits for every byte value.
constexpr std::array<std::array<char, 2>, 256> hex_pairs = [] {
    constexpr char digits[] = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> pairs{};
    for (unsigned byte = 0; byte < pairs.size(); ++byte)
        pairs[byte] = {digits[byte >> 4], digits[byte & 15]};
    return pairs;
}();

// Copies ASCII bytes from p up to the first byte of 0x80 or more, a word at a
// time; each word is stored before it is tested, so the output needs 8 bytes
// of slack. Returns the first byte not copied.
const unsigned char* put_ascii(const unsigned char* p, const unsigned char* end, char*& out) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        std::memcpy(out, &word, 8);
        const std::uint64_t high = word & high_bits;
        if (high != 0) {
            const int ascii = (std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                          : std::countl_zero(high)) /
                              8;
            out += ascii;
            return p + ascii;
        }
        out += 8;
        p += 8;
    }
    while (p < end && *p < 0x80)
        *out++ = static_cast<char>(*p++);
    return p;
}

// What a code that is no syllable writes, once the group has been closed.
char* put_other(char* out, const TokenText& token, unsigned lead, unsigned second,
                UnmappedPolicy policy) {
    switch (token.kind) {
    case TokenKind::syllable:
    case TokenKind::symbol:
        std::memcpy(out, token.text, 8);
        return out + token.length;
    case TokenKind::long_symbol: {
        const char* value =
            tables::row_value(tables::row_index.rows[tables::index_slot(lead, second)]);
        std::memcpy(out, value, token.length);
        return out + token.length;
    }
    case TokenKind::unmapped:
        break;
    }
    if (!policy.show_unmapped)
        return out;
    if (policy.geta_for_unmapped) {
        std::memcpy(out, "\x81\xAC", 2);
        return out + 2;
    }
    char marker[8] = {'[', '0', 'x', 0, 0, 0, 0, ']'};
    std::memcpy(marker + 3, hex_pairs[lead].data(), 2);
    std::memcpy(marker + 5, hex_pairs[second].data(), 2);
    std::memcpy(out, marker, sizeof marker);
    return out + sizeof marker;
}

} // namespace

const char* find_syllable(const char* key) { return find_in_index(key, true); }

const char* find_symbol(const char* key) { return find_in_index(key, false); }

char* Converter::convert_pair(char* out, unsigned lead, unsigned second) {
    const TokenText& token = token_text(lead, second);
    const bool syllable = token.kind == TokenKind::syllable;
    const GroupEdge& edge = group_edges[2 * std::size_t{in_hangul_group_} + syllable];
    std::memcpy(out, edge.text, 4);
    out += edge.length;
    in_hangul_group_ = syllable;
    return put_other(out, token, lead, second, policy_);
}

char* Converter::end_run(char* out) {
    in_double_run_ = false;
    if (in_hangul_group_) {
        in_hangul_group_ = false;
        *out++ = '}';
    }
    return out;
}

// The common path takes one token per step with no branch that depends on the
// text: an ASCII byte or a two-byte code is one load from the token table, and
// the group edge before it one load from its own. Runs of eight or more ASCII
// bytes, unmapped codes and the two long jamo values leave it; the last few
// bytes of a block take the plain path.
char* Converter::convert(const char* in, std::size_t size, char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    const auto* const end = p + size;
    if (p != end && has_pending_lead_) {
        has_pending_lead_ = false;
        out = convert_pair(out, pending_lead_, *p++);
    }
    // The state lives in locals here: stores through `out` may alias the
    // members, which would otherwise be reloaded after every byte written.
    std::size_t in_group = in_hangul_group_ ? 1 : 0;
    unsigned last_first = in_double_run_ ? 0x80 : 0; // the first byte of the last token
    // Four tokens read at most eight bytes, so the fast path runs while eight remain.
    const unsigned char* const fast_end = end - p >= 8 ? end - 7 : p;
    while (p < fast_end) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if ((word & high_bits) == 0) {
            if (in_group != 0)
                *out++ = '}';
            in_group = 0;
            last_first = 0;
            p = put_ascii(p, end, out);
            continue;
        }
#pragma GCC unroll 4
        for (int n = 0; n < 4; ++n) {
            std::uint16_t pair;
            std::memcpy(&pair, p, 2);
            const TokenText& token = tables::token_texts[pair];
            const unsigned first = p[0];
            last_first = first;
            if (token.kind > TokenKind::symbol) {
                if (in_group != 0)
                    *out++ = '}';
                in_group = 0;
                out = put_other(out, token, first, p[1], policy_);
                p += 2;
                break;
            }
            // Syllable (0) or symbol (1), as a number: a branch here would be
            // mispredicted at every edge of a group.
            const std::size_t syllable = static_cast<std::size_t>(token.kind) ^ 1U;
            const GroupEdge& edge = group_edges[2 * in_group + syllable];
            std::memcpy(out, edge.text, 4);
            out += edge.length;
            in_group = syllable;
            std::memcpy(out, token.text, 8);
            out += token.length;
            p += 1 + (first >> 7);
        }
    }
    const bool in_run = last_first >= 0x80;
    in_hangul_group_ = in_group != 0;
    in_double_run_ = in_run;

    while (p < end) {
        if (*p < 0x80) {
            if (in_double_run_)
                out = end_run(out);
            *out++ = static_cast<char>(*p++);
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

char* Converter::finish(char* out) {
    if (has_pending_lead_) {
        has_pending_lead_ = false;
        out = convert_pair(out, pending_lead_, missing_second_byte);
    }
    if (in_double_run_)
        out = end_run(out);
    return out;
}

} // namespace hanfold
