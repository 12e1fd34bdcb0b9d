// SPDX-License-Identifier: MIT
#include "tarnel_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "kernels/kernel.hpp"
#include "letters.hpp"
#include "tarnel_groups.hpp"
#include "tarnel_syntax.hpp"
#include "unfold_tables.hpp"

namespace hanfold {

namespace {

using Context = TarnelReader::Context;

// Whether the `left` bytes at p begin a Hangul group.
bool starts_group(const unsigned char* p, std::size_t left) {
    return left >= tarnel::group_start.size() &&
           std::memcmp(p, tarnel::group_start.data(), tarnel::group_start.size()) == 0;
}

constexpr bool is_ascii_letter(unsigned byte) {
    return (byte | 0x20U) >= 'a' && (byte | 0x20U) <= 'z';
}

constexpr bool is_ascii_letter_or_digit(unsigned byte) {
    return is_ascii_letter(byte) || (byte >= '0' && byte <= '9');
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

// Eight bytes from `p` as a little-endian number, zeros for those at `end`
// and past it.
std::uint64_t load_window(const unsigned char* p, const unsigned char* end) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, end - p >= 8 ? 8 : static_cast<std::size_t>(end - p));
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

constexpr bool is_code_letter(unsigned byte) {
    return is_ascii_letter(byte) || byte == '\'';
}

constexpr bool is_vowel_letter(unsigned byte) {
    return byte == 'a' || byte == 'e' || byte == 'i' || byte == 'o' || byte == 'u' || byte == 'y';
}

struct GroupEnd {
    const unsigned char* end; // the first byte after the codes
    bool sound;               // every code is a syllable code
};

// The syllables of the codes written back to back from `p` up to the first
// byte that is no letter, or `stop`, one group at a time where the kernel's
// runs take none (a group cut by the block, a long or a bad one): each
// syllable begins one byte before a run of vowels and is read as the runs
// read it (read_syllable). They are written at `out_ref` only for a sound
// group.
GroupEnd put_syllables(const unsigned char* p, const unsigned char* stop, char*& out_ref) {
    const unsigned char* end = p;
    while (end < stop && is_code_letter(*end))
        ++end;
    if (end - p < 2 || is_vowel_letter(p[0]) || !is_vowel_letter(p[1]))
        return {end, false};
    char* out = out_ref;
    std::uint64_t bad = 0;
    for (const unsigned char* start = p; start < end;) {
        const unsigned char* next = start + 1;
        while (next < end && is_vowel_letter(*next))
            ++next;
        while (next < end && !is_vowel_letter(*next))
            ++next;
        if (next < end)
            --next; // the initial before the next run of vowels
        // A tail of more than eight letters is as bad as one of eight.
        const auto size = std::min(static_cast<unsigned>(next - start), 9U);
        const unsigned number = read_syllable(load_window(start, stop), size, bad);
        std::memcpy(out,
                    &tables::syllable_reading.texts[number & (tables::syllable_text_slots - 1)],
                    sizeof(tables::Utf8Text));
        out += 3;
        start = next;
    }
    if (bad != 0)
        return {end, false};
    out_ref = out;
    return {end, true};
}

constexpr bool is_ks_byte(unsigned byte) {
    return byte >= tables::ks_byte_first && byte <= tables::ks_byte_last;
}

constexpr int hex_value(unsigned byte, bool upper) {
    if (byte >= '0' && byte <= '9')
        return static_cast<int>(byte - '0');
    const unsigned a = upper ? 0x41U : 0x61U; // A or a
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
        if (!is_ks_byte(lead) || !is_ks_byte(second))
            return no_character;
        const unsigned scalar = tables::ks_scalars[tables::ks_slot(lead, second)];
        return scalar != 0 ? scalar : no_character;
    }
    if (size == 6 && p[1] == '0' && p[2] == 'x') // [0xhh], a byte that began no character
        return hex_number(p + 3, close, false) < 0 ? -1 : no_character;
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

// What the bytes from p tell of a construct there: yes, no, or not yet,
// where the bytes up to the block's end do not decide it.
enum class Found : std::uint8_t { no, yes, undecided };

// Whether a Hangul group, a jamo transliteration or a marker begins at p.
Found construct_at(const unsigned char* p, const unsigned char* end, bool at_end) {
    const auto left = static_cast<std::size_t>(end - p);
    if (left < tables::longest_jamo && !at_end)
        return Found::undecided;
    if (starts_group(p, left))
        return Found::yes;
    if (left < 3 || (*p != '[' && *p != '<'))
        return Found::no;
    const auto* close = static_cast<const unsigned char*>(
        std::memchr(p + 1, *p == '[' ? ']' : '>', std::min(left, tables::longest_jamo) - 1));
    if (close == nullptr)
        return Found::no;
    if (tables::jamo_index(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(close - p + 1)) >= 0)
        return Found::yes;
    return *p == '[' && marker_character(p, close) >= 0 ? Found::yes : Found::no;
}

// Whether the "</word>" of the "<word>" from p to `close` follows later on
// its line, within the reach.
Found closed_on_its_line(const unsigned char* p, const unsigned char* close,
                         const unsigned char* end, bool at_end) {
    const unsigned char* const from = close + 1;
    const std::size_t reach =
        std::min(static_cast<std::size_t>(end - from), TarnelReader::closing_tag_reach);
    const auto* line_end = static_cast<const unsigned char*>(std::memchr(from, '\n', reach));
    if (line_end == nullptr && reach < TarnelReader::closing_tag_reach && !at_end)
        return Found::undecided;
    const unsigned char* const stop = line_end != nullptr ? line_end : from + reach;
    const auto word = static_cast<std::size_t>(close - p - 1);
    for (const unsigned char* q = from; static_cast<std::size_t>(stop - q) >= word + 3; ++q) {
        q = static_cast<const unsigned char*>(
            std::memchr(q, '<', static_cast<std::size_t>(stop - q)));
        if (q == nullptr || static_cast<std::size_t>(stop - q) < word + 3)
            break;
        if (q[1] == '/' && std::memcmp(q + 2, p + 1, word) == 0 && q[word + 2] == '>')
            return Found::yes;
    }
    return Found::no;
}

// "[0x", four more bytes and "]" at p, which has eight bytes: one compare.
bool is_ks_marker(const unsigned char* p) {
    return (load_8(p) & ks_marker_frame_mask) == ks_marker_frame;
}

// Lowercase hex digits, 0xFF for any other byte.
constexpr std::array<std::uint8_t, 256> make_hex_values() {
    std::array<std::uint8_t, 256> values{};
    for (unsigned byte = 0; byte < values.size(); ++byte) {
        const int digit = hex_value(byte, false);
        values[byte] = static_cast<std::uint8_t>(digit < 0 ? 0xFF : digit);
    }
    return values;
}
constexpr std::array<std::uint8_t, 256> hex_values = make_hex_values();

// A byte of a KS code, A1..FE, from its two lowercase hex digits (the first
// in the low byte of the key), as its distance from A1; 0xFF for any other
// two bytes. Few of its entries are ever read.
constexpr std::uint8_t not_a_ks_byte = 0xFF;
constexpr std::array<std::uint8_t, 65536> make_ks_byte_values() {
    std::array<std::uint8_t, 65536> values{};
    values.fill(not_a_ks_byte);
    for (unsigned key = 0; key < values.size(); ++key) {
        const unsigned high = hex_values[key & 0xFFU];
        const unsigned low = hex_values[key >> 8];
        const unsigned byte = high << 4 | low;
        if (high < 16 && low < 16 && is_ks_byte(byte))
            values[key] = static_cast<std::uint8_t>(byte - tables::ks_byte_first);
    }
    return values;
}
constexpr std::array<std::uint8_t, 65536> ks_byte_values = make_ks_byte_values();
static_assert(ks_byte_values['a' | '0' << 8] == not_a_ks_byte &&
              ks_byte_values['a' | '1' << 8] == 0 && ks_byte_values['f' | 'e' << 8] == 93 &&
              ks_byte_values['f' | 'f' << 8] == not_a_ks_byte &&
              ks_byte_values['A' | '1' << 8] == not_a_ks_byte);

// The text of a marker of a KS code that names a character, or null.
const tables::Utf8Text* ks_marker_text(const unsigned char* p) {
    const std::uint64_t word = load_8(p);
    const unsigned lead = ks_byte_values[(word >> 24) & 0xFFFFU];
    const unsigned second = ks_byte_values[(word >> 40) & 0xFFFFU];
    if (((lead | second) & 0x80U) != 0)
        return nullptr;
    // The slot from the bytes' distances from A1, as ks_slot gives it.
    const tables::Utf8Text& text = tables::ks_texts[lead * tables::ks_byte_count + second];
    return text.length != 0 ? &text : nullptr;
}

} // namespace

TarnelReader::TarnelReader(UnfoldOptions options, std::size_t group_limit)
    : TarnelReader(options, default_kernel(), group_limit) {}

TarnelReader::TarnelReader(UnfoldOptions options, const Kernel& kernel, std::size_t group_limit)
    : options_(options), group_limit_(std::min(group_limit, default_group_limit)) {
    // The runs read whole windows of letters: a smaller limit is the scan's.
    group_run_ = group_limit_ >= 64 ? kernel.unfold->group_run : nullptr;
    ks_markers_ = kernel.unfold->ks_markers;
    skip_plain_ = kernel.unfold->skip_plain;
}

// Where the scan of one block stands: the next byte to read, how much of the
// plain text before it is written, and where the look back for a "[" stops.
struct TarnelReader::Cursor {
    const unsigned char* const begin = nullptr;
    const unsigned char* const end = nullptr;
    const bool at_end = false;
    const std::uint64_t offset = 0; // the input offset of `begin`
    const unsigned char* p = nullptr;
    const unsigned char* copied = nullptr;       // plain text before this is written
    const unsigned char* context_from = nullptr; // the look back for "[" stops here
    Context context{};                           // the context at context_from
    char* out = nullptr;
    const bool word_before_begin = false; // the last block ended in a letter or digit of the text
    // Where the byte before ends a pair or a control sequence, not text.
    const unsigned char* markup_end = nullptr;

    std::size_t left() const { return static_cast<std::size_t>(end - p); }
    std::uint64_t offset_of(const unsigned char* at) const {
        return offset + static_cast<std::uint64_t>(at - begin);
    }

    // Plain text up to `to`; a short run in one 16-byte copy where the
    // bytes are there (the room has the slack).
    void write_plain(const unsigned char* to) {
        const auto size = static_cast<std::size_t>(to - copied);
        if (size <= 16 && end - copied >= 16)
            std::memcpy(out, copied, 16);
        else
            std::memcpy(out, copied, size);
        out += size;
        copied = to;
    }

    // After a construct written in its own way, plain text starts afresh.
    void done_with(const unsigned char* next) {
        p = next;
        copied = next;
        context_from = next;
        context = Context::text;
    }

    // After markup, which stays as it is: a "[" may be an optional argument.
    void after_markup(const unsigned char* next) {
        p = next;
        context_from = next;
        context = Context::after_markup;
        markup_end = next;
    }

    // Whether the byte before `at` is an ASCII letter or digit of the text.
    bool word_before(const unsigned char* at) const {
        if (at == markup_end)
            return false;
        return at == begin ? word_before_begin : is_ascii_letter_or_digit(at[-1]);
    }

    bool is_jamo(const unsigned char* close) const {
        return tables::jamo_index(reinterpret_cast<const char*>(p),
                                  static_cast<std::size_t>(close - p + 1)) >= 0;
    }

    // The compatibility jamo of a transliteration from p to `close`, if it is one.
    bool put_jamo(const unsigned char* close) {
        const int jamo = tables::jamo_index(reinterpret_cast<const char*>(p),
                                            static_cast<std::size_t>(close - p + 1));
        if (jamo < 0)
            return false;
        write_plain(p);
        out = put_scalar(out, tables::first_compatibility_jamo + static_cast<char32_t>(jamo));
        done_with(close + 1);
        return true;
    }

    // The end of a bracket's step: the transliteration from the bracket to
    // `close` where `jamo` says so, else the bracket as text; false where the
    // block ends before that is decided.
    bool take_jamo(Found jamo, const unsigned char* close) {
        if (jamo == Found::undecided)
            return false;
        if (jamo == Found::no || !put_jamo(close))
            ++p;
        return true;
    }
};

// Converts [p, end) and returns where it stopped: `end`, or, unless
// `at_end`, the first byte of a construct that the bytes up to `end` do not
// decide. `offset` is the input offset of `p`. Each step reads the construct
// at the cursor and returns false where the block ends before it is decided.
const unsigned char* TarnelReader::scan(const unsigned char* p, const unsigned char* const end,
                                        bool at_end, std::uint64_t offset, char*& out_ref) {
    Cursor c{p, end, at_end, offset, p, p, p, context_, out_ref, word_before_};
    if (in_control_word_ && !finish_control_word(c)) {
        c.write_plain(end);
        out_ref = c.out;
        return end;
    }
    for (;;) {
        c.p = skip_plain_(c.p, end);
        if (c.p == end)
            break;
        const unsigned byte = *c.p;
        bool decided = true;
        if (byte >= 0x80) // pairs, before anything else
            decided = read_pairs(c);
        else if (byte == '\\')
            decided = read_backslash(c);
        else if (bracket_begins_nothing(c))
            ++c.p;
        else if (byte == '[')
            decided = read_square_bracket(c);
        else
            decided = read_angle_bracket(c);
        if (!decided)
            break;
    }
    c.write_plain(c.p);
    context_ = context_at(c.context_from, c.p, c.context);
    word_before_ = c.word_before(c.p);
    out_ref = c.out;
    return c.p;
}

// The rest of a control word's letters, which the last block cut.
bool TarnelReader::finish_control_word(Cursor& c) {
    while (c.p < c.end && is_ascii_letter(*c.p))
        ++c.p;
    if (c.p == c.end && !c.at_end)
        return false;
    in_control_word_ = false;
    c.context_from = c.p;
    c.context = Context::after_markup;
    c.markup_end = c.p;
    return true;
}

// Pairs from a byte of 0x80 or more, as long as they follow each other.
bool TarnelReader::read_pairs(Cursor& c) {
    const unsigned char* p = c.p;
    const std::size_t left = c.left();
    // A lead byte last on its line stands alone: the line end is kept.
    if (left < 2 || p[1] == '\n') {
        if (left < 2 && !c.at_end)
            return false;
        c.write_plain(p);
        note_problem(c.offset_of(p));
        c.out = put_scalar(c.out, 0xFFFD);
        c.done_with(p + 1);
        return true;
    }
    c.write_plain(p);
    char* out = c.out;
    do {
        const tables::Utf8Text& text = tables::sjis_pair_texts[tables::sjis_pair_slot(p[0], p[1])];
        std::memcpy(out, &text, sizeof text);
        out += text.length & tables::utf8_length_mask;
        // A bad lead stands alone: its next byte is read afresh, so no
        // ASCII byte goes into the U+FFFD.
        if ((text.length & tables::not_a_character) != 0) {
            note_problem(c.offset_of(p));
            p += 1;
        } else {
            p += 2;
        }
    } while (c.end - p >= 2 && *p >= 0x80 && p[1] != '\n');
    c.out = out;
    c.done_with(p);
    c.markup_end = p;
    return true;
}

// A group, a control word or a control symbol.
bool TarnelReader::read_backslash(Cursor& c) {
    const unsigned char* const p = c.p;
    const std::size_t left = c.left();
    if (starts_group(p, left))
        return read_group(c);
    if (left < 2) {
        if (!c.at_end)
            return false;
        ++c.p;
        return true;
    }
    const unsigned next = p[1];
    if (next >= 0x80) { // a backslash alone: the pair is read first
        ++c.p;
        return true;
    }
    if (!is_ascii_letter(next)) { // a control symbol; "\\\\" takes only a length
        c.after_markup(p + 2);
        if (next == '\\')
            c.context = Context::text;
        return true;
    }
    if (next == 'h' && left < 4 && !c.at_end && (left < 3 || p[2] == 'g'))
        return false; // "\h" or "\hg" may begin a group
    const unsigned char* q = p + 2;
    while (q < c.end && is_ascii_letter(*q))
        ++q;
    if (q == c.end && !c.at_end) {
        c.p = q;
        in_control_word_ = true;
        return false;
    }
    c.after_markup(q);
    return true;
}

// A Hangul group from its "\hg{": the kernel's run of groups where it takes
// one, else this group alone, else as typed.
bool TarnelReader::read_group(Cursor& c) {
    const unsigned char* const p = c.p;
    const unsigned char* const letters = p + 4;
    const unsigned char* const limit =
        letters + std::min(static_cast<std::size_t>(c.end - letters), group_limit_ + 1);
    c.write_plain(p);
    if (group_run_ != nullptr && c.end - p >= static_cast<std::ptrdiff_t>(group_run_reach)) {
        const unsigned char* run_end = group_run_(p, c.end, c.out);
        if (run_end != nullptr) {
            c.done_with(run_end);
            return true;
        }
    }
    char* syllables = c.out;
    const GroupEnd group = put_syllables(letters, limit, syllables);
    const unsigned char* q = group.end;
    if (group.sound && q < limit && *q == '}') {
        c.out = syllables;
        c.done_with(q + 1);
        return true;
    }
    while (q < limit && is_code_letter(*q))
        ++q;
    if (q == c.end && !c.at_end && static_cast<std::size_t>(q - letters) <= group_limit_)
        return false; // the group goes on in the next block
    if (q < limit && (*q == ' ' || *q == '\t' || *q == '\n')) {
        const LinedGroup lined = put_lined_group(letters, c.end, c.at_end, c.out);
        if (lined.undecided)
            return false; // the group may go on in the next block
        if (lined.end != nullptr) {
            c.done_with(lined.end);
            return true;
        }
    }
    note_problem(c.offset_of(p));
    std::memcpy(c.out, p, static_cast<std::size_t>(q - p));
    c.out += q - p;
    c.done_with(q);
    return true;
}

// A bracket before a byte that begins no marker or transliteration after it
// (as "[0]", "[-]", "<%s>" or the "<" of "<\hg{...}>") begins nothing,
// wherever it closes.
bool TarnelReader::bracket_begins_nothing(const Cursor& c) {
    const unsigned char* const p = c.p;
    const unsigned byte = *p;
    return c.left() >= 2 && !is_code_letter(p[1]) &&
           (byte == '[' ? p[1] != '0' : p[1] != ' ' && p[1] != '[');
}

// Markers, a run of KS ones at a time, or a jamo transliteration in square
// brackets where LaTeX would not take it for an optional argument.
bool TarnelReader::read_square_bracket(Cursor& c) {
    const unsigned char* const p = c.p;
    const std::size_t left = c.left();
    if (!options_.keep_markers && left >= 8 && is_ks_marker(p)) {
        c.write_plain(p);
        const unsigned char* q = ks_markers_ != nullptr ? ks_markers_(p, c.end, c.out) : p;
        // In locals: a store through the output pointer could alias the cursor.
        const unsigned char* const end = c.end;
        char* out = c.out;
        while (end - q >= 8 && is_ks_marker(q)) {
            const tables::Utf8Text* text = ks_marker_text(q);
            if (text == nullptr)
                break;
            std::memcpy(out, text, sizeof *text);
            out += text->length;
            q += 8;
        }
        c.out = out;
        if (q != p) {
            c.done_with(q);
            return true;
        }
    }
    const std::size_t reach = std::min(left, longest_marker);
    const auto* close = static_cast<const unsigned char*>(std::memchr(p + 1, ']', reach - 1));
    if (close == nullptr && left < longest_marker && !c.at_end)
        return false;
    Found jamo = Found::no;
    if (close != nullptr) {
        const long marker = marker_character(p, close);
        if (marker >= 0) {
            if (marker != no_character && !options_.keep_markers) {
                c.write_plain(p);
                c.out = put_scalar(c.out, static_cast<char32_t>(marker));
                c.done_with(close + 1);
            } else { // kept, and still no "]" of LaTeX's own
                c.p = close + 1;
                c.context_from = c.p;
                c.context = Context::text;
            }
            return true;
        }
        // After markup, a "[" is LaTeX's unless a group, a
        // transliteration or a marker follows it directly.
        const auto size = static_cast<std::size_t>(close - p + 1);
        if (!options_.keep_jamo && size <= tables::longest_square_jamo && !c.word_before(p) &&
            c.is_jamo(close))
            jamo = context_at(c.context_from, p, c.context) == Context::text
                       ? Found::yes
                       : construct_at(close + 1, c.end, c.at_end);
    }
    return c.take_jamo(jamo, close);
}

// A jamo transliteration in angle brackets.
bool TarnelReader::read_angle_bracket(Cursor& c) {
    Found jamo = Found::no;
    const unsigned char* close = nullptr;
    if (!options_.keep_jamo) {
        const std::size_t left = c.left();
        const std::size_t reach = std::min(left, tables::longest_jamo);
        close = static_cast<const unsigned char*>(std::memchr(c.p + 1, '>', reach - 1));
        if (close == nullptr && left < tables::longest_jamo && !c.at_end)
            return false;
        if (close != nullptr && !c.word_before(c.p) && c.is_jamo(close)) {
            // A "<word>" that its "</word>" closes is a tag, not a jamo.
            const Found tag = closed_on_its_line(c.p, close, c.end, c.at_end);
            jamo = tag == Found::undecided ? tag : tag == Found::yes ? Found::no : Found::yes;
        }
    }
    return c.take_jamo(jamo, close);
}

// A group whose codes go on after a line end, as when a line is broken inside
// a hand-written group: the line end and the blanks around it count for
// nothing, but a blank line, or a blank with no line end, ends the group.
TarnelReader::LinedGroup TarnelReader::put_lined_group(const unsigned char* letters,
                                                       const unsigned char* end, bool at_end,
                                                       char*& out) {
    std::size_t size = 0;
    const unsigned char* p = letters;
    const auto too_long = [&] {
        return static_cast<std::size_t>(p - letters) > group_limit_;
    };
    while (p < end && !too_long()) {
        if (is_code_letter(*p)) {
            lined_letters_[size++] = *p++;
            continue;
        }
        if (*p == '}')
            break;
        unsigned line_ends = 0;
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n'))
            line_ends += *p++ == '\n' ? 1 : 0;
        if (p == end)
            break;
        if (line_ends != 1)
            return {nullptr, false};
    }
    if (p == end || too_long())
        return {nullptr, !at_end && !too_long()};
    if (*p != '}' || size == 0)
        return {nullptr, false};
    char* syllables = out;
    const GroupEnd group =
        put_syllables(lined_letters_.data(), lined_letters_.data() + size, syllables);
    if (!group.sound || group.end != lined_letters_.data() + size)
        return {nullptr, false};
    out = syllables;
    return {p + 1, false};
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
