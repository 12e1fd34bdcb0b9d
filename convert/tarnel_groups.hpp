// SPDX-License-Identifier: MIT
// Runs of Hangul groups read 64 bytes at a time: the kinds of the window's
// bytes as masks, from which the groups, the plain text between them and each
// syllable's letters are found and checked without a branch per group, and
// the syllables read in one loop.
//
// The reader includes this with the masks of the baseline; a file of a wider
// instruction set includes it inside its target region with masks of its
// own: what is defined here has internal linkage and is built for the
// region alone, and what it calls from unfold_tables.hpp is data.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "unfold_tables.hpp"

namespace hanfold {
namespace {

// Eight bytes from `p` as a little-endian number; all eight readable.
inline std::uint64_t load_8(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// A marker of a KS code as eight bytes read by load_8: "[0x", four hex
// digits and "]"; the mask keeps all but the digits.
inline constexpr std::uint64_t ks_marker_frame_mask = 0xFF00000000FFFFFFU;
inline constexpr std::uint64_t ks_marker_frame = std::uint64_t{']'} << 56 |
                                                 std::uint64_t{'x'} << 16 |
                                                 std::uint64_t{'0'} << 8 | std::uint64_t{'['};

// The bytes a run of groups may read from its window's start: the 64, what
// a "\hg{" at its end and a 64-byte copy of plain text from it read past
// them.
inline constexpr std::size_t group_run_reach = 128;

// Where the bytes of 64 from a window's start have a kind, bit n for byte n.
struct WindowMasks {
    std::uint64_t letters;     // ASCII letters and the apostrophe
    std::uint64_t vowels;      // a, e, i, o, u, y
    std::uint64_t highs;       // a byte of 0x80 or more, which begins a pair
    std::uint64_t backslashes; // "\"
    std::uint64_t opens;       // "[" and "<", which may begin a marker or a transliteration
    std::uint64_t shuts;       // "]" and ">", which would end one
    std::uint64_t groups;      // the "\" of a "\hg{" (one in the last three bytes may be left out)
    std::uint64_t closes;      // "}"
    // The bytes after which the reader reads on as it would have, where a run
    // may stop in plain text: no blank, bracket, brace, "\" or high byte, nor
    // one that a "\" makes a control symbol, nor a letter of a control word.
    // None where the masks leave plain text with no group to the reader.
    std::uint64_t stops;
};

// The kinds of each byte as bits, for the kernels that read a window's masks
// from one table (the avx512 one by a permute of its first half).
enum ByteKind : unsigned char {
    letter_kind = 1,
    vowel_kind = 2,
    backslash_kind = 4,
    open_kind = 8,
    shut_kind = 16,
    close_kind = 32,
    stop_kind = 64,  // the reader reads as at the start of a text after it
    high_kind = 128, // a byte of 0x80 or more, which has no other kind
};
struct ByteKinds {
    alignas(64) unsigned char of[256];
};
constexpr ByteKinds make_byte_kinds() {
    ByteKinds kinds{};
    for (unsigned byte = 0; byte < 128; ++byte) {
        unsigned kind = 0;
        if (((byte | 0x20U) >= 'a' && (byte | 0x20U) <= 'z') || byte == '\'')
            kind |= letter_kind;
        for (const char vowel : {'a', 'e', 'i', 'o', 'u', 'y'})
            if (byte == static_cast<unsigned char>(vowel))
                kind |= vowel_kind;
        if (byte == '\\')
            kind |= backslash_kind;
        if (byte == '[' || byte == '<')
            kind |= open_kind;
        if (byte == ']' || byte == '>')
            kind |= shut_kind;
        if (byte == '}')
            kind |= close_kind;
        if ((kind & letter_kind) == 0 && byte != ' ' && byte != '\t' && byte != '\r' &&
            byte != '\n' && byte != '\\' && byte != '[' && byte != '<' && byte != ']' &&
            byte != '>' && byte != '{' && byte != '}')
            kind |= stop_kind;
        kinds.of[byte] = static_cast<unsigned char>(kind);
    }
    for (unsigned byte = 128; byte < 256; ++byte)
        kinds.of[byte] = high_kind;
    return kinds;
}
inline constexpr ByteKinds byte_kinds = make_byte_kinds();

// The bytes of a tail of each size up to 63: all eight past five, which no
// tail then matches.
inline constexpr std::array<std::uint64_t, 64> make_tail_masks() {
    std::array<std::uint64_t, 64> masks{};
    for (unsigned size = 0; size < masks.size(); ++size)
        masks[size] = size >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1;
    return masks;
}
inline constexpr std::array<std::uint64_t, 64> tail_masks = make_tail_masks();

// The highest set bit of `bits` at or below bit `at`; there is one.
inline unsigned highest_at_or_below(std::uint64_t bits, unsigned at) {
    const std::uint64_t below = at >= 63 ? bits : bits & ((std::uint64_t{2} << at) - 1);
    return 63U - static_cast<unsigned>(std::countl_zero(below));
}

// The number of the syllable whose code begins `word` (its first byte the
// initial letter) and whose tail, its medial and final letters, is the
// `tail_size` bytes after it: one lookup of the tail by its hash, checked by
// its bytes. A code that is none sets `bad` and gives a number past the
// syllables. The one reading of a syllable code: the vector paths read the
// same tables the same way, several syllables at a time.
inline unsigned read_syllable(std::uint64_t word, unsigned tail_size, std::uint64_t& bad) {
    using namespace tables;
    const std::uint64_t tail = (word >> 8) & tail_masks[tail_size & 63U];
    const std::uint64_t entry = syllable_reading.tail_entries[tail_hash(tail)];
    const auto number = static_cast<unsigned>(syllable_reading.initials[word & 0xFFU] +
                                              static_cast<int>(entry >> tail_part_shift));
    bad |= ((entry & tail_bytes_mask) ^ tail) | (number & ~(syllable_text_slots - 1));
    return number;
}

// The groups a window takes, bit n for byte n: their syllables' first
// letters, the "}" of each, and the first letter of each.
struct TakenGroups {
    std::uint64_t starts;
    std::uint64_t ends;
    std::uint64_t firsts;
};

// Writes the groups of the window at `p` with the plain text before each,
// syllable by syllable, each from the hash of its tail; false, with nothing
// written at `out_ref`, where a code is none.
inline bool put_taken_syllables(const unsigned char* p, const TakenGroups& taken, char*& out_ref) {
    using namespace tables;
    std::uint64_t rest = taken.starts;
    // Each syllable ends where the next of its group begins, or at its
    // group's "}": the n-th of these bounds ends the n-th syllable.
    std::uint64_t bounds = (taken.starts & ~taken.firsts) | taken.ends;
    char* out = out_ref;
    std::uint64_t bad = 0;
    unsigned after = ~0U; // where the plain text before a first syllable begins, less one
    do {
        // Every count here has a bit to find: `rest` holds this syllable's
        // start, and `bounds` as many bits as `rest`.
        const auto at = static_cast<unsigned>(__builtin_ctzll(rest));
        rest &= rest - 1;
        const auto next = static_cast<unsigned>(__builtin_ctzll(bounds));
        bounds &= bounds - 1;
        // Before a group's first syllable: the plain text since the last group.
        const auto first = static_cast<unsigned>(taken.firsts >> at) & 1U;
        const unsigned plain_from = after + first;
        const unsigned plain_to = at - 4 * first;
        // Most plain text between groups is short, and a later syllable of
        // a group has none: one short copy, the rest only where it is long.
        std::memcpy(out, p + plain_from, 16);
        if (plain_to - plain_from > 16)
            std::memcpy(out + 16, p + plain_from + 16, 48);
        out += plain_to - plain_from;
        after = next;

        const unsigned number = read_syllable(load_8(p + at), next - at - 1, bad);
        std::memcpy(out, &syllable_reading.texts[number & (syllable_text_slots - 1)],
                    sizeof(Utf8Text));
        out += 3;
    } while (rest != 0);
    if (bad != 0)
        return false;
    out_ref = out;
    return true;
}

// A window that ends no group: its plain text up to `cut`, where the cut is
// a group's "\hg{" (`at_group`), or else up to its last stop before the cut,
// so that the run goes on in the next message or line rather than back in the
// reader's scan. Returns the end of what was taken, or null for nothing.
inline const unsigned char* put_plain(const unsigned char* p, const WindowMasks& m, unsigned cut,
                                      bool at_group, char*& out) {
    unsigned to = cut;
    if (!at_group) {
        // A "[" or "<" whose twelve bytes after it pass the window may
        // begin something there: the text stops before it.
        std::uint64_t before = m.opens | (std::uint64_t{1} << 63);
        before &= ~std::uint64_t{0} << 52;
        const unsigned limit = std::min(cut, static_cast<unsigned>(std::countr_zero(before)));
        const std::uint64_t stops = m.stops & ((std::uint64_t{1} << limit) - 1);
        if (stops == 0)
            return nullptr;
        to = 64U - static_cast<unsigned>(std::countl_zero(stops));
    }
    std::memcpy(out, p, 64);
    out += to;
    return p + to;
}

// The sound groups in the 64 bytes from `p` (group_run_reach readable),
// from the first on, with the plain text before each: each closed by "}", and
// no byte of the plain text that begins something. The groups' letters are told apart and checked
// by masks of the whole window. Returns the end of the last group taken, with the text up to there
// at `out_ref`, or null where the window begins with no group to take here; `more` tells whether
// the groups may go on in the next window. Masks::of(p) gives the WindowMasks of the 64 bytes at p,
// and Masks::put_taken writes the groups taken as put_taken_syllables does. Where
// Masks::takes_plain, a window that ends no group takes its plain text as put_plain does.
template <typename Masks>
const unsigned char* put_window(const unsigned char* p, char*& out_ref, bool& more) {
    using namespace tables;
    const WindowMasks m = Masks::of(p);
    // A "\hg{" among the last four bytes has its letters past the window.
    const std::uint64_t groups = m.groups & ((std::uint64_t{1} << 60) - 1);
    const std::uint64_t firsts = groups << 4;
    const std::uint64_t sum = m.letters + (firsts & m.letters);
    const std::uint64_t in_groups = m.letters & ~sum; // the letters of groups
    const std::uint64_t ends = sum & ~m.letters;      // the byte after each group's letters
    const std::uint64_t markup = groups | groups << 1 | groups << 2 | groups << 3;
    const std::uint64_t plain = ~(in_groups | markup | ends);
    const std::uint64_t group_vowels = m.vowels & in_groups;
    // Each syllable begins one byte before a run of vowels.
    const std::uint64_t starts = (group_vowels & ~(group_vowels << 1)) >> 1;

    // The groups taken lie below `cut`, each whole. A fault in a group cuts
    // before its "\hg{"; a fault in plain text, where it is.
    unsigned cut = 64;
    // A run goes on in the next window only where this one ends in a group
    // that runs past it, or in a "\hg{" too near its end to read.
    more = true;
    const std::uint64_t faults = (ends & ~m.closes) | (firsts & ~starts) |
                                 (starts & ~(in_groups & ~m.vowels)) |
                                 (in_groups & (std::uint64_t{1} << 63)); // runs past the window
    if (faults != 0) {
        // A fault lies after its group's "\hg{": the byte after its letters
        // may be the next one's "\".
        const auto fault = static_cast<unsigned>(std::countr_zero(faults));
        cut = highest_at_or_below(groups, fault - 1);
        more = fault == 63;
    }
    // Plain text may hold what begins nothing: a "\" before any byte but
    // another "\" (a control word, or a control symbol that takes no group's
    // "\"), and a "[" or "<" with no "]" or ">" in the twelve bytes after it
    // (no marker or transliteration is longer). Plain text is taken only
    // before a group, and no marker or transliteration holds a "\", so what
    // would close one lies inside the window.
    std::uint64_t shut_near = m.shuts >> 1;
    shut_near |= shut_near >> 1;
    shut_near |= shut_near >> 2;
    shut_near |= shut_near >> 4;
    shut_near |= shut_near >> 4; // a "]" or ">" one to twelve bytes on
    const std::uint64_t plain_faults =
        plain & (m.highs | (m.backslashes & (m.backslashes >> 1)) | (m.opens & shut_near));
    if (plain_faults != 0) {
        const auto fault = static_cast<unsigned>(std::countr_zero(plain_faults));
        if (fault < cut) {
            cut = fault;
            more = ((m.groups >> fault) & 1U) != 0;
        }
    }
    if (cut == 0)
        return nullptr;
    const std::uint64_t taken = cut == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << cut) - 1;
    const std::uint64_t taken_ends = ends & taken;
    if (taken_ends == 0)
        return Masks::takes_plain
                   ? put_plain(p, m, cut, cut < 64 && ((groups >> (cut & 63U)) & 1U) != 0, out_ref)
                   : nullptr;
    if (!Masks::put_taken(p, {starts & taken, taken_ends, firsts & taken}, out_ref))
        return nullptr;
    return p + 64 - std::countl_zero(taken_ends); // past the last "}"
}

// The groups from the "\\hg{" at `p` on, window after window while each
// ends a group and the next has its 80 bytes before `end`: the end of the
// last group taken, or null for none.
template <typename Masks>
const unsigned char* put_group_run(const unsigned char* p, const unsigned char* end, char*& out) {
    const unsigned char* taken = nullptr;
    bool more = false;
    do {
        const unsigned char* next = put_window<Masks>(p, out, more);
        if (next == nullptr)
            break;
        taken = p = next;
    } while (more && end - p >= static_cast<std::ptrdiff_t>(group_run_reach));
    return taken;
}

} // namespace
} // namespace hanfold
