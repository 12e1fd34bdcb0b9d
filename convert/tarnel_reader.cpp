#include "tarnel_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "unfold_tables.hpp"

namespace hanfold {

namespace {

using Context = TarnelReader::Context;

// ---- Finding the next byte that may begin something -------------------------------

constexpr bool is_special(unsigned byte) {
    return byte >= 0x80 || byte == '\\' || byte == '[' || byte == '<';
}

constexpr std::uint64_t ones = 0x0101010101010101U;
constexpr std::uint64_t tops = 0x8080808080808080U;

// The top bit of each byte of `word` that equals `byte`: exact, with no carry
// from one byte into the next.
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned byte) {
    const std::uint64_t x = word ^ (ones * byte);
    return ~(((x & ~tops) + ~tops) | x) & tops;
}

// The first byte from `p` on that may begin a pair, a control sequence, a
// marker or a transliteration, or `end`; eight bytes at a time.
const unsigned char* skip_plain(const unsigned char* p, const unsigned char* end) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t found = (word & tops) | bytes_equal(word, '\\') |
                                    bytes_equal(word, '[') | bytes_equal(word, '<');
        if (found != 0)
            return p + (std::endian::native == std::endian::little ? std::countr_zero(found)
                                                                   : std::countl_zero(found)) /
                           8;
        p += 8;
    }
    while (p < end && !is_special(*p))
        ++p;
    return p;
}

constexpr bool is_ascii_letter(unsigned byte) {
    return (byte | 0x20U) >= 'a' && (byte | 0x20U) <= 'z';
}

// ---- Writing characters -------------------------------------------------------------

char* put_scalar(char* out, char32_t scalar) {
    if (scalar < 0x80) {
        *out++ = static_cast<char>(scalar);
    } else if (scalar < 0x800) {
        *out++ = static_cast<char>(0xC0 | scalar >> 6);
        *out++ = static_cast<char>(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        *out++ = static_cast<char>(0xE0 | scalar >> 12);
        *out++ = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (scalar & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | scalar >> 18);
        *out++ = static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (scalar & 0x3F));
    }
    return out;
}

// The syllables of the syllable codes written back to back in [p, end), all
// of them letters or apostrophes; false when the text is no such codes. Each
// run of vowel letters is a medial; the letters between two runs are the
// earlier syllable's final letters and then one initial letter.
bool put_syllables(const unsigned char* p, const unsigned char* end, char*& out_ref) {
    using namespace tables;
    if (p == end)
        return false;
    char* out = out_ref;
    int initial = initial_indices[*p++];
    for (;;) {
        if (initial < 0)
            return false;
        unsigned vowels[3] = {};
        std::size_t count = 0;
        for (; p < end && code_letter_kinds[*p] != consonant_letter; ++p) {
            if (count == 3)
                return false;
            vowels[count++] = code_letter_kinds[*p];
        }
        if (count == 0)
            return false;
        const int medial = medial_indices[medial_key(vowels[0], vowels[1], vowels[2])];
        const unsigned char* const consonants = p;
        while (p < end && code_letter_kinds[*p] == consonant_letter)
            ++p;
        // The last consonant before another vowel begins the next syllable.
        const std::size_t final_size = static_cast<std::size_t>(p - consonants) - (p < end ? 1 : 0);
        if (medial < 0 || final_size > 2)
            return false;
        unsigned numbers[2] = {};
        for (std::size_t n = 0; n < final_size; ++n)
            if ((numbers[n] = final_letter_numbers[consonants[n]]) == 0)
                return false;
        const int final = final_indices[final_key(numbers[0], numbers[1])];
        if (final < 0)
            return false;
        out = put_scalar(out, static_cast<char32_t>(0xAC00 + (initial * 21 + medial) * 28 + final));
        if (p == end)
            break;
        initial = initial_indices[p[-1]];
    }
    out_ref = out;
    return true;
}

int hex_value(unsigned byte, bool upper) {
    if (byte >= '0' && byte <= '9')
        return static_cast<int>(byte - '0');
    const unsigned a = upper ? 'A' : 'a';
    return byte >= a && byte <= a + 5 ? static_cast<int>(byte - a + 10) : -1;
}

// The value of the hex digits in [p, end), -1 where one is none.
long hex_number(const unsigned char* p, const unsigned char* end, bool upper) {
    long value = 0;
    for (; p < end; ++p) {
        const int digit = hex_value(*p, upper);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// A marker in [p, close]: -1 when the text is none, else its character, or
// 0x110000 for a marker that names none (it stays as it is).
constexpr long no_character = 0x110000;
long marker_character(const unsigned char* p, const unsigned char* close) {
    const auto size = close - p + 1;
    if (size == 8 && p[1] == '0' && p[2] == 'x') { // [0xhhhh], a KS code
        const long code = hex_number(p + 3, close, false);
        if (code < 0)
            return -1;
        const auto lead = static_cast<unsigned>(code >> 8);
        const auto second = static_cast<unsigned>(code & 0xFF);
        if (lead < 0xA1 || lead > 0xFE || second < 0xA1 || second > 0xFE)
            return no_character;
        const unsigned scalar = tables::ks_scalars[tables::ks_slot(lead, second)];
        return scalar != 0 ? scalar : no_character;
    }
    if (size >= 8 && size <= 10 && p[1] == 'U' && p[2] == '+') { // [U+XXXX], a scalar
        const long scalar = hex_number(p + 3, close, true);
        if (scalar < 0)
            return -1;
        return scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF) ? no_character : scalar;
    }
    return -1;
}

// The context at `at` from the one at `from`: the plain text between, read
// backwards over blanks, ends in a "]" or "}" of LaTeX's own, or is all
// blanks after markup; a second line feed ends the paragraph and the chance.
Context context_at(const unsigned char* from, const unsigned char* at, Context before) {
    bool line_end = false;
    while (at > from) {
        const unsigned byte = *--at;
        if (byte == ' ' || byte == '\t' || byte == '\r')
            continue;
        if (byte == '\n') {
            if (line_end)
                return Context::text;
            line_end = true;
            continue;
        }
        if (byte != ']' && byte != '}')
            return Context::text;
        return line_end ? Context::after_markup_and_line_end : Context::after_markup;
    }
    if (!line_end || before == Context::text)
        return before;
    return before == Context::after_markup ? Context::after_markup_and_line_end : Context::text;
}

constexpr std::size_t longest_marker = 10; // [U+10FFFF]

} // namespace

TarnelReader::TarnelReader(UnfoldOptions options, std::size_t group_limit)
    : options_(options), group_limit_(std::min(group_limit, default_group_limit)) {}

// Converts [p, end) and returns where it stopped: `end`, or, unless
// `at_end`, the first byte of a construct that the bytes up to `end` do not
// decide. `offset` is the input offset of `p`.
const unsigned char* TarnelReader::scan(const unsigned char* p, const unsigned char* const end,
                                        bool at_end, std::uint64_t offset, char*& out_ref) {
    const unsigned char* const begin = p;
    char* out = out_ref;
    const unsigned char* copied = p;       // plain text before this is written
    const unsigned char* context_from = p; // the look back for "[" stops here
    Context context = context_;            // the context at context_from
    const auto write_plain = [&](const unsigned char* to) {
        std::memcpy(out, copied, static_cast<std::size_t>(to - copied));
        out += to - copied;
    };
    // After a construct written in its own way, plain text starts afresh.
    const auto done_with = [&](const unsigned char* next) {
        p = next;
        copied = next;
        context_from = next;
        context = Context::text;
    };

    if (in_control_word_) {
        while (p < end && is_ascii_letter(*p))
            ++p;
        if (p == end && !at_end) {
            write_plain(end);
            out_ref = out;
            return end;
        }
        in_control_word_ = false;
        context_from = p;
        context = Context::after_markup;
    }

    for (;;) {
        p = skip_plain(p, end);
        if (p == end)
            break;
        const unsigned byte = *p;
        const auto left = static_cast<std::size_t>(end - p);

        if (byte >= 0x80) { // pairs, before anything else
            if (left < 2) {
                if (!at_end)
                    break;
                write_plain(p);
                note_problem(offset + static_cast<std::uint64_t>(p - begin));
                out = put_scalar(out, 0xFFFD);
                done_with(p + 1);
                continue;
            }
            write_plain(p);
            do {
                const tables::Utf8Text& text =
                    tables::sjis_pair_texts[tables::sjis_pair_slot(p[0], p[1])];
                std::memcpy(out, &text, sizeof text);
                out += text.length & tables::utf8_length_mask;
                if ((text.length & tables::not_a_character) != 0)
                    note_problem(offset + static_cast<std::uint64_t>(p - begin));
                p += 2;
            } while (end - p >= 2 && *p >= 0x80);
            done_with(p);
            continue;
        }

        if (byte == '\\') {
            if (left < 2) {
                if (!at_end)
                    break;
                ++p;
                continue;
            }
            const unsigned next = p[1];
            if (next >= 0x80) { // a backslash alone: the pair is read first
                ++p;
                continue;
            }
            if (!is_ascii_letter(next)) { // a control symbol, "\\" among them
                p += 2;
                context_from = p;
                context = Context::after_markup;
                continue;
            }
            if (next == 'h' && left < 4 && !at_end && (left < 3 || p[2] == 'g'))
                break; // "\h" or "\hg" may begin a group
            if (next == 'h' && left >= 4 && p[2] == 'g' && p[3] == '{') {
                const unsigned char* const letters = p + 4;
                const std::size_t room = static_cast<std::size_t>(end - letters);
                const unsigned char* const limit = letters + std::min(room, group_limit_ + 1);
                const unsigned char* q = letters;
                while (q < limit && *q < 0x80 && tables::code_letter_kinds[*q] != 0)
                    ++q;
                const auto count = static_cast<std::size_t>(q - letters);
                if (q == end && !at_end && count <= group_limit_)
                    break; // the group goes on in the next block
                write_plain(p);
                if (q < end && *q == '}' && count <= group_limit_ &&
                    put_syllables(letters, q, out)) {
                    done_with(q + 1);
                } else {
                    note_problem(offset + static_cast<std::uint64_t>(p - begin));
                    std::memcpy(out, p, static_cast<std::size_t>(q - p));
                    out += q - p;
                    done_with(q);
                }
                continue;
            }
            const unsigned char* q = p + 2;
            while (q < end && is_ascii_letter(*q))
                ++q;
            p = q;
            if (q == end && !at_end) {
                in_control_word_ = true;
                break;
            }
            context_from = p;
            context = Context::after_markup;
            continue;
        }

        if (byte == '[') {
            const std::size_t reach = std::min(left, longest_marker);
            const auto* close =
                static_cast<const unsigned char*>(std::memchr(p + 1, ']', reach - 1));
            if (close == nullptr && left < longest_marker && !at_end)
                break;
            if (close != nullptr) {
                const long marker = marker_character(p, close);
                if (marker >= 0) {
                    if (marker != no_character && !options_.keep_markers) {
                        write_plain(p);
                        out = put_scalar(out, static_cast<char32_t>(marker));
                        done_with(close + 1);
                    } else { // kept, and still no "]" of LaTeX's own
                        p = close + 1;
                        context_from = p;
                        context = Context::text;
                    }
                    continue;
                }
                const auto size = static_cast<std::size_t>(close - p + 1);
                if (!options_.keep_jamo && size <= tables::longest_square_jamo &&
                    context_at(context_from, p, context) == Context::text) {
                    const int jamo = tables::jamo_index(reinterpret_cast<const char*>(p), size);
                    if (jamo >= 0) {
                        write_plain(p);
                        out = put_scalar(out, 0x3131 + static_cast<char32_t>(jamo));
                        done_with(close + 1);
                        continue;
                    }
                }
            }
            ++p;
            continue;
        }

        // "<"
        if (!options_.keep_jamo) {
            const std::size_t reach = std::min(left, tables::longest_jamo);
            const auto* close =
                static_cast<const unsigned char*>(std::memchr(p + 1, '>', reach - 1));
            if (close == nullptr && left < tables::longest_jamo && !at_end)
                break;
            if (close != nullptr) {
                const int jamo = tables::jamo_index(reinterpret_cast<const char*>(p),
                                                    static_cast<std::size_t>(close - p + 1));
                if (jamo >= 0) {
                    write_plain(p);
                    out = put_scalar(out, 0x3131 + static_cast<char32_t>(jamo));
                    done_with(close + 1);
                    continue;
                }
            }
        }
        ++p;
    }
    write_plain(p);
    context_ = context_at(context_from, p, context);
    out_ref = out;
    return p;
}

char* TarnelReader::convert(const char* in_chars, std::size_t size, char* out) {
    const auto* const in = reinterpret_cast<const unsigned char*>(in_chars);
    std::size_t at = 0;
    // What waited from the last block, with as much of this one as decides
    // it: more at each round, so that a long group is read a few times only.
    while (carry_size_ > 0 && at < size) {
        const std::size_t take = std::min(
            {size - at, carry_capacity - carry_size_, std::max<std::size_t>(carry_size_, 32)});
        std::memcpy(carry_ + carry_size_, in + at, take);
        const std::size_t waited = carry_size_;
        carry_size_ += take;
        at += take;
        const unsigned char* stop = scan(carry_, carry_ + carry_size_, false, carry_offset_, out);
        const auto done = static_cast<std::size_t>(stop - carry_);
        if (done >= waited) { // decided: the rest is read again from the block
            at -= carry_size_ - done;
            carry_size_ = 0;
        } else {
            std::memmove(carry_, stop, carry_size_ - done);
            carry_size_ -= done;
            carry_offset_ += done;
        }
    }
    if (carry_size_ == 0 && at < size) {
        const unsigned char* stop = scan(in + at, in + size, false, consumed_ + at, out);
        carry_size_ = static_cast<std::size_t>(in + size - stop);
        std::memcpy(carry_, stop, carry_size_);
        carry_offset_ = consumed_ + static_cast<std::size_t>(stop - in);
    }
    consumed_ += size;
    return out;
}

char* TarnelReader::finish(char* out) {
    if (carry_size_ > 0 || in_control_word_)
        scan(carry_, carry_ + carry_size_, true, carry_offset_, out);
    carry_size_ = 0;
    in_control_word_ = false;
    return out;
}

} // namespace hanfold
