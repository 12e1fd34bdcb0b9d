// Builds the tables that read Tarnel text back from hanfold's own sources (the
// symbol stretches, the jamo list, the letter tables) and the two tables taken
// from the system's decoders, and proves their invariants, once, here.
#include "unfold_tables.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "jis_x0208.hpp"
#include "ks_unicode.hpp"
#include "letters.hpp"
#include "symbol_sources.hpp"

namespace hanfold::tables {

namespace {

// ---- The characters of KS codes -----------------------------------------------------

constexpr std::array<std::uint16_t, ks_code_slots> make_ks_scalars() {
    std::array<std::uint16_t, ks_code_slots> scalars{};
    for (const auto& pair : ks_unicode_pairs)
        scalars[ks_slot(pair.ks >> 8, pair.ks & 0xFFU)] = static_cast<std::uint16_t>(pair.scalar);
    return scalars;
}

constexpr std::array<std::uint16_t, ks_code_slots> built_ks_scalars = make_ks_scalars();

constexpr std::size_t count_ks_characters() {
    std::size_t count = 0;
    for (const auto scalar : built_ks_scalars)
        count += scalar != 0 ? 1 : 0;
    return count;
}
static_assert(count_ks_characters() == 8227, "each KS code the decoder reads has one slot");

// ---- JIS X 0208 ------------------------------------------------------------------------

constexpr bool is_row_lead(unsigned lead) {
    return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
}

static_assert(std::size(sjis_unicode_pairs) == 6879,
              "glibc's SHIFT_JIS decoder reads the 6,879 characters of JIS X 0208");

constexpr bool sjis_unicode_pairs_are_sound() {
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
static_assert(sjis_unicode_pairs_are_sound(),
              "codes ascend within the JIS rows; characters all in the BMP above ASCII");

// The character JIS X 0208 gives a Shift_JIS code, or 0.
constexpr std::uint32_t jis_scalar(unsigned sjis) {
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

template <std::size_t N>
constexpr std::size_t expand(const std::array<Stretch, N>& stretches, WrittenPair* pairs) {
    std::size_t n = 0;
    for (const auto& stretch : stretches)
        for_each_stretch_pair(stretch, [&](std::uint16_t ks, std::uint16_t sjis) {
            pairs[n++] = {sjis, ks};
        });
    return n;
}

// Every Shift_JIS code that hanfold writes for a symbol or kana, with its KS
// code.
constexpr std::array<WrittenPair, written_pair_count> make_written_pairs() {
    std::array<WrittenPair, written_pair_count> pairs{};
    const std::size_t n = expand(symbol_stretches, pairs.data());
    expand(kana_stretches, pairs.data() + n);
    return pairs;
}

constexpr std::array<WrittenPair, written_pair_count> written_pairs = make_written_pairs();
static_assert(written_pair_count == 395, "226 symbols and 169 kana");

constexpr bool one_ks_code_per_pair() {
    for (std::size_t n = 0; n < written_pairs.size(); ++n)
        for (std::size_t m = 0; m < n; ++m)
            if (written_pairs[m].sjis == written_pairs[n].sjis ||
                written_pairs[m].ks == written_pairs[n].ks)
                return false;
    return true;
}
static_assert(one_ks_code_per_pair(), "each pair hanfold writes reads back as one KS code");

constexpr bool written_pairs_are_characters() {
    for (const auto& pair : written_pairs)
        if (jis_scalar(pair.sjis) == 0 ||
            built_ks_scalars[ks_slot(pair.ks >> 8, pair.ks & 0xFFU)] == 0)
            return false;
    return true;
}
static_assert(written_pairs_are_characters(),
              "every pair hanfold writes is a JIS X 0208 code for a KS character");

// The KS character that a written pair stands for, or 0.
constexpr std::uint32_t written_scalar(unsigned sjis) {
    for (const auto& pair : written_pairs)
        if (pair.sjis == sjis)
            return built_ks_scalars[ks_slot(pair.ks >> 8, pair.ks & 0xFFU)];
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

constexpr bool on_purpose_rows_read_back() {
    for (const auto& row : on_purpose_rows)
        if (written_scalar(row.sjis) != row.ks_character ||
            jis_scalar(row.sjis) != row.jis_character)
            return false;
    return true;
}
static_assert(on_purpose_rows_read_back());

// Besides those seven, only the ten rows that write the nearest form JIS X
// 0208 has read otherwise than the decoder reads their pairs: the middle dot,
// the soft hyphen, the tilde, the parallel sign, the full-width minus, ≤ and ≥
// (written ≦ and ≧), the full-width cent, pound and not signs.
constexpr std::size_t rows_read_otherwise() {
    std::size_t count = 0;
    for (const auto& pair : written_pairs)
        count += written_scalar(pair.sjis) != jis_scalar(pair.sjis) ? 1 : 0;
    return count;
}
static_assert(rows_read_otherwise() == std::size(on_purpose_rows) + 10);

// ---- Every pair --------------------------------------------------------------------------

constexpr Utf8Text utf8_of(std::uint32_t scalar) {
    Utf8Text text{};
    if (scalar < 0x80) {
        text.bytes[0] = static_cast<char>(scalar);
        text.length = 1;
    } else if (scalar < 0x800) {
        text.bytes[0] = static_cast<char>(0xC0 | scalar >> 6);
        text.bytes[1] = static_cast<char>(0x80 | (scalar & 0x3F));
        text.length = 2;
    } else {
        text.bytes[0] = static_cast<char>(0xE0 | scalar >> 12);
        text.bytes[1] = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        text.bytes[2] = static_cast<char>(0x80 | (scalar & 0x3F));
        text.length = 3;
    }
    return text;
}

constexpr std::array<Utf8Text, sjis_pair_slots> make_sjis_pair_texts() {
    std::array<Utf8Text, sjis_pair_slots> texts{};
    Utf8Text replacement = utf8_of(0xFFFD);
    replacement.length |= not_a_character;
    texts.fill(replacement);
    for (const auto& pair : sjis_unicode_pairs)
        texts[sjis_pair_slot(pair.sjis >> 8, pair.sjis & 0xFFU)] = utf8_of(pair.scalar);
    for (const auto& pair : written_pairs)
        texts[sjis_pair_slot(pair.sjis >> 8, pair.sjis & 0xFFU)] =
            utf8_of(written_scalar(pair.sjis));
    return texts;
}

constexpr std::array<Utf8Text, sjis_pair_slots> built_sjis_pair_texts = make_sjis_pair_texts();

constexpr std::array<Utf8Text, ks_code_slots> make_ks_texts() {
    std::array<Utf8Text, ks_code_slots> texts{};
    for (std::size_t n = 0; n < texts.size(); ++n)
        if (built_ks_scalars[n] != 0)
            texts[n] = utf8_of(built_ks_scalars[n]);
    return texts;
}

constexpr std::size_t count_characters() {
    std::size_t count = 0;
    for (const auto& text : built_sjis_pair_texts)
        count += (text.length & not_a_character) == 0 ? 1 : 0;
    return count;
}
static_assert(count_characters() == 6879, "hanfold's pairs are all among JIS X 0208's");
static_assert((built_sjis_pair_texts[sjis_pair_slot(0x81, 0xAC)].length & utf8_length_mask) == 3 &&
                  built_sjis_pair_texts[sjis_pair_slot(0x81, 0xAC)].bytes[0] == '\xE3' &&
                  built_sjis_pair_texts[sjis_pair_slot(0x81, 0xAC)].bytes[1] == '\x80' &&
                  built_sjis_pair_texts[sjis_pair_slot(0x81, 0xAC)].bytes[2] == '\x93',
              "the geta mark reads back as U+3013");

// ---- Syllable codes -------------------------------------------------------------------

constexpr std::string_view vowel_letters = "aeiouy";

constexpr bool vowel_numbers_differ() {
    for (std::size_t n = 0; n < vowel_letters.size(); ++n)
        for (std::size_t m = 0; m < n; ++m)
            if (vowel_number(static_cast<unsigned char>(vowel_letters[n])) ==
                vowel_number(static_cast<unsigned char>(vowel_letters[m])))
                return false;
    return true;
}
static_assert(vowel_numbers_differ());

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

constexpr std::array<std::int16_t, 256> make_initial_indices() {
    std::array<std::int16_t, 256> indices{};
    indices.fill(no_part);
    for (std::size_t i = 0; i < initial_letters.size(); ++i)
        indices[static_cast<unsigned char>(initial_letters[i][0])] =
            static_cast<std::int16_t>(i * 588);
    return indices;
}

constexpr std::size_t medial_key_of(std::string_view letters) {
    unsigned numbers[3] = {};
    for (std::size_t n = 0; n < letters.size(); ++n)
        numbers[n] = vowel_number(static_cast<unsigned char>(letters[n]));
    return medial_key(numbers[0], numbers[1], numbers[2]);
}

constexpr std::array<std::int16_t, 512> make_medial_indices() {
    std::array<std::int16_t, 512> indices{};
    indices.fill(no_part);
    for (std::size_t m = 0; m < medial_letters.size(); ++m)
        indices[medial_key_of(medial_letters[m])] = static_cast<std::int16_t>(m * 28);
    return indices;
}

constexpr std::uint32_t medial_bytes_of(std::string_view letters) {
    std::uint32_t bytes = 0;
    for (std::size_t n = 0; n < letters.size(); ++n)
        bytes |= std::uint32_t{static_cast<unsigned char>(letters[n])} << (8 * n);
    return bytes;
}

inline constexpr std::size_t medial_hash_slots = std::size_t{1} << medial_hash_bits;

constexpr std::array<std::int16_t, medial_hash_slots> make_medial_indices_by_hash() {
    std::array<std::int16_t, medial_hash_slots> indices{};
    indices.fill(no_part);
    for (std::size_t m = 0; m < medial_letters.size(); ++m)
        indices[medial_hash(medial_bytes_of(medial_letters[m]))] =
            static_cast<std::int16_t>(m * 28);
    return indices;
}

// Every text of no to three vowel letters hashes to a slot of its own, so a
// text that is no medial never finds a medial's slot.
constexpr bool medial_hashes_distinct() {
    std::array<bool, medial_hash_slots> taken{};
    const auto take = [&taken](std::uint32_t bytes) {
        const std::size_t slot = medial_hash(bytes);
        const bool was = taken[slot];
        taken[slot] = true;
        return !was;
    };
    bool distinct = take(0);
    for (const char a : vowel_letters) {
        const std::uint32_t one = static_cast<unsigned char>(a);
        distinct = take(one) && distinct;
        for (const char b : vowel_letters) {
            const std::uint32_t two = one | std::uint32_t{static_cast<unsigned char>(b)} << 8;
            distinct = take(two) && distinct;
            for (const char c : vowel_letters)
                distinct =
                    take(two | std::uint32_t{static_cast<unsigned char>(c)} << 16) && distinct;
        }
    }
    return distinct;
}
static_assert(medial_hashes_distinct());

constexpr std::array<std::uint8_t, 256> make_final_letter_numbers() {
    std::array<std::uint8_t, 256> numbers{};
    numbers.fill(not_final_letter);
    std::uint8_t next = 1;
    for (const auto final : final_letters)
        for (const char c : final)
            if (numbers[static_cast<unsigned char>(c)] == not_final_letter)
                numbers[static_cast<unsigned char>(c)] = next++;
    return numbers;
}

constexpr std::array<std::uint8_t, 256> built_final_letter_numbers = make_final_letter_numbers();

constexpr std::size_t final_key_of(std::string_view letters) {
    unsigned numbers[2] = {};
    for (std::size_t n = 0; n < letters.size(); ++n)
        numbers[n] = built_final_letter_numbers[static_cast<unsigned char>(letters[n])];
    return final_key(numbers[0], numbers[1]);
}

constexpr std::array<std::int16_t, final_key_count> make_final_indices() {
    std::array<std::int16_t, final_key_count> indices{};
    indices.fill(no_part);
    for (std::size_t f = 0; f < final_letters.size(); ++f)
        indices[final_key_of(final_letters[f])] = static_cast<std::int16_t>(f);
    return indices;
}

constexpr std::array<std::int16_t, 65536> make_final_indices_by_bytes() {
    std::array<std::int16_t, 65536> indices{};
    indices.fill(no_part);
    for (std::size_t f = 0; f < final_letters.size(); ++f) {
        const std::string_view letters = final_letters[f];
        const auto byte = [letters](std::size_t n) {
            return n < letters.size() ? static_cast<unsigned char>(letters[n]) : 0U;
        };
        indices[final_bytes_key(byte(0), byte(1))] = static_cast<std::int16_t>(f);
    }
    return indices;
}

constexpr bool final_letters_numbered() {
    std::size_t used = 0;
    for (const auto number : built_final_letter_numbers)
        if (number != not_final_letter)
            used = std::max<std::size_t>(used, number);
    return used == final_letter_count;
}
static_assert(final_letters_numbered(), "the finals use 16 letters");
constexpr int largest_number = static_cast<int>(syllable_count) - 1;
static_assert(no_part + largest_number < 0, "a sum with no_part in it stays negative");

// Each entry of the medial and final tables has a key of its own.
template <std::size_t N, typename Key>
constexpr bool keys_distinct(const std::array<std::string_view, N>& list, Key key) {
    for (std::size_t n = 0; n < N; ++n)
        for (std::size_t m = 0; m < n; ++m)
            if (key(list[m]) == key(list[n]))
                return false;
    return true;
}
static_assert(keys_distinct(medial_letters, medial_key_of) &&
              keys_distinct(final_letters, final_key_of));

inline constexpr std::size_t tail_slots = std::size_t{1} << tail_hash_bits;

constexpr std::uint64_t tail_bytes_of(std::size_t medial, std::size_t final) {
    std::uint64_t bytes = 0;
    unsigned at = 0;
    for (const auto letters : {medial_letters[medial], final_letters[final]})
        for (const char c : letters)
            bytes |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * at++);
    return bytes;
}

constexpr std::array<std::uint64_t, tail_slots> make_tail_entries() {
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
constexpr bool tails_have_slots() {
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
static_assert(tails_have_slots());

constexpr std::array<Utf8Text, syllable_text_slots> make_syllable_texts() {
    std::array<Utf8Text, syllable_text_slots> texts{};
    for (std::size_t n = 0; n < syllable_count; ++n)
        texts[n] = utf8_of(static_cast<std::uint32_t>(first_syllable + n));
    return texts;
}
static_assert(syllable_count <= syllable_text_slots &&
                  (syllable_text_slots & (syllable_text_slots - 1)) == 0,
              "a syllable's number, masked to the slots, finds its text");

// ---- Jamo transliterations ---------------------------------------------------------

constexpr std::uint32_t text_hash(const char* text, std::size_t size) {
    std::uint32_t hash = 2166136261U;
    for (std::size_t n = 0; n < size; ++n)
        hash = (hash ^ static_cast<unsigned char>(text[n])) * 16777619U;
    return hash;
}

inline constexpr std::size_t jamo_slots = 256;

constexpr std::array<std::int16_t, jamo_slots> make_jamo_slots() {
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

constexpr std::array<std::int16_t, jamo_slots> built_jamo_slots = make_jamo_slots();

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

constexpr bool jamo_are_compatibility_jamo() {
    for (std::size_t n = 0; n < jamo_values.size(); ++n)
        if (built_ks_scalars[ks_slot(0xA4, 0xA1 + static_cast<unsigned>(n))] != 0x3131 + n)
            return false;
    return true;
}
static_assert(jamo_are_compatibility_jamo(), "A4A1..A4FE are U+3131..U+318E");

} // namespace

const std::array<Utf8Text, sjis_pair_slots> sjis_pair_texts = built_sjis_pair_texts;
const std::array<std::uint16_t, ks_code_slots> ks_scalars = built_ks_scalars;
const std::array<Utf8Text, ks_code_slots> ks_texts = make_ks_texts();
const std::array<std::int16_t, 256> initial_indices = make_initial_indices();
const std::array<std::int16_t, 512> medial_indices = make_medial_indices();
const std::array<std::int16_t, medial_hash_slots> medial_indices_by_hash =
    make_medial_indices_by_hash();
const std::array<Utf8Text, syllable_text_slots> syllable_texts = make_syllable_texts();
const SyllableReading syllable_reading = {make_tail_entries(), make_syllable_texts(),
                                          make_initial_indices()};
const std::array<std::uint8_t, 256> final_letter_numbers = built_final_letter_numbers;
const std::array<std::int16_t, final_key_count> final_indices = make_final_indices();
const std::array<std::int16_t, 65536> final_indices_by_bytes = make_final_indices_by_bytes();

int jamo_index(const char* text, std::size_t size) {
    for (std::size_t slot = text_hash(text, size) % jamo_slots; built_jamo_slots[slot] >= 0;
         slot = (slot + 1) % jamo_slots) {
        const std::string_view value =
            jamo_values[static_cast<std::size_t>(built_jamo_slots[slot])];
        if (value == std::string_view(text, size))
            return built_jamo_slots[slot];
    }
    return -1;
}

} // namespace hanfold::tables
