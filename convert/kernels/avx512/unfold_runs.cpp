// SPDX-License-Identifier: MIT
// A window's masks with AVX-512: each kind of byte is one or a few compares
// of the 64 bytes, straight into a mask register. Its syllables, up to 16,
// are read eight at a time: their starts and ends packed by compresses, their
// tails gathered from the window by one permute, hashed, looked up and
// checked, and their UTF-8 made and packed in the vector unit; the window's
// text, its groups' syllables and the plain text between them, is then
// spread to slots and packed, with no branch for each group.
#include "unfold_runs.hpp"

#include "isa/isas.hpp"

#if defined(HANFOLD_ISA_X86_64)
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "cpu.hpp"
#include "kernels/target.hpp"
#include "letters.hpp"
#include "unfold_tables.hpp"

// The AVX-512 kernel's instruction sets.
HANFOLD_TARGET_BEGIN(HANFOLD_AVX512_FEATURES)
#include "isa/avx512.hpp"
#include "kernels/unfold_walk.hpp"

namespace hanfold {
namespace {

__m512i load_64(const unsigned char* p) {
    return _mm512_loadu_si512(p);
}

__mmask64 bytes_are(__m512i bytes, char c) {
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c));
}

struct Avx512Masks {
    static WindowMasks of(const unsigned char* p) {
        const __m512i bytes = load_64(p);
        const __mmask64 highs = _mm512_movepi8_mask(bytes);
        // The table's first half, by one permute; a high byte has no kind
        // there, as its low seven bits would find one.
        const __m512i kinds = _mm512_maskz_permutex2var_epi8(
            ~highs, _mm512_load_si512(byte_kinds.of), bytes, _mm512_load_si512(byte_kinds.of + 64));
        const auto kind = [kinds](ByteKind k) {
            return _mm512_test_epi8_mask(kinds, _mm512_set1_epi8(static_cast<char>(k)));
        };
        const __mmask64 backslashes = kind(backslash_kind);
        // A "\hg{" from the window's own bytes: one that begins in its last
        // three is not found, and the reader takes none in its last four.
        const __mmask64 groups = backslashes & (bytes_are(bytes, 'h') >> 1) &
                                 (bytes_are(bytes, 'g') >> 2) & (bytes_are(bytes, '{') >> 3);
        const __mmask64 letters = kind(letter_kind);
        // A run may stop after a letter of the text too, where the reader
        // tells a word before a bracket from the byte itself; not inside a
        // control word, whose letters (a run right after a backslash, found
        // as a group's letters are) end in markup.
        const std::uint64_t control_words =
            letters & ~(letters + (letters & (std::uint64_t{backslashes} << 1)));
        // A byte right after a backslash ends a control symbol: a "[" after it is markup.
        const __mmask64 stops =
            (kind(stop_kind) | (letters & ~control_words)) & ~(backslashes << 1);
        return {letters, kind(vowel_kind), highs, backslashes, kind(open_kind), kind(shut_kind),
                groups,  kind(close_kind), stops};
    }

    static constexpr bool takes_plain = true;

    static bool put_taken(const unsigned char* p, const TakenGroups& taken, char*& out);
};

// The permutes' indices and the constants of the syllables' reading.
struct Layout {
    alignas(64) unsigned char positions[64];   // n
    alignas(64) unsigned char befores[64];     // n - 1
    alignas(64) unsigned char lanes[2][64];    // byte n of a half: syllable 8 * half + n / 8
    alignas(64) unsigned char tail_bytes[64];  // byte n of a lane: n % 8 + 1 after the start
    alignas(64) unsigned char lane_bytes[64];  // n % 8
    alignas(64) unsigned char utf8_packed[64]; // syllable n / 3's UTF-8 byte n % 3, 0xFF past 16
    alignas(64) unsigned char initials[2][64]; // the index of each initial letter, 0x80 for others
    alignas(64) unsigned char spread[2][64];   // byte n of a half: byte 32 * half + n / 2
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
        layout.befores[n] = static_cast<unsigned char>(n - 1);
        layout.lanes[0][n] = static_cast<unsigned char>(n / 8);
        layout.lanes[1][n] = static_cast<unsigned char>(8 + n / 8);
        layout.tail_bytes[n] = static_cast<unsigned char>(n % 8 + 1);
        layout.spread[0][n] = static_cast<unsigned char>(n / 2);
        layout.spread[1][n] = static_cast<unsigned char>(32 + n / 2);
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

// The bytes of `bytes` at the bits of `mask`, packed from byte 0, zeros
// after. Into a register zeroed just before, which the compiler may not fold
// into the zeroing form: a compress waits for the last value of its
// destination even under a zeroing mask, and that value may come from a
// window before, chaining each window's lookups to the last one's.
__m512i compress_bytes(__mmask64 mask, __m512i bytes) {
    __m512i zeros = _mm512_setzero_si512();
    asm("" : "+v"(zeros));
    return _mm512_mask_compress_epi8(zeros, mask, bytes);
}

// The place of the highest set bit of `bits`, which has one. BSR keeps its
// destination where its source is zero, so the CPU waits for the last value
// of that register too: with the source as the destination, that wait is
// for the source alone.
unsigned highest_bit(std::uint64_t bits) {
    asm("bsr %0, %0" : "+r"(bits));
    return static_cast<unsigned>(bits);
}

__m512i set_64(std::uint64_t value) {
    return _mm512_set1_epi64(static_cast<long long>(value));
}

// The low 64 bits of each lane times `factor`.
__m512i multiply_64(__m512i lanes, std::uint64_t factor) {
    return _mm512_maskz_mullo_epi64(0xFF, lanes, set_64(factor));
}

// The tail entries at the slots of eight lanes, of which those in `present`
// are read: the first eight syllables' by eight plain loads, the second's by
// a gather, which reads no absent lane (the second eight are often absent).
// Together they run faster than two gathers or sixteen loads.
template <unsigned half>
__m512i tail_entries(__m512i slots, __mmask8 present) {
    const auto* const entries = tables::syllable_reading.tail_entries.data();
    if constexpr (half == 0) {
        // Every slot is in the table, whether its lane is there or not. One
        // store and eight loads read the slots sooner than extracts do; the
        // empty asm keeps the compiler from turning the store into extracts.
        alignas(64) std::uint64_t at[8];
        _mm512_store_si512(at, slots);
        asm("" : "+m"(at));
        return _mm512_set_epi64(
            static_cast<long long>(entries[at[7]]), static_cast<long long>(entries[at[6]]),
            static_cast<long long>(entries[at[5]]), static_cast<long long>(entries[at[4]]),
            static_cast<long long>(entries[at[3]]), static_cast<long long>(entries[at[2]]),
            static_cast<long long>(entries[at[1]]), static_cast<long long>(entries[at[0]]));
    } else {
        return _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), present, slots, entries,
                                           sizeof(std::uint64_t));
    }
}

// The UTF-8 of eight syllables, one a lane, from the window's two halves
// and the starts and tail sizes of syllables 8 * half on, of which the lanes
// in `present` are there; those whose codes are none set in `bad`.
template <unsigned half>
__m512i syllables_utf8(__m512i low, __m512i high, __m512i starts, __m512i tail_sizes,
                       __mmask8 present, __mmask8& bad) {
    using namespace tables;
    const __m512i lanes = load_layout(layout.lanes[half]);
    const __m512i lane_starts = _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, lanes, starts);
    const __m512i lane_sizes = _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, lanes, tail_sizes);
    // A tail of more than eight bytes keeps eight, which no entry has.
    const __mmask64 kept = _mm512_cmplt_epu8_mask(load_layout(layout.lane_bytes), lane_sizes);
    const __m512i tails = _mm512_maskz_permutex2var_epi8(
        kept, low, _mm512_add_epi8(lane_starts, load_layout(layout.tail_bytes)), high);
    const __m512i slots = _mm512_maskz_srli_epi64(0xFF, multiply_64(tails, tail_hash_multiplier),
                                                  64 - tail_hash_bits);
    const __m512i entries = tail_entries<half>(slots, present);
    // The initial, a letter below 0x80, and its part, sign and all.
    const __m512i initial = _mm512_and_si512(
        _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, lane_starts, low), set_64(0xFF));
    // Its index from the table, times the syllables of an initial; one that is none gives a number
    // past the syllables.
    const __m512i initial_index =
        _mm512_and_si512(_mm512_permutex2var_epi8(load_layout(layout.initials[0]), initial,
                                                  load_layout(layout.initials[1])),
                         set_64(0xFF));
    const __m512i initial_part =
        _mm512_maskz_mul_epu32(0xFF, initial_index, set_64(syllable_of(1, 0)));
    const __m512i number =
        _mm512_add_epi64(initial_part, _mm512_maskz_srli_epi64(0xFF, entries, tail_part_shift));
    bad = _mm512_cmpneq_epi64_mask(_mm512_and_si512(entries, set_64(tail_bytes_mask)), tails) |
          _mm512_test_epi64_mask(number, set_64(~std::uint64_t{syllable_text_slots - 1}));
    const __m512i scalar = _mm512_add_epi64(number, set_64(first_syllable));
    // Its three bytes of UTF-8: bits 12 on, 6 on and 0 on, picked by one
    // multishift, then masked to their bits and marked.
    const __m512i fields =
        _mm512_maskz_multishift_epi64_epi8(~std::uint64_t{0}, set_64(0x0006 << 8 | 12), scalar);
    return _mm512_ternarylogic_epi64(fields, set_64(0x3F3F0F), set_64(0x8080E0), 0xEA);
}

bool Avx512Masks::put_taken(const unsigned char* p, const TakenGroups& taken, char*& out_ref) {
    const auto count = static_cast<unsigned>(std::popcount(taken.starts));
    if (count > 16)
        return put_taken_syllables(p, taken, out_ref);
    const __m512i low = load_64(p);
    const __m512i high = load_64(p + 64);
    const __m512i positions = load_layout(layout.positions);
    // Each syllable ends where the next begins, or at its group's "}": the
    // n-th of those bounds is the end of the n-th syllable, and the byte
    // before it the last of its tail.
    const __m512i starts = compress_bytes(taken.starts, positions);
    const __m512i tail_lasts =
        compress_bytes((taken.starts & ~taken.firsts) | taken.ends, load_layout(layout.befores));
    const __m512i tail_sizes = _mm512_sub_epi8(tail_lasts, starts);
    __mmask8 bad_low = 0;
    __mmask8 bad_high = 0;
    // Only the syllables there are gathered for.
    const auto present = static_cast<std::uint32_t>((std::uint64_t{1} << count) - 1);
    const __m512i utf8_low =
        syllables_utf8<0>(low, high, starts, tail_sizes, static_cast<__mmask8>(present), bad_low);
    // The second eight whether there are more than eight or not: a branch
    // on it guesses wrong too often.
    const __m512i utf8_high = syllables_utf8<1>(low, high, starts, tail_sizes,
                                                static_cast<__mmask8>(present >> 8), bad_high);
    if (((static_cast<std::uint32_t>(bad_low) | static_cast<std::uint32_t>(bad_high) << 8) &
         present) != 0)
        return false;
    const __m512i utf8 =
        _mm512_permutex2var_epi8(utf8_low, load_layout(layout.utf8_packed), utf8_high);

    // The window's text at once, in slots of two bytes, one slot for each
    // byte up to the last group's "}": a byte of plain text keeps itself in
    // the first byte of its slot, a syllable's initial the first two bytes of
    // its UTF-8 and the letter after it the third; markup and the other
    // letters keep nothing. The syllables' bytes go to their slots in order
    // by one expand a half, and the kept bytes of each half's 64 are packed
    // by one compress: two stores of 64 bytes, the second from where the
    // first one's kept bytes end.
    const std::uint64_t below_last = _bzhi_u64(~std::uint64_t{0}, highest_bit(taken.ends));
    const std::uint64_t group_spans = taken.ends - taken.firsts;
    const std::uint64_t markup =
        taken.firsts >> 1 | taken.firsts >> 2 | taken.firsts >> 3 | taken.firsts >> 4 | taken.ends;
    const std::uint64_t plain = below_last & ~(group_spans | markup);
    constexpr std::uint64_t even_slots = 0x5555555555555555U;
    const std::uint64_t starts_low = _pdep_u64(taken.starts, even_slots);
    const std::uint64_t starts_high = _pdep_u64(taken.starts >> 32, even_slots);
    const std::uint64_t utf8_low_slots = starts_low | starts_low << 1 | starts_low << 2;
    const std::uint64_t utf8_high_slots =
        starts_high | starts_high << 1 | starts_high << 2 | starts_low >> 62;
    const std::uint64_t kept_low = utf8_low_slots | _pdep_u64(plain, even_slots);
    const std::uint64_t kept_high = utf8_high_slots | _pdep_u64(plain >> 32, even_slots);
    const __m512i spread_low =
        _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, load_layout(layout.spread[0]), low);
    const __m512i spread_high =
        _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, load_layout(layout.spread[1]), low);
    const __m512i slots_low = _mm512_mask_expand_epi8(spread_low, utf8_low_slots, utf8);
    const __m512i utf8_rest = _mm512_maskz_permutexvar_epi8(
        ~std::uint64_t{0},
        _mm512_add_epi8(positions,
                        _mm512_set1_epi8(static_cast<char>(std::popcount(utf8_low_slots)))),
        utf8);
    const __m512i slots_high = _mm512_mask_expand_epi8(spread_high, utf8_high_slots, utf8_rest);
    char* out = out_ref;
    _mm512_storeu_si512(out, compress_bytes(kept_low, slots_low));
    out += std::popcount(kept_low);
    _mm512_storeu_si512(out, compress_bytes(kept_high, slots_high));
    out += std::popcount(kept_high);
    out_ref = out;
    return true;
}

// The digits of a marker of a KS code, eight to a lane (ks_marker_frame).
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

const unsigned char* put_group_run_avx512(const unsigned char* p, const unsigned char* end,
                                          char*& out) {
    return put_group_run<Avx512Masks>(p, end, out);
}

const unsigned char* put_ks_markers_avx512(const unsigned char* p, const unsigned char* end,
                                           char*& out_ref) {
    using namespace tables;
    char* out = out_ref;
    while (end - p >= 64) {
        const __m512i bytes = load_64(p);
        const __mmask8 framed = _mm512_cmpeq_epi64_mask(
            _mm512_and_si512(bytes, set_64(ks_marker_frame_mask)), set_64(ks_marker_frame));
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
            _mm512_cmple_epu64_mask(_mm512_sub_epi64(lead, set_64(ks_byte_first)),
                                    set_64(ks_byte_count - 1)) &
            _mm512_cmple_epu64_mask(_mm512_sub_epi64(second, set_64(ks_byte_first)),
                                    set_64(ks_byte_count - 1));
        const auto hex = static_cast<std::uint64_t>(is_decimal | is_letter);
        if (framed != 0xFF || in_rows != 0xFF || (~hex & marker_digits) != 0)
            break;
        const __m512i slots = _mm512_add_epi64(
            _mm512_maskz_mul_epu32(0xFF, _mm512_sub_epi64(lead, set_64(ks_byte_first)),
                                   set_64(ks_byte_count)),
            _mm512_sub_epi64(second, set_64(ks_byte_first)));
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

} // namespace

extern const UnfoldPaths avx512_unfold_paths = {skip_plain<Avx512>, put_group_run_avx512,
                                                put_ks_markers_avx512};

} // namespace hanfold
HANFOLD_TARGET_END
#endif
