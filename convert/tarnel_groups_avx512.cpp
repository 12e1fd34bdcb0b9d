// Runs of Hangul groups with AVX-512, 64 bytes at a time: each kind of byte
// is one permute and a shift into a mask register. A block's syllables, up
// to 32, are read eight at a time: their starts and ends packed by
// compresses, their tails gathered from the block and the next by one
// permute, hashed, looked up and checked, and their UTF-8 made and packed in
// the vector unit; each run of plain text is then one copy, and so are the
// syllables before it.
#include "tarnel_groups_avx512.hpp"

#if defined(HANFOLD_UNFOLD_AVX512)
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "kernels/target.hpp"
#include "letters.hpp"
#include "unfold_tables.hpp"

HANFOLD_TARGET_BEGIN("avx512f,avx512bw,avx512dq,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")
#include "tarnel_groups.hpp"

namespace hanfold {
namespace {

__m512i load_64(const unsigned char* p) {
    return _mm512_loadu_si512(p);
}

std::uint64_t bytes_are(__m512i bytes, char c) {
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c));
}

// The kinds of each byte below 0x80 as bits, looked up for all 64 bytes by
// one permute: each kind's mask is then one test.
enum ByteKind : unsigned char {
    letter_kind = 1,
    vowel_kind = 2,
    backslash_kind = 4,
    open_kind = 8,
    shut_kind = 16,
    close_kind = 32,
    // Plain text that a run may stop after: the reader then goes on in
    // plain text, outside any control word, with no markup before (ASCII
    // but letters, blanks, controls, backslashes, brackets and braces).
    safe_kind = 64,
    h_kind = 128,
};
struct ByteKinds {
    alignas(64) unsigned char of[128];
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
        const bool punctuation = byte > ' ' && byte < 0x7F && (kind & letter_kind) == 0;
        const bool markup = byte == '\\' || byte == '[' || byte == ']' || byte == '<' ||
                            byte == '>' || byte == '{' || byte == '}';
        if (punctuation && !markup)
            kind |= safe_kind;
        if (byte == 'h')
            kind |= h_kind;
        kinds.of[byte] = static_cast<unsigned char>(kind);
    }
    return kinds;
}
constexpr ByteKinds byte_kinds = make_byte_kinds();

// The kinds of the 64 bytes at a block's start, bit n for byte n, and the
// bytes of "\\hg{" on their own.
struct BlockMasks {
    std::uint64_t letters;
    std::uint64_t vowels;
    std::uint64_t highs;
    std::uint64_t backslashes;
    std::uint64_t opens;
    std::uint64_t shuts;
    std::uint64_t closes;
    std::uint64_t safe;
    std::uint64_t h;
    std::uint64_t g;
    std::uint64_t braces; // "{"
};

BlockMasks block_masks(const unsigned char* p) {
    const __m512i bytes = load_64(p);
    const __mmask64 highs = _mm512_movepi8_mask(bytes);
    // A high byte has no kind: its low seven bits would find one.
    const __m512i kinds = _mm512_maskz_permutex2var_epi8(
        ~highs, _mm512_load_si512(byte_kinds.of), bytes, _mm512_load_si512(byte_kinds.of + 64));
    // A kind's bit moved to the top of each byte is its mask: no constant.
    const auto kind = [kinds](ByteKind k) {
        const auto top = static_cast<unsigned>(std::countl_zero(static_cast<unsigned char>(k)));
        return static_cast<std::uint64_t>(_mm512_movepi8_mask(_mm512_slli_epi16(kinds, top)));
    };
    return {kind(letter_kind),     kind(vowel_kind),     static_cast<std::uint64_t>(highs),
            kind(backslash_kind),  kind(open_kind),      kind(shut_kind),
            kind(close_kind),      kind(safe_kind),      kind(h_kind),
            bytes_are(bytes, 'g'), bytes_are(bytes, '{')};
}

// The permutes' indices and the constants of the syllables' reading.
struct Layout {
    alignas(64) unsigned char positions[64];   // n
    alignas(64) unsigned char lanes[4][64];    // byte n of a quarter: syllable 8 * quarter + n / 8
    alignas(64) unsigned char tail_bytes[64];  // byte n of a lane: n % 8 + 1 after the start
    alignas(64) unsigned char lane_bytes[64];  // n % 8
    alignas(64) unsigned char utf8_packed[64]; // syllable n / 3's UTF-8 byte n % 3, 0xFF past 16
    alignas(64) unsigned char initials[2][64]; // the index of each initial letter, 0x80 for others
};

constexpr Layout make_layout() {
    Layout layout{};
    for (auto& half : layout.initials)
        for (auto& index : half)
            index = 0x80;
    for (std::size_t i = 0; i < tables::initial_letters.size(); ++i) {
        const auto letter = static_cast<unsigned char>(tables::initial_letters[i][0]);
        layout.initials[letter / 64][letter % 64] = static_cast<unsigned char>(i);
    }
    for (unsigned n = 0; n < 64; ++n) {
        layout.positions[n] = static_cast<unsigned char>(n);
        for (unsigned quarter = 0; quarter < 4; ++quarter)
            layout.lanes[quarter][n] = static_cast<unsigned char>(8 * quarter + n / 8);
        layout.tail_bytes[n] = static_cast<unsigned char>(n % 8 + 1);
        layout.lane_bytes[n] = static_cast<unsigned char>(n % 8);
        const unsigned syllable = n / 3;
        // Syllables 0..7 are the first source's lanes, 8..15 the second's.
        layout.utf8_packed[n] =
            syllable < 16
                ? static_cast<unsigned char>(syllable < 8 ? 8 * syllable + n % 3
                                                          : 64 + 8 * (syllable - 8) + n % 3)
                : 0;
    }
    return layout;
}
constexpr Layout layout = make_layout();

__m512i load_layout(const unsigned char* bytes) {
    return _mm512_load_si512(bytes);
}

__m512i set_64(std::uint64_t value) {
    return _mm512_set1_epi64(static_cast<long long>(value));
}

// The UTF-8 of eight syllables, one a lane, from the block and the one
// after it and the starts and tail sizes of syllables 8 * quarter on, of
// which the lanes in `present` are there; those whose codes are none set in
// `bad`.
__m512i syllables_utf8(__m512i low, __m512i high, __m512i starts, __m512i tail_sizes,
                       unsigned quarter, __mmask8 present, __mmask8& bad) {
    using namespace tables;
    const __m512i lanes = load_layout(layout.lanes[quarter]);
    const __m512i lane_starts = _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, lanes, starts);
    const __m512i lane_sizes = _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, lanes, tail_sizes);
    // A tail of more than eight bytes keeps eight, which no entry has.
    const __mmask64 kept = _mm512_cmplt_epu8_mask(load_layout(layout.lane_bytes), lane_sizes);
    const __m512i tails = _mm512_maskz_permutex2var_epi8(
        kept, low, _mm512_add_epi8(lane_starts, load_layout(layout.tail_bytes)), high);
    const __m512i slots = _mm512_maskz_srli_epi64(
        0xFF, _mm512_mullo_epi64(tails, set_64(tail_hash_multiplier)), 64 - tail_hash_bits);
    const __m512i entries =
        _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), present, slots,
                                    syllable_reading.tail_entries.data(), sizeof(std::uint64_t));
    // The initial, a letter below 0x80, and its part, sign and all.
    const __m512i initial = _mm512_and_si512(
        _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, lane_starts, low), set_64(0xFF));
    // Its index from the table, times 588; one that is none gives a number
    // past the syllables.
    const __m512i initial_index =
        _mm512_and_si512(_mm512_permutex2var_epi8(load_layout(layout.initials[0]), initial,
                                                  load_layout(layout.initials[1])),
                         set_64(0xFF));
    const __m512i initial_part = _mm512_maskz_mul_epu32(0xFF, initial_index, set_64(588));
    const __m512i number =
        _mm512_add_epi64(initial_part, _mm512_maskz_srli_epi64(0xFF, entries, tail_part_shift));
    bad = _mm512_cmpneq_epi64_mask(_mm512_and_si512(entries, set_64(tail_bytes_mask)), tails) |
          _mm512_test_epi64_mask(number, set_64(~std::uint64_t{syllable_text_slots - 1}));
    const __m512i scalar = _mm512_add_epi64(number, set_64(0xAC00));
    // Its three bytes of UTF-8: bits 12 on, 6 on and 0 on, picked by one
    // multishift, then masked to their bits and marked.
    const __m512i fields =
        _mm512_maskz_multishift_epi64_epi8(~std::uint64_t{0}, set_64(0x0006 << 8 | 12), scalar);
    return _mm512_ternarylogic_epi64(fields, set_64(0x3F3F0F), set_64(0x8080E0), 0xEA);
}

// The UTF-8 of a block's syllables, up to 32, packed at `utf8` (its first
// 112 bytes): syllable n at 3 n. The lanes whose codes are none are set in
// the result, bit n for syllable n.
std::uint32_t put_block_syllables(const unsigned char* p, std::uint64_t starts,
                                  std::uint64_t bounds, unsigned count, unsigned crossing_end,
                                  unsigned char* utf8) {
    const __m512i low = load_64(p);
    const __m512i high = load_64(p + 64);
    const __m512i positions = load_layout(layout.positions);
    const __m512i start_positions = _mm512_maskz_compress_epi8(starts, positions);
    // The n-th bound after the first syllable's start ends the n-th
    // syllable; the last one's may lie in the next block.
    const std::uint64_t ends = bounds & (~std::uint64_t{1} << _tzcnt_u64(starts));
    const __mmask64 crossing =
        _mm_popcnt_u64(ends) < count ? __mmask64{1} << (count - 1) : __mmask64{0};
    const __m512i end_positions = _mm512_mask_set1_epi8(_mm512_maskz_compress_epi8(ends, positions),
                                                        crossing, static_cast<char>(crossing_end));
    const __m512i tail_sizes =
        _mm512_sub_epi8(_mm512_sub_epi8(end_positions, start_positions), _mm512_set1_epi8(1));
    const auto present = static_cast<std::uint32_t>((std::uint64_t{1} << count) - 1);
    __mmask8 bad[4] = {};
    const __m512i packing = load_layout(layout.utf8_packed);
    const __m512i first = syllables_utf8(low, high, start_positions, tail_sizes, 0,
                                         static_cast<__mmask8>(present), bad[0]);
    const __m512i second = count > 8 ? syllables_utf8(low, high, start_positions, tail_sizes, 1,
                                                      static_cast<__mmask8>(present >> 8), bad[1])
                                     : _mm512_setzero_si512();
    _mm512_store_si512(utf8, _mm512_permutex2var_epi8(first, packing, second));
    if (count > 16) {
        const __m512i third = syllables_utf8(low, high, start_positions, tail_sizes, 2,
                                             static_cast<__mmask8>(present >> 16), bad[2]);
        const __m512i fourth = count > 24
                                   ? syllables_utf8(low, high, start_positions, tail_sizes, 3,
                                                    static_cast<__mmask8>(present >> 24), bad[3])
                                   : _mm512_setzero_si512();
        _mm512_storeu_si512(utf8 + 48, _mm512_permutex2var_epi8(third, packing, fourth));
    }
    const std::uint32_t bad_lanes =
        static_cast<std::uint32_t>(bad[0]) | static_cast<std::uint32_t>(bad[1]) << 8 |
        static_cast<std::uint32_t>(bad[2]) << 16 | static_cast<std::uint32_t>(bad[3]) << 24;
    return bad_lanes & present;
}

// The `size` bytes of syllables' UTF-8 at `texts` copied to `out`, in one
// copy of 64 bytes where they fit (a group of more than 21 syllables in a
// block does not).
char* put_syllable_texts(char* out, const unsigned char* texts, std::size_t size) {
    _mm512_storeu_si512(out, _mm512_loadu_si512(texts));
    if (size > 64)
        _mm512_storeu_si512(out + 64, _mm512_loadu_si512(texts + 64));
    return out + size;
}

// Where a syllable whose letters go on into the block of `next` ends there:
// at its first byte that is no letter, or at the next syllable's initial,
// the consonant before a vowel.
unsigned crossing_bound(const BlockMasks& next) {
    return static_cast<unsigned>(_tzcnt_u64(~next.letters | (next.vowels >> 1 & ~next.vowels)));
}

// Whether the text of a marker lies in [p, p + size): "[0x" and two or four
// lowercase hex digits, or "[U+" and four to six uppercase ones, then "]".
bool is_marker_text(const unsigned char* p, std::size_t size) {
    const auto digits_are = [p, size](bool upper) {
        for (std::size_t at = 3; at + 1 < size; ++at) {
            const unsigned byte = p[at];
            const unsigned letter = upper ? byte : byte - 0x20U;
            if (!((byte >= '0' && byte <= '9') || (letter >= 'A' && letter <= 'F')))
                return false;
        }
        return true;
    };
    if (p[1] == '0' && p[2] == 'x' && (size == 6 || size == 8))
        return digits_are(false);
    return p[1] == 'U' && p[2] == '+' && size >= 8 && size <= 10 && digits_are(true);
}

// Whether the "[" or "<" at `p`, with a "]" or ">" near it, still begins
// nothing, under every option and wherever it stands: no marker and no
// transliteration ends at the first "]" or ">" that the reader looks for.
[[gnu::noinline]] bool begins_nothing(const unsigned char* p) {
    const bool square = *p == '[';
    const std::size_t reach = square ? 10 : tables::longest_jamo;
    const auto* close =
        static_cast<const unsigned char*>(std::memchr(p + 1, square ? ']' : '>', reach - 1));
    if (close == nullptr)
        return true;
    const auto size = static_cast<std::size_t>(close - p + 1);
    if (square && is_marker_text(p, size))
        return false;
    return (square && size > tables::longest_square_jamo) ||
           tables::jamo_index(reinterpret_cast<const char*>(p), size) < 0;
}

// Whether the run may stop right at the fault in plain text at byte `at` of
// the block at `p`, the reader then reading it as it would have: a pair or a
// "\\" reads the same whatever came before, a "<" unless a backslash comes
// right before, a "[" only where no markup comes before it, which looking
// back over blanks to a stop, or to a word of plain letters that no
// backslash begins, shows.
[[gnu::noinline]] bool stops_before(const unsigned char* p, unsigned at, std::uint64_t stops) {
    const unsigned byte = p[at];
    if (byte != '[' && byte != '<')
        return true;
    // After a backslash it belongs to a control symbol.
    if (at == 0 || p[at - 1] == '\\')
        return false;
    if (byte == '<')
        return true;
    while (at > 0 && (p[at - 1] == ' ' || p[at - 1] == '\t' || p[at - 1] == '\r'))
        --at;
    if (at == 0)
        return false;
    if (((stops >> (at - 1)) & 1U) != 0)
        return true;
    unsigned word = at;
    while (word > 0 && ((p[word - 1] | 0x20U) >= 'a' && (p[word - 1] | 0x20U) <= 'z'))
        --word;
    return word != at && word != 0 && p[word - 1] != '\\' && p[word - 1] < 0x80;
}

} // namespace

// The run goes block by block, 64 bytes at a time whatever the text, so that
// no block waits on where the one before ended: what carries over is whether
// a group's letters go on, the "\hg{" that began in the last bytes, and the
// last place where the run may stop, with the output up to there. Each
// block's text is written at once; a fault takes the run back to its last
// stop, after a group's "}" or after plain text that leaves the reader as
// it would be (safe_kind), and what lies past it is written over.
const unsigned char* put_group_run_avx512(const unsigned char* p, const unsigned char* end,
                                          char*& out_ref) {
    char* out = out_ref;
    const unsigned char* stop = nullptr;
    char* stop_out = out;
    std::uint64_t groups_before = 0; // the groups of the block before
    unsigned carry = 0;              // the block before ended inside a group's letters
    unsigned open_first = 0;         // then where that group's first letter lies in it
    std::uint64_t backslash_before = 0;
    alignas(64) unsigned char utf8[192] = {};
    BlockMasks block = block_masks(p);
    while (end - p >= static_cast<std::ptrdiff_t>(group_run_reach)) {
        const BlockMasks next = block_masks(p + 64);
        const std::uint64_t groups = block.backslashes & (block.h >> 1 | next.h << 63) &
                                     (block.g >> 2 | next.g << 62) &
                                     (block.braces >> 3 | next.braces << 61);
        const std::uint64_t firsts = groups << 4 | groups_before >> 60;
        const std::uint64_t markup = groups | groups << 1 | groups << 2 | groups << 3 |
                                     groups_before >> 61 | groups_before >> 62 |
                                     groups_before >> 63;
        unsigned long long sum = 0;
        const unsigned carry_out = _addcarry_u64(static_cast<unsigned char>(carry), block.letters,
                                                 firsts & block.letters, &sum);
        const std::uint64_t in_groups = block.letters & ~sum; // the letters of groups
        const std::uint64_t ends = sum & ~block.letters;      // the byte after each group's letters
        const std::uint64_t plain = ~(in_groups | markup | ends);
        const std::uint64_t group_vowels = block.vowels & in_groups;
        // Each syllable begins one byte before a run of vowels, which for the
        // last byte may begin in the next block.
        const std::uint64_t next_vowel =
            next.vowels & (carry_out | (groups >> 60)) & 1U & ~(group_vowels >> 63);
        const std::uint64_t starts = (group_vowels & ~(group_vowels << 1)) >> 1 | next_vowel << 63;

        std::uint64_t faults =
            (ends & ~block.closes) | (firsts & ~starts) | (starts & ~(in_groups & ~block.vowels));
        // A group's letters are at most 64, so that no group limit is passed.
        faults |= static_cast<std::uint64_t>(carry != 0 && _tzcnt_u64(ends) > open_first);
        const std::uint64_t group_faults = faults;
        // Plain text may hold what begins nothing: a "\" before any byte but
        // another "\", and a "[" or "<" with no "]" or ">" in the twelve
        // bytes after it (no marker or transliteration is longer).
        if ((plain & block.opens) != 0) {
            std::uint64_t shut_near = block.shuts >> 1 | next.shuts << 63; // one byte on
            std::uint64_t shut_far = next.shuts >> 1; // the same past the block
            for (const unsigned shift : {1U, 2U, 4U}) {
                shut_near |= shut_near >> shift | shut_far << (64 - shift);
                shut_far |= shut_far >> shift;
            }
            shut_near |= shut_near >> 4 | shut_far << 60; // one to twelve bytes on
            std::uint64_t near_opens = plain & block.opens & shut_near;
            // Most brackets with a closing one near begin nothing all the same.
            for (std::uint64_t rest = near_opens; rest != 0; rest = _blsr_u64(rest)) {
                const auto at = static_cast<unsigned>(_tzcnt_u64(rest));
                if (begins_nothing(p + at))
                    near_opens &= ~(std::uint64_t{1} << at);
                else
                    break;
            }
            faults |= near_opens;
        }
        const std::uint64_t backslash_next = block.backslashes >> 1 | next.backslashes << 63;
        faults |= plain & (block.highs | (block.backslashes & backslash_next));
        const std::uint64_t plain_faults = faults & ~group_faults;
        const std::uint64_t stops =
            (ends & block.closes) |
            (plain & block.safe & ~(block.backslashes << 1 | backslash_before));

        const auto count = static_cast<unsigned>(_mm_popcnt_u64(starts));
        if (count != 0) {
            const std::uint64_t bounds = (starts & ~firsts) | ends;
            const unsigned crossing_end = 64 + crossing_bound(next);
            const std::uint32_t bad =
                put_block_syllables(p, starts, bounds, count, crossing_end, utf8);
            faults |= _pdep_u64(bad, starts);
        }
        // The block's text: before each run of plain text, the syllables since
        // the last, then the run; then the syllables after the last run.
        std::uint64_t runs = plain & ~(plain << 1);
        char* block_out = out;
        unsigned before = 0;
        while (runs != 0) {
            const auto from = static_cast<unsigned>(_tzcnt_u64(runs));
            runs = _blsr_u64(runs);
            const auto through = static_cast<unsigned>(_mm_popcnt_u64(_bzhi_u64(starts, from)));
            block_out = put_syllable_texts(block_out, utf8 + std::size_t{3} * before,
                                           std::size_t{3} * (through - before));
            before = through;
            const auto to = static_cast<unsigned>(_tzcnt_u64(~plain & (~std::uint64_t{0} << from)));
            _mm512_storeu_si512(block_out, _mm512_loadu_si512(p + from));
            block_out += to - from;
        }
        block_out = put_syllable_texts(block_out, utf8 + std::size_t{3} * before,
                                       std::size_t{3} * (count - before));

        // Stops are after a byte: bit n stands for the place past byte n.
        const auto fault = static_cast<unsigned>(_tzcnt_u64(faults));
        const std::uint64_t usable = _bzhi_u64(stops, fault);
        unsigned past = usable != 0 ? static_cast<unsigned>(64 - std::countl_zero(usable)) : 0;
        if (faults != 0 && ((plain_faults >> fault) & 1U) != 0 && stops_before(p, fault, stops))
            past = fault;
        if (past != 0) {
            stop = p + past;
            stop_out =
                out + _mm_popcnt_u64(_bzhi_u64(plain, past)) +
                std::size_t{3} * static_cast<std::size_t>(_mm_popcnt_u64(_bzhi_u64(starts, past)));
        }
        if (faults != 0)
            break;
        out = block_out;
        if (carry_out != 0)
            open_first = firsts == 0 ? 0 : static_cast<unsigned>(63 - std::countl_zero(firsts));
        carry = carry_out;
        groups_before = groups;
        backslash_before = block.backslashes >> 63;
        block = next;
        p += 64;
    }
    out_ref = stop_out;
    return stop;
}

namespace {

// The bytes of a marker of a KS code, eight to a lane: "[0x", four hex
// digits and "]".
constexpr std::uint64_t marker_frame_mask = 0xFF00000000FFFFFFU;
constexpr std::uint64_t marker_frame = std::uint64_t{']'} << 56 | std::uint64_t{'x'} << 16 |
                                       std::uint64_t{'0'} << 8 | std::uint64_t{'['};
constexpr std::uint64_t marker_digits = 0x3C3C3C3C3C3C3C3CU; // bytes 2..5, after a shift by one

// The three bytes of UTF-8 of each of eight lanes' texts, packed.
struct MarkerPacking {
    alignas(64) unsigned char from[64];
};
constexpr MarkerPacking make_marker_packing() {
    MarkerPacking packing{};
    for (unsigned n = 0; n < 64; ++n)
        packing.from[n] = static_cast<unsigned char>(n < 24 ? 4 * (n / 3) + n % 3 : 0);
    return packing;
}
constexpr MarkerPacking marker_packing = make_marker_packing();

} // namespace

const unsigned char* put_ks_markers_avx512(const unsigned char* p, const unsigned char* end,
                                           char*& out_ref) {
    using namespace tables;
    char* out = out_ref;
    while (end - p >= 64) {
        const __m512i bytes = load_64(p);
        const __mmask8 framed = _mm512_cmpeq_epi64_mask(
            _mm512_and_si512(bytes, set_64(marker_frame_mask)), set_64(marker_frame));
        // The digits, one byte lower: bytes 2..5 of each lane.
        const __m512i digits = _mm512_maskz_srli_epi64(0xFF, bytes, 8);
        const __m512i decimal = _mm512_sub_epi8(digits, _mm512_set1_epi8('0'));
        const __m512i letter = _mm512_sub_epi8(digits, _mm512_set1_epi8('a' - 10));
        const __mmask64 is_decimal = _mm512_cmple_epu8_mask(decimal, _mm512_set1_epi8(9));
        const __mmask64 is_letter = _mm512_cmple_epu8_mask(
            _mm512_sub_epi8(digits, _mm512_set1_epi8('a')), _mm512_set1_epi8(5));
        const __m512i values = _mm512_mask_blend_epi8(is_decimal, letter, decimal);
        // Bytes 2 and 3 make the lead, 4 and 5 the second byte, as words 1 and 2.
        const __m512i pairs = _mm512_maddubs_epi16(
            values, set_64(std::uint64_t{0x0110} << 16 | std::uint64_t{0x0110} << 32));
        const __m512i lead =
            _mm512_and_si512(_mm512_maskz_srli_epi64(0xFF, pairs, 16), set_64(0xFFFF));
        const __m512i second =
            _mm512_and_si512(_mm512_maskz_srli_epi64(0xFF, pairs, 32), set_64(0xFFFF));
        const __mmask8 in_rows =
            _mm512_cmple_epu64_mask(_mm512_sub_epi64(lead, set_64(0xA1)), set_64(0xFE - 0xA1)) &
            _mm512_cmple_epu64_mask(_mm512_sub_epi64(second, set_64(0xA1)), set_64(0xFE - 0xA1));
        const auto hex = static_cast<std::uint64_t>(is_decimal | is_letter);
        if (framed != 0xFF || in_rows != 0xFF || (~hex & marker_digits) != 0)
            break;
        const __m512i slots = _mm512_add_epi64(
            _mm512_maskz_mul_epu32(0xFF, _mm512_sub_epi64(lead, set_64(0xA1)), set_64(94)),
            _mm512_sub_epi64(second, set_64(0xA1)));
        const __m256i texts = _mm512_mask_i64gather_epi32(_mm256_setzero_si256(), 0xFF, slots,
                                                          ks_texts.data(), sizeof(Utf8Text));
        // Only where each of the eight is a character of three bytes.
        const __m512i wide = _mm512_maskz_inserti64x4(0xFF, _mm512_setzero_si512(), texts, 0);
        if (_mm512_mask_cmpeq_epi32_mask(0xFF, _mm512_maskz_srli_epi32(0xFFFF, wide, 24),
                                         _mm512_set1_epi32(3)) != 0xFF)
            break;
        _mm512_mask_storeu_epi8(out, (std::uint64_t{1} << 24) - 1,
                                _mm512_maskz_permutexvar_epi8(
                                    ~std::uint64_t{0}, load_layout(marker_packing.from), wide));
        out += 24;
        p += 64;
    }
    out_ref = out;
    return p;
}

} // namespace hanfold
HANFOLD_TARGET_END

namespace hanfold {

// The compiler's CPU test also asks whether the system saves the vector
// registers.
bool group_run_avx512_runs_here() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

} // namespace hanfold
#endif
