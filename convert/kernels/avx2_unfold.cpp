// SPDX-License-Identifier: MIT
// hanunfold's paths of the AVX2 kernel, in a file of their own, as
// unfold_entries.cpp has the baseline kernels'. Its window masks come from
// two lookups of each byte's kinds, by its low and its high four bits
// (vpshufb), in place of a compare for each byte that a kind holds.
#include "kernel_base.hpp"

#if defined(HANFOLD_ISA_X86_64)
#include <array>
#include <cstdint>

#include "unfold_tables.hpp"

HANFOLD_TARGET_BEGIN(HANFOLD_AVX2_FEATURES)
#include "isa/avx2.hpp"
#include "unfold_walk.hpp"

namespace hanfold {
namespace {

// A kind that is the bytes whose high four bits are among `highs` and whose
// low four are among `lows` (bit n of each for the four bits' value n).
struct NibbleKind {
    std::uint16_t highs;
    std::uint16_t lows;
};

constexpr std::uint16_t nibble(unsigned value) {
    return static_cast<std::uint16_t>(1U << value);
}
constexpr std::uint16_t nibbles(unsigned from, unsigned to) {
    return static_cast<std::uint16_t>((2U << to) - (1U << from));
}
constexpr NibbleKind byte_of(unsigned char byte) {
    return {nibble(byte >> 4), nibble(byte & 15U)};
}

// Eight kinds, kind n in bit 7 - n of a byte: the tables by low and by high
// four bits whose AND gives each byte its kinds. A high byte has none.
struct NibbleTables {
    std::array<std::uint8_t, 16> lows;
    std::array<std::uint8_t, 16> highs;
};
constexpr NibbleTables nibble_tables(std::array<NibbleKind, 8> kinds) {
    NibbleTables tables{};
    for (unsigned n = 0; n < kinds.size(); ++n)
        for (unsigned value = 0; value < 16; ++value) {
            const auto bit = static_cast<std::uint8_t>(0x80U >> n);
            if ((kinds[n].lows >> value) & 1U)
                tables.lows[value] |= bit;
            if ((kinds[n].highs >> value) & 1U && value < 8)
                tables.highs[value] |= bit;
        }
    return tables;
}

// The first table's kinds, from bit 7 down: the letters A..O and a..o, the
// letters P..Z and p..z, the vowels a, e, i, o, the vowels u, y, "\", "[",
// "<", "}".
constexpr NibbleTables first_kinds = nibble_tables({{
    {nibble(4) | nibble(6), nibbles(1, 15)},
    {nibble(5) | nibble(7), nibbles(0, 10)},
    {nibble(6), nibble(1) | nibble(5) | nibble(9) | nibble(15)},
    {nibble(7), nibble(5) | nibble(9)},
    byte_of('\\'),
    byte_of('['),
    byte_of('<'),
    byte_of('}'),
}});
// The second's: the apostrophe, "]", ">", "h", "g", "{".
constexpr NibbleTables second_kinds = nibble_tables({{
    byte_of('\''),
    byte_of(']'),
    byte_of('>'),
    byte_of('h'),
    byte_of('g'),
    byte_of('{'),
    {0, 0},
    {0, 0},
}});

// The kinds of a byte by the tables, as the scalar kinds would give them.
constexpr unsigned kinds_of(const NibbleTables& tables, unsigned byte) {
    return byte >= 0x80 ? 0U : tables.lows[byte & 15U] & tables.highs[byte >> 4];
}
constexpr bool tables_agree() {
    for (unsigned byte = 0; byte < 256; ++byte) {
        const unsigned first = kinds_of(first_kinds, byte);
        const unsigned second = kinds_of(second_kinds, byte);
        const bool letter = (byte_kinds.of[byte] & letter_kind) != 0;
        const bool vowel = (byte_kinds.of[byte] & vowel_kind) != 0;
        if (letter != ((first & 0xC0U) != 0 || (second & 0x80U) != 0) ||
            vowel != ((first & 0x30U) != 0) || (byte == '\\') != ((first & 0x08U) != 0) ||
            (byte == '[' || byte == '<') != ((first & 0x06U) != 0) ||
            (byte == '}') != ((first & 0x01U) != 0) ||
            (byte == ']' || byte == '>') != ((second & 0x60U) != 0) ||
            (byte == 'h') != ((second & 0x10U) != 0) || (byte == 'g') != ((second & 0x08U) != 0) ||
            (byte == '{') != ((second & 0x04U) != 0))
            return false;
    }
    return true;
}
static_assert(tables_agree());

__m256i table_of(const std::array<std::uint8_t, 16>& values) {
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values.data()));
    return _mm256_broadcastsi128_si256(half);
}

std::uint64_t bits_of(__m256i bytes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

struct Avx2WindowMasks {
    static constexpr bool takes_plain = false;

    // The masks of the 64 bytes at `p`. A "\hg{" from the window's own
    // bytes: one that begins in its last three is not found, and the runs
    // take none in its last four. Plain text with no group is left to the
    // reader (no stops).
    static WindowMasks of(const unsigned char* p) {
        const __m256i low_nibbles = _mm256_set1_epi8(0x0F);
        // Bit 7 of a byte plus this is bit 7 or bit 6 of the byte.
        const __m256i either = _mm256_set1_epi8(0x40);
        const __m256i first_lows = table_of(first_kinds.lows);
        const __m256i first_highs = table_of(first_kinds.highs);
        const __m256i second_lows = table_of(second_kinds.lows);
        const __m256i second_highs = table_of(second_kinds.highs);
        WindowMasks masks{};
        std::uint64_t hs = 0;
        std::uint64_t gs = 0;
        std::uint64_t braces = 0;
        for (unsigned n = 0; n < 64; n += 32) {
            const __m256i bytes = Avx2::load_lane(p + n);
            const __m256i lows = _mm256_and_si256(bytes, low_nibbles);
            // A high byte's high four bits find no kind: the tables hold
            // none past 7.
            const __m256i highs = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), low_nibbles);
            const __m256i first = _mm256_and_si256(_mm256_shuffle_epi8(first_lows, lows),
                                                   _mm256_shuffle_epi8(first_highs, highs));
            const __m256i second = _mm256_and_si256(_mm256_shuffle_epi8(second_lows, lows),
                                                    _mm256_shuffle_epi8(second_highs, highs));
            // Kind k of a table at bit 7, by a shift of 7 - k within each
            // 16-bit lane (which moves no other byte's bit to bit 7), and two
            // kinds k, k + 1 as either of them.
            const auto add = [n](std::uint64_t& mask, __m256i marks) {
                mask |= bits_of(marks) << n;
            };
            add(masks.letters, _mm256_or_si256(_mm256_adds_epu8(first, either), second));
            add(masks.vowels, _mm256_adds_epu8(_mm256_slli_epi16(first, 2), either));
            add(masks.highs, bytes);
            add(masks.backslashes, _mm256_slli_epi16(first, 4));
            add(masks.opens, _mm256_adds_epu8(_mm256_slli_epi16(first, 5), either));
            add(masks.shuts, _mm256_adds_epu8(_mm256_slli_epi16(second, 1), either));
            add(masks.closes, _mm256_slli_epi16(first, 7));
            add(hs, _mm256_slli_epi16(second, 3));
            add(gs, _mm256_slli_epi16(second, 4));
            add(braces, _mm256_slli_epi16(second, 5));
        }
        masks.groups = masks.backslashes & (hs >> 1) & (gs >> 2) & (braces >> 3);
        return masks;
    }

    static bool put_taken(const unsigned char* p, const TakenGroups& taken, char*& out) {
        return put_taken_syllables(p, taken, out);
    }
};

} // namespace

extern const UnfoldPaths avx2_unfold_paths = {skip_plain<Avx2>, put_group_run<Avx2WindowMasks>,
                                              nullptr};

} // namespace hanfold
HANFOLD_TARGET_END
#endif
