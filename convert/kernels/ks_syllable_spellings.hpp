// The Tarnel spellings of the 2,350 syllables of the Hangul rows, eight bytes
// each, by their KS codes' bytes: a kernel writes a syllable with one 8-byte
// load and store, from a table (18 KiB) that stays in the first-level cache,
// with no token id looked up first. One definition for every kernel's file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "letters.hpp"
#include "tarnel_syntax.hpp"

namespace hanfold::kernels {

// The letters from byte 0, then the group's "}", which a writer that closes
// the group counts as one byte more; the letters' count in byte 7.
struct KsSyllableSpellings {
    alignas(64) std::uint64_t spellings[tables::ks_syllable_count];
};

// A text's length sits in its last byte: no text has more than five letters.
inline constexpr unsigned spelling_length_shift = 56;

// The letters of the `n`th syllable of the Hangul rows, in code order, from
// byte 0, and their count: what every kernel's table of texts is made of.
struct SyllableLetters {
    std::uint64_t bytes;
    unsigned count;
};

constexpr SyllableLetters syllable_letters(std::size_t n) {
    const tables::SyllableParts parts =
        tables::syllable_parts(tables::ks_syllable_scalar(n) - tables::first_syllable);
    const std::string_view letters[] = {tables::initial_letters[parts.initial],
                                        tables::medial_letters[parts.medial],
                                        tables::final_letters[parts.final]};
    SyllableLetters text{0, 0};
    for (const std::string_view part : letters)
        for (const char letter : part)
            text.bytes |= std::uint64_t{static_cast<unsigned char>(letter)} << (8 * text.count++);
    return text;
}

constexpr KsSyllableSpellings make_ks_syllable_spellings() {
    KsSyllableSpellings table{};
    for (std::size_t n = 0; n < tables::ks_syllable_count; ++n) {
        const SyllableLetters text = syllable_letters(n);
        table.spellings[n] = text.bytes | std::uint64_t{tarnel::group_end} << (8 * text.count) |
                             std::uint64_t{text.count} << spelling_length_shift;
    }
    return table;
}

inline constexpr KsSyllableSpellings ks_syllable_spellings = make_ks_syllable_spellings();

// The place in ks_syllable_spellings of the code of `lead` and `second`, both of the
// Hangul rows.
constexpr std::size_t ks_spelling_place(std::size_t lead, std::size_t second) {
    return lead * tables::ks_byte_count + second -
           (tables::first_syllable_lead * tables::ks_byte_count + tables::ks_byte_first);
}

} // namespace hanfold::kernels
