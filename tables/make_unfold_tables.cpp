// make_unfold_tables: writes unfold_tables.inc, the tables that read Tarnel
// text back into Unicode, built from hanfold's own sources (the symbol
// stretches, the jamo list, the letter tables) and the two tables taken from
// the system's decoders (ks_unicode.inc, jis_x0208.inc), once their
// invariants hold. The tables are built here at run time, which takes
// milliseconds where the compiler took seconds; unfold_tables.cpp checks
// what the readers rely on.
// Usage: make_unfold_tables > tables/unfold_tables.inc
// Exits with 1, writing nothing, when an invariant does not hold.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "generated_lines.hpp"
#include "jis_x0208.hpp"
#include "ks_unicode.hpp"
#include "letters.hpp"
#include "symbol_sources.hpp"
#include "unfold_tables.hpp"

namespace hanfold::tables {
namespace {

// ---- The characters of KS codes -----------------------------------------------------

std::array<std::uint16_t, ks_code_slots> make_ks_scalars() {
    std::array<std::uint16_t, ks_code_slots> scalars{};
    for (const auto& pair : ks_unicode_pairs)
        scalars[ks_slot(pair.ks >> 8, pair.ks & 0xFFU)] = static_cast<std::uint16_t>(pair.scalar);
    return scalars;
}

std::size_t count_ks_characters(const std::array<std::uint16_t, ks_code_slots>& scalars) {
    return static_cast<std::size_t>(
        std::count_if(scalars.begin(), scalars.end(), [](std::uint16_t s) { return s != 0; }));
}

// ---- JIS X 0208 ------------------------------------------------------------------------

bool is_row_lead(unsigned lead) {
    return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
}

static_assert(std::size(sjis_unicode_pairs) == 6879,
              "glibc's SHIFT_JIS decoder reads the 6,879 characters of JIS X 0208");

// Codes ascend within the JIS rows; characters all in the BMP above ASCII.
bool sjis_unicode_pairs_are_sound() {
    unsigned previous = 0;
    for (const auto& pair : sjis_unicode_pairs) {
        const unsigned second = pair.sjis & 0xFFU;
        if (pair.sjis <= previous || !is_row_lead(pair.sjis >> 8) || second < 0x40 ||
            second > 0xFC || second == 0x7F || pair.scalar < 0x80 || pair.scalar > 0xFFFF ||
            (pair.scalar >= 0xD800 && pair.scalar <= 0xDFFF))
            return false;
        previous = pair.sjis;
    }
    return true;
}

// The character JIS X 0208 gives a Shift_JIS code, or 0.
std::uint32_t jis_scalar(unsigned sjis) {
    const auto* const end = std::end(sjis_unicode_pairs);
    const auto* found = std::lower_bound(
        std::begin(sjis_unicode_pairs), end, sjis,
        [](const SjisUnicodePair& pair, unsigned code) { return pair.sjis < code; });
    return found != end && found->sjis == sjis ? found->scalar : 0;
}

// ---- hanfold's own pairs, inverted ----------------------------------------------------

struct WrittenPair {
    std::uint16_t sjis;
    std::uint16_t ks;
};

inline constexpr std::size_t written_pair_count =
    stretch_rows(symbol_stretches) + stretch_rows(kana_stretches);
static_assert(written_pair_count == 395, "226 symbols and 169 kana");

template <std::size_t N>
std::size_t expand(const std::array<Stretch, N>& stretches, WrittenPair* pairs) {
    std::size_t n = 0;
    for (const auto& stretch : stretches)
        for_each_stretch_pair(stretch, [&](std::uint16_t ks, std::uint16_t sjis) {
            pairs[n++] = {sjis, ks};
        });
    return n;
}

// Every Shift_JIS code that hanfold writes for a symbol or kana, with its KS
// code.
using WrittenPairs = std::array<WrittenPair, written_pair_count>;
WrittenPairs make_written_pairs() {
    WrittenPairs pairs{};
    const std::size_t n = expand(symbol_stretches, pairs.data());
    expand(kana_stretches, pairs.data() + n);
    return pairs;
}

bool one_ks_code_per_pair(const WrittenPairs& pairs) {
    for (std::size_t n = 0; n < pairs.size(); ++n)
        for (std::size_t m = 0; m < n; ++m)
            if (pairs[m].sjis == pairs[n].sjis || pairs[m].ks == pairs[n].ks)
                return false;
    return true;
}

// The KS character that a written pair stands for, or 0.
std::uint32_t written_scalar(const WrittenPairs& pairs,
                             const std::array<std::uint16_t, ks_code_slots>& ks_scalars,
                             unsigned sjis) {
    for (const auto& pair : pairs)
        if (pair.sjis == sjis)
            return ks_scalars[ks_slot(pair.ks >> 8, pair.ks & 0xFFU)];
    return 0;
}

// The seven rows that write another character on purpose read back as their
// KS character, not as the one JIS X 0208 gives the pair.
struct OnPurposeRow {
    std::uint16_t sjis;
    std::uint32_t ks_character;
    std::uint32_t jis_character;
};
constexpr OnPurposeRow on_purpose_rows[] = {
    {0x8141, 0xFF0C, 0x3001}, // ， written as 、
    {0x8142, 0xFF0E, 0x3002}, // ． written as 。
    {0x814A, 0x201D, 0x309B}, // ” written as ゛
    {0x814B, 0x3002, 0x309C}, // 。 written as ゜
    {0x814C, 0xFF07, 0x00B4}, // ＇ written as ´
    {0x815A, 0x25CB, 0x3007}, // ○ written as 〇
    {0x815B, 0x2015, 0x30FC}, // ― written as ー
};

// ---- Every pair --------------------------------------------------------------------------

using SjisPairTexts = std::array<Utf8Text, sjis_pair_slots>;
void make_sjis_pair_texts(const WrittenPairs& pairs,
                          const std::array<std::uint16_t, ks_code_slots>& ks_scalars,
                          SjisPairTexts& texts) {
    Utf8Text replacement = utf8_of(0xFFFD);
    replacement.length |= not_a_character;
    texts.fill(replacement);
    for (const auto& pair : sjis_unicode_pairs)
        texts[sjis_pair_slot(pair.sjis >> 8, pair.sjis & 0xFFU)] = utf8_of(pair.scalar);
    for (const auto& pair : pairs)
        texts[sjis_pair_slot(pair.sjis >> 8, pair.sjis & 0xFFU)] =
            utf8_of(written_scalar(pairs, ks_scalars, pair.sjis));
}

std::array<Utf8Text, ks_code_slots>
make_ks_texts(const std::array<std::uint16_t, ks_code_slots>& ks_scalars) {
    std::array<Utf8Text, ks_code_slots> texts{};
    for (std::size_t n = 0; n < texts.size(); ++n)
        if (ks_scalars[n] != 0)
            texts[n] = utf8_of(ks_scalars[n]);
    return texts;
}

// ---- Syllable codes -------------------------------------------------------------------

constexpr bool letters_keep_to_their_places() {
    for (const auto initial : initial_letters)
        if (initial.size() != 1 || is_vowel_letter(initial[0]))
            return false;
    for (const auto medial : medial_letters)
        for (const char c : medial)
            if (!is_vowel_letter(c))
                return false;
    for (const auto final : final_letters)
        for (const char c : final)
            if (is_vowel_letter(c))
                return false;
    return true;
}
static_assert(letters_keep_to_their_places(),
              "a code's vowel letters are its medial, and no other letter is one");

std::array<std::int16_t, 256> make_initial_indices() {
    std::array<std::int16_t, 256> indices{};
    indices.fill(no_part);
    for (std::size_t i = 0; i < initial_letters.size(); ++i)
        indices[static_cast<unsigned char>(initial_letters[i][0])] =
            static_cast<std::int16_t>(syllable_of(i, 0));
    return indices;
}

constexpr int largest_number = static_cast<int>(syllable_count) - 1;
static_assert(no_part + largest_number < 0, "a sum with no_part in it stays negative");

inline constexpr std::size_t tail_slots = std::size_t{1} << tail_hash_bits;

std::uint64_t tail_bytes_of(std::size_t medial, std::size_t final) {
    std::uint64_t bytes = 0;
    unsigned at = 0;
    for (const auto letters : {medial_letters[medial], final_letters[final]})
        for (const char c : letters)
            bytes |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * at++);
    return bytes;
}

std::array<std::uint64_t, tail_slots> make_tail_entries() {
    std::array<std::uint64_t, tail_slots> entries{};
    for (std::size_t m = 0; m < medial_letters.size(); ++m)
        for (std::size_t f = 0; f < final_letters.size(); ++f) {
            const std::uint64_t bytes = tail_bytes_of(m, f);
            entries[tail_hash(bytes)] = bytes | std::uint64_t{m * final_letters.size() + f}
                                                    << tail_part_shift;
        }
    return entries;
}

// Each of the 588 tails has a slot of its own, and its bytes fit the entry.
bool tails_have_slots() {
    std::array<bool, tail_slots> taken{};
    for (std::size_t m = 0; m < medial_letters.size(); ++m)
        for (std::size_t f = 0; f < final_letters.size(); ++f) {
            const std::uint64_t bytes = tail_bytes_of(m, f);
            if (taken[tail_hash(bytes)] || (bytes & ~tail_bytes_mask) != 0)
                return false;
            taken[tail_hash(bytes)] = true;
        }
    return true;
}

using SyllableTexts = std::array<Utf8Text, syllable_text_slots>;
void make_syllable_texts(SyllableTexts& texts) {
    texts.fill(Utf8Text{});
    for (std::size_t n = 0; n < syllable_count; ++n)
        texts[n] = utf8_of(static_cast<std::uint32_t>(first_syllable + n));
}
static_assert(syllable_count <= syllable_text_slots &&
                  (syllable_text_slots & (syllable_text_slots - 1)) == 0,
              "a syllable's number, masked to the slots, finds its text");

// ---- Jamo transliterations ---------------------------------------------------------

std::array<std::int16_t, jamo_slots> make_jamo_slots() {
    std::array<std::int16_t, jamo_slots> slots{};
    slots.fill(-1);
    for (std::size_t n = 0; n < jamo_values.size(); ++n) {
        std::size_t slot = text_hash(jamo_values[n].data(), jamo_values[n].size()) % jamo_slots;
        while (slots[slot] >= 0)
            slot = (slot + 1) % jamo_slots;
        slots[slot] = static_cast<std::int16_t>(n);
    }
    return slots;
}

constexpr bool jamo_lengths_hold() {
    std::size_t longest = 0;
    std::size_t longest_square = 0;
    for (const auto value : jamo_values) {
        longest = std::max(longest, value.size());
        if (value.front() == '[')
            longest_square = std::max(longest_square, value.size());
        // A value ends at the first closing bracket of its kind.
        if (value.find(value.front() == '[' ? ']' : '>') != value.size() - 1)
            return false;
    }
    return longest == longest_jamo && longest_square == longest_square_jamo;
}
static_assert(jamo_lengths_hold(), "a transliteration ends at its first closing bracket");

bool jamo_are_compatibility_jamo(const std::array<std::uint16_t, ks_code_slots>& ks_scalars) {
    for (std::size_t n = 0; n < jamo_values.size(); ++n)
        if (ks_scalars[ks_slot(0xA4, 0xA1 + static_cast<unsigned>(n))] != 0x3131 + n)
            return false;
    return true;
}

// ---- Writing them out ---------------------------------------------------------------

void put_hex_numbers(std::string& out, const std::array<std::uint64_t, tail_slots>& values) {
    std::string line;
    for (const auto value : values) {
        char text[24];
        std::snprintf(text, sizeof text, "0x%llx,", static_cast<unsigned long long>(value));
        put_entry(out, line, value == 0 ? "0," : text);
    }
    out += line + "\n";
}

// Each text as its three bytes in character literals, octal past ASCII (the
// same bytes whether char is signed or not), and its length.
template <typename Texts>
void put_texts(std::string& out, const Texts& texts) {
    std::string line;
    for (const Utf8Text& text : texts) {
        std::string entry = "{{";
        for (const char c : text.bytes) {
            const auto byte = static_cast<unsigned char>(c);
            char literal[8];
            if (byte >= 0x20 && byte < 0x7F && byte != '\'' && byte != '\\')
                std::snprintf(literal, sizeof literal, "'%c',", byte);
            else
                std::snprintf(literal, sizeof literal, "'\\%o',", byte);
            entry += literal;
        }
        entry.back() = '}';
        entry += "," + std::to_string(text.length) + "},";
        put_entry(out, line, entry);
    }
    out += line + "\n";
}

int write_tables() {
    const auto ks_scalars = make_ks_scalars();
    const WrittenPairs pairs = make_written_pairs();
    const auto sjis_texts = std::make_unique<SjisPairTexts>();
    make_sjis_pair_texts(pairs, ks_scalars, *sjis_texts);
    const auto syllable_texts = std::make_unique<SyllableTexts>();
    make_syllable_texts(*syllable_texts);

    std::size_t failures = 0;
    const auto check = [&failures](bool holds, const char* what) {
        if (!holds) {
            std::fprintf(stderr, "make_unfold_tables: not so: %s\n", what);
            ++failures;
        }
    };
    check(count_ks_characters(ks_scalars) == 8227, "each KS code the decoder reads has one slot");
    check(sjis_unicode_pairs_are_sound(),
          "codes ascend within the JIS rows; characters all in the BMP above ASCII");
    check(one_ks_code_per_pair(pairs), "each pair hanfold writes reads back as one KS code");
    check(std::all_of(pairs.begin(), pairs.end(),
                      [&](const WrittenPair& pair) {
                          return jis_scalar(pair.sjis) != 0 &&
                                 ks_scalars[ks_slot(pair.ks >> 8, pair.ks & 0xFFU)] != 0;
                      }),
          "every pair hanfold writes is a JIS X 0208 code for a KS character");
    check(std::all_of(std::begin(on_purpose_rows), std::end(on_purpose_rows),
                      [&](const OnPurposeRow& row) {
                          return written_scalar(pairs, ks_scalars, row.sjis) == row.ks_character &&
                                 jis_scalar(row.sjis) == row.jis_character;
                      }),
          "the seven rows that write another character read back as their KS character");
    // Besides those seven, only the ten rows that write the nearest form JIS
    // X 0208 has read otherwise than the decoder reads their pairs: the
    // middle dot, the soft hyphen, the tilde, the parallel sign, the
    // full-width minus, ≤ and ≥ (written ≦ and ≧), the full-width cent, pound
    // and not signs.
    check(std::count_if(pairs.begin(), pairs.end(),
                        [&](const WrittenPair& pair) {
                            return written_scalar(pairs, ks_scalars, pair.sjis) !=
                                   jis_scalar(pair.sjis);
                        }) == std::size(on_purpose_rows) + 10,
          "seventeen rows read otherwise than the decoder reads their pairs");
    check(std::count_if(
              sjis_texts->begin(), sjis_texts->end(),
              [](const Utf8Text& text) { return (text.length & not_a_character) == 0; }) == 6879,
          "hanfold's pairs are all among JIS X 0208's");
    check(tails_have_slots(), "each of the 588 tails has a slot of its own, and fits its entry");
    check(jamo_are_compatibility_jamo(ks_scalars), "A4A1..A4FE are U+3131..U+318E");
    if (failures != 0)
        return 1;

    std::string out =
        "// Generated by make_unfold_tables from letters.hpp, symbol_sources.hpp,\n"
        "// ks_unicode.inc and jis_x0208.inc; do not edit.\n"
        "// The text of every pair from a byte of 0x80 or more, by sjis_pair_slot.\n"
        "constexpr std::array<Utf8Text, sjis_pair_slots> built_sjis_pair_texts = {{\n";
    put_texts(out, *sjis_texts);
    out += "}};\n// The scalar of every KS code, or 0, by ks_slot.\n"
           "constexpr std::array<std::uint16_t, ks_code_slots> built_ks_scalars = {\n";
    put_numbers(out, ks_scalars);
    out += "};\n// The same as UTF-8.\n"
           "constexpr std::array<Utf8Text, ks_code_slots> built_ks_texts = {{\n";
    put_texts(out, make_ks_texts(ks_scalars));
    out += "}};\nconstexpr std::array<std::int16_t, 256> built_initial_indices = {\n";
    put_numbers(out, make_initial_indices());
    out += "};\n// Each tail's bytes and part, by tail_hash.\n"
           "constexpr std::array<std::uint64_t, std::size_t{1} << tail_hash_bits> "
           "built_tail_entries = {\n";
    put_hex_numbers(out, make_tail_entries());
    out += "};\n// The UTF-8 of each syllable by its number.\n"
           "constexpr std::array<Utf8Text, syllable_text_slots> built_syllable_texts = {{\n";
    put_texts(out, *syllable_texts);
    out += "}};\n// The index of each transliteration by text_hash, with linear probing.\n"
           "constexpr std::array<std::int16_t, jamo_slots> built_jamo_slots = {\n";
    put_numbers(out, make_jamo_slots());
    out += "};\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

} // namespace
} // namespace hanfold::tables

int main() {
    return hanfold::tables::write_tables();
}
