// Builds the token tables from the letter tables, the Hangul block, the symbol
// stretches and the jamo list, and proves their invariants, once, here.
#include "token_table.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "ks_unicode.hpp"

namespace hanfold::tables {

namespace {

// ---- The letter tables ---------------------------------------------------------

template <std::size_t N>
constexpr bool all_distinct(const std::array<std::string_view, N>& list) {
    for (std::size_t n = 0; n < N; ++n)
        for (std::size_t m = 0; m < n; ++m)
            if (list[m] == list[n])
                return false;
    return true;
}

constexpr bool letters_keep_positions_apart() {
    for (const auto initial : initial_letters)
        if (initial.size() != 1 || is_vowel_letter(initial[0]))
            return false;
    for (const auto medial : medial_letters)
        if (medial.empty() || medial.size() > 3 ||
            !std::all_of(medial.begin(), medial.end(), is_vowel_letter))
            return false;
    for (const auto final : final_letters)
        if (final.size() > 2 || std::any_of(final.begin(), final.end(), is_vowel_letter))
            return false;
    return true;
}
static_assert(letters_keep_positions_apart(),
              "initials are one letter and finals hold no vowel letter, medials nothing else");
// A code is one initial letter, its run of vowel letters and the rest, so it
// splits one way only: distinct entries make all 11,172 codes distinct.
static_assert(all_distinct(initial_letters) && all_distinct(medial_letters) &&
              all_distinct(final_letters));

struct CodeText {
    char bytes[6]; // up to five letters and a NUL
    std::size_t length;
};

constexpr CodeText syllable_code(std::size_t s) {
    CodeText code{};
    const auto append = [&code](std::string_view letters) {
        for (std::size_t n = 0; n < letters.size(); ++n)
            code.bytes[code.length++] = letters[n];
    };
    const SyllableParts parts = syllable_parts(s);
    append(initial_letters[parts.initial]);
    append(medial_letters[parts.medial]);
    append(final_letters[parts.final]);
    return code;
}

// ---- The Hangul block -----------------------------------------------------------

constexpr bool block_is_ascending_syllables() {
    char32_t previous = first_syllable - 1;
    for (std::size_t n = 0; n < ks_syllable_count; ++n) {
        const char32_t scalar = ks_syllable_scalar(n);
        if (scalar <= previous || scalar >= first_syllable + syllable_count)
            return false;
        previous = scalar;
    }
    return true;
}
static_assert(block_is_ascending_syllables(),
              "the Hangul block holds precomposed syllables in ascending order");

constexpr std::size_t ks_codes_of_length(std::size_t length) {
    std::size_t count = 0;
    for (std::size_t n = 0; n < ks_syllable_count; ++n)
        count += syllable_code(ks_syllable_scalar(n) - first_syllable).length == length ? 1 : 0;
    return count;
}
static_assert(ks_codes_of_length(2) == 114 && ks_codes_of_length(3) == 1127 &&
              ks_codes_of_length(4) == 1008 && ks_codes_of_length(5) == 101);

constexpr bool codes_use_only_their_alphabet() {
    constexpr std::string_view alphabet = "'BDGJSabcdeghijkmnopqrstuy";
    for (std::size_t n = 0; n < ks_syllable_count; ++n) {
        const CodeText code = syllable_code(ks_syllable_scalar(n) - first_syllable);
        for (std::size_t i = 0; i < code.length; ++i)
            if (alphabet.find(code.bytes[i]) == std::string_view::npos)
                return false;
    }
    return true;
}
static_assert(codes_use_only_their_alphabet(), "the block's codes use 26 characters");

// Syllable ids: the block's syllables first, in code order, then the others.
struct SyllableOrder {
    std::array<TokenId, syllable_count> id_of;      // by s = scalar - U+AC00
    std::array<std::uint16_t, syllable_count> s_of; // by id
};

constexpr SyllableOrder make_syllable_order() {
    SyllableOrder order{};
    std::array<bool, syllable_count> in_block{};
    for (std::size_t n = 0; n < ks_syllable_count; ++n) {
        const std::size_t s = ks_syllable_scalar(n) - first_syllable;
        in_block[s] = true;
        order.id_of[s] = static_cast<TokenId>(n);
    }
    std::size_t next = ks_syllable_count;
    for (std::size_t s = 0; s < syllable_count; ++s)
        if (!in_block[s])
            order.id_of[s] = static_cast<TokenId>(next++);
    for (std::size_t s = 0; s < syllable_count; ++s)
        order.s_of[order.id_of[s]] = static_cast<std::uint16_t>(s);
    return order;
}

constexpr SyllableOrder syllable_order = make_syllable_order();

constexpr bool syllable_order_is_a_permutation() {
    for (std::size_t s = 0; s < syllable_count; ++s)
        if (syllable_order.id_of[s] >= syllable_count ||
            syllable_order.s_of[syllable_order.id_of[s]] != s)
            return false;
    return true;
}
static_assert(syllable_order_is_a_permutation(), "each syllable has an id of its own");

// ---- The symbol table -----------------------------------------------------------

struct SymbolRow {
    std::uint16_t key;
    char value[14]; // at most 13 characters and a NUL
    std::size_t length;
};

// A stretch is sound when its text parses, its count matches, and its last
// KS code lands on its last Shift_JIS code within one first byte.
template <std::size_t N>
constexpr bool stretches_are_sound(const std::array<Stretch, N>& stretches) {
    for (const auto& stretch : stretches) {
        std::size_t rows = 0;
        std::uint16_t sjis = stretch.first_sjis;
        const bool parsed = for_each_stretch_pair(stretch, [&](std::uint16_t, std::uint16_t code) {
            ++rows;
            sjis = code;
        });
        if (!parsed || rows != stretch.rows || sjis != stretch.last_sjis ||
            (sjis >> 8) != (stretch.first_sjis >> 8))
            return false;
    }
    return true;
}
static_assert(stretches_are_sound(symbol_stretches));
static_assert(stretches_are_sound(kana_stretches));
static_assert(symbols_group_rows == 226 && kana_group_rows == 169 && jamo_group_rows == 94);

template <std::size_t N>
constexpr std::size_t expand_stretches(const std::array<Stretch, N>& stretches, SymbolRow* rows) {
    std::size_t n = 0;
    for (const auto& stretch : stretches)
        for_each_stretch_pair(stretch, [&](std::uint16_t ks, std::uint16_t sjis) {
            rows[n] = {ks, {static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFFU)}, 2};
            ++n;
        });
    return n;
}

// The rows in search order: symbols group, kana group, jamo group.
constexpr std::array<SymbolRow, symbol_row_count> make_symbol_rows() {
    std::array<SymbolRow, symbol_row_count> rows{};
    std::size_t n = expand_stretches(symbol_stretches, rows.data());
    n += expand_stretches(kana_stretches, rows.data() + n);
    for (std::size_t j = 0; j < jamo_values.size(); ++j, ++n) {
        rows[n].key = static_cast<std::uint16_t>(jamo_first_key + j);
        std::copy(jamo_values[j].begin(), jamo_values[j].end(), rows[n].value);
        rows[n].length = jamo_values[j].size();
    }
    return rows;
}

constexpr std::array<SymbolRow, symbol_row_count> symbol_rows = make_symbol_rows();

constexpr std::size_t kana_rows_first = symbols_group_rows;
constexpr std::size_t jamo_rows_first = symbols_group_rows + kana_group_rows;

// Keys' lead bytes by group, and second bytes in A1..FE.
constexpr bool keys_lie_in_their_rows() {
    for (std::size_t n = 0; n < symbol_row_count; ++n) {
        const unsigned lead = symbol_rows[n].key >> 8;
        const unsigned second = symbol_rows[n].key & 0xFFU;
        const std::string_view leads = n < kana_rows_first   ? "\xA1\xA2\xA3\xA6"
                                       : n < jamo_rows_first ? "\xAA\xAB"
                                                             : "\xA4";
        if (leads.find(static_cast<char>(lead)) == std::string_view::npos ||
            second < ks_byte_first || second >= ks_byte_first + ks_byte_count)
            return false;
    }
    return true;
}
static_assert(keys_lie_in_their_rows());

// Shift_JIS values: two bytes, first 81..84, second 40..FC but never 7F,
// strictly ascending in stored order within each group.
constexpr bool sjis_values_ascend(std::size_t first, std::size_t last) {
    unsigned previous = 0;
    for (std::size_t n = first; n < last; ++n) {
        const SymbolRow& row = symbol_rows[n];
        const unsigned code = static_cast<unsigned char>(row.value[0]) << 8 |
                              static_cast<unsigned char>(row.value[1]);
        const unsigned second = code & 0xFFU;
        if (row.length != 2 || code <= previous || (code >> 8) < 0x81 || (code >> 8) > 0x84 ||
            second < 0x40 || second > 0xFC || second == 0x7F)
            return false;
        previous = code;
    }
    return true;
}
static_assert(sjis_values_ascend(0, kana_rows_first));
static_assert(sjis_values_ascend(kana_rows_first, jamo_rows_first));

constexpr bool jamo_values_are_sound() {
    constexpr std::string_view allowed = "acehijkmnoprstuwxyz'- []<>";
    for (std::size_t n = 0; n < jamo_values.size(); ++n) {
        const auto value = jamo_values[n];
        if (value.size() < 3 || value.size() > 13 ||
            value.find_first_not_of(allowed) != std::string_view::npos)
            return false;
        const bool consonant = n < 30; // A4A1..A4BE
        if (value.front() != (consonant ? '[' : '<') || value.back() != (consonant ? ']' : '>'))
            return false;
    }
    return all_distinct(jamo_values);
}
static_assert(jamo_values_are_sound());

constexpr bool no_value_holds_percent() {
    for (const auto& row : symbol_rows)
        if (std::string_view(row.value, row.length).find('%') != std::string_view::npos)
            return false;
    return true;
}
static_assert(no_value_holds_percent(), "values are written as they are, never formatted");

// ---- The token ids of byte pairs -------------------------------------------------

struct PairIds {
    std::array<TokenId, 65536> ids;
    std::size_t misplaced_keys; // keys outside A1..FE x A1..FE
    std::size_t repeated_keys;  // keys already taken by an earlier row
};

constexpr PairIds make_pair_ids() {
    PairIds table{};
    for (unsigned second = 0; second < 256; ++second) {
        for (unsigned first = 0; first < 0x80; ++first)
            table.ids[pair_slot(first, second)] = ascii_id(first);
        for (unsigned first = 0x80; first < 256; ++first)
            table.ids[pair_slot(first, second)] = unmapped_id;
    }
    const auto place = [&table](unsigned key, std::size_t id) {
        const unsigned lead = key >> 8;
        const unsigned second = key & 0xFFU;
        TokenId& slot = table.ids[pair_slot(lead, second)];
        if (lead - ks_byte_first >= ks_byte_count || second - ks_byte_first >= ks_byte_count)
            ++table.misplaced_keys;
        else if (slot != unmapped_id)
            ++table.repeated_keys;
        else
            slot = static_cast<TokenId>(id);
    };
    for (std::size_t n = 0; n < ks_syllable_count; ++n)
        place((first_syllable_lead + static_cast<unsigned>(n / ks_byte_count)) << 8 |
                  (ks_byte_first + static_cast<unsigned>(n % ks_byte_count)),
              n);
    for (std::size_t n = 0; n < symbol_row_count; ++n)
        place(symbol_rows[n].key, first_symbol_id + n);
    return table;
}

constexpr PairIds pair_ids = make_pair_ids();
static_assert(pair_ids.misplaced_keys == 0, "every key is two bytes in A1..FE");

constexpr bool hanja_rows_unmapped() {
    for (unsigned lead = first_hanja_lead; lead <= last_hanja_lead; ++lead)
        for (unsigned second = 0xA1; second <= 0xFE; ++second)
            if (pair_ids.ids[pair_slot(lead, second)] != unmapped_id)
                return false;
    return true;
}
static_assert(hanja_rows_unmapped(), "a kernel writes the markers of Hanja rows unlooked-up");

// Exactly the codes of these rows are syllables, so a kernel can tell one by
// its bytes alone.
constexpr bool hangul_rows_syllables() {
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned second = 0; second <= 0xFF; ++second) {
            const bool in_rows = lead >= first_syllable_lead && lead <= last_syllable_lead &&
                                 second >= 0xA1 && second <= 0xFE;
            if (is_syllable_id(pair_ids.ids[pair_slot(lead, second)]) != in_rows)
                return false;
        }
    }
    return true;
}
static_assert(hangul_rows_syllables(), "the kernels tell syllables by these rows");
static_assert(pair_ids.repeated_keys == 0, "no key stands in two rows of either table");

constexpr bool every_row_has_its_pair() {
    std::size_t syllables = 0;
    std::size_t symbols = 0;
    for (unsigned first = 0x80; first < 256; ++first)
        for (unsigned second = 0; second < 256; ++second) {
            const TokenId id = pair_ids.ids[pair_slot(first, second)];
            syllables += is_syllable_id(id) ? 1 : 0;
            symbols += id >= first_symbol_id && id < first_ascii_id ? 1 : 0;
        }
    return syllables == ks_syllable_count && symbols == symbol_row_count;
}
static_assert(every_row_has_its_pair());

// ---- Unicode ----------------------------------------------------------------------

static_assert(std::size(ks_unicode_pairs) == 8227, "glibc's EUC-KR decoder decodes 8,227 codes");

constexpr bool ks_unicode_pairs_are_sound() {
    std::uint32_t previous = 0;
    for (const auto& pair : ks_unicode_pairs) {
        if (pair.scalar <= previous || pair.scalar > 0xFFFF || pair.scalar < 0x80 ||
            (pair.ks >> 8) - ks_byte_first >= ks_byte_count ||
            (pair.ks & 0xFFU) - ks_byte_first >= ks_byte_count)
            return false;
        previous = pair.scalar;
    }
    return true;
}
static_assert(ks_unicode_pairs_are_sound(),
              "scalars ascend, all in the BMP above ASCII; codes both bytes in A1..FE");

constexpr std::array<std::uint16_t, 65536> make_bmp_entries() {
    std::array<std::uint16_t, 65536> entries{};
    entries.fill(foreign_id);
    for (unsigned byte = 0; byte < 0x80; ++byte)
        entries[byte] = ascii_id(byte);
    for (const auto& pair : ks_unicode_pairs)
        entries[pair.scalar] = pair_ids.ids[pair_slot(pair.ks >> 8, pair.ks & 0xFFU)];
    for (std::size_t s = 0; s < syllable_count; ++s)
        entries[first_syllable + s] = static_cast<std::uint16_t>(
            syllable_order.id_of[s] | (s % final_letters.size() == 0 ? takes_final : 0));
    for (char32_t c = 0x1100; c <= 0x1112; ++c)
        entries[c] = initial_jamo_id;
    for (char32_t c = 0x1161; c <= 0x1175; ++c)
        entries[c] = medial_jamo_id;
    for (char32_t c = 0x11A8; c <= 0x11C2; ++c)
        entries[c] = final_jamo_id;
    for (char32_t c = 0xD800; c <= 0xDFFF; ++c)
        entries[c] = surrogate_id;
    return entries;
}

constexpr std::array<std::uint16_t, 65536> built_bmp_entries = make_bmp_entries();

constexpr std::array<std::uint16_t, 65536> make_bmp_ks_codes() {
    std::array<std::uint16_t, 65536> codes{};
    for (const auto& pair : ks_unicode_pairs)
        codes[pair.scalar] = pair.ks;
    return codes;
}

// The KS syllables read through the decoder are the very syllables the
// Hangul block says, and no other KS code decodes to a syllable or a jamo.
constexpr bool ks_characters_agree() {
    std::size_t syllables = 0;
    for (const auto& pair : ks_unicode_pairs) {
        const TokenId id = pair_ids.ids[pair_slot(pair.ks >> 8, pair.ks & 0xFFU)];
        const bool is_syllable =
            pair.scalar >= first_syllable && pair.scalar < first_syllable + syllable_count;
        if (is_syllable != is_syllable_id(id) ||
            (is_syllable && syllable_order.id_of[pair.scalar - first_syllable] != id) ||
            (pair.scalar >= 0x1100 && pair.scalar <= 0x11FF) || pair.scalar == 0xFEFF)
            return false;
        syllables += is_syllable ? 1 : 0;
    }
    return syllables == ks_syllable_count;
}
static_assert(ks_characters_agree());
static_assert(surrogate_id <= entry_id_mask && (token_id_count & takes_final) == 0);

// ---- The outputs of the tokens ---------------------------------------------------

// Writes `edge` then `value` into one output.
constexpr TokenOutput make_output(std::string_view edge, const char* value, std::size_t length) {
    TokenOutput output{};
    std::size_t at = 0;
    for (std::size_t n = 0; n < edge.size(); ++n)
        output.text[at++] = edge[n];
    for (std::size_t n = 0; n < length; ++n)
        output.text[at++] = value[n];
    output.length = static_cast<std::uint8_t>(at);
    return output;
}

constexpr std::array<TokenOutput, 2 * token_id_count> make_token_outputs() {
    std::array<TokenOutput, 2 * token_id_count> outputs{};
    for (std::size_t id = 0; id < syllable_count; ++id) {
        const CodeText code = syllable_code(syllable_order.s_of[id]);
        outputs[2 * id] = make_output("", code.bytes, code.length);
        outputs[2 * id + 1] = make_output("\\hg{", code.bytes, code.length);
        // The group's end just past the text, for a kernel that closes the
        // group after a syllable by counting one byte more.
        for (std::size_t form = 0; form < 2; ++form) {
            TokenOutput& output = outputs[2 * id + form];
            output.text[output.length] = '}';
        }
    }
    for (std::size_t n = 0; n < symbol_row_count; ++n) {
        const std::size_t id = first_symbol_id + n;
        outputs[2 * id] = make_output("}", symbol_rows[n].value, symbol_rows[n].length);
        outputs[2 * id + 1] = make_output("", symbol_rows[n].value, symbol_rows[n].length);
    }
    for (unsigned byte = 0; byte < 128; ++byte) {
        const std::size_t id = ascii_id(byte);
        const char ascii = static_cast<char>(byte);
        outputs[2 * id] = make_output("}", &ascii, 1);
        outputs[2 * id + 1] = make_output("", &ascii, 1);
    }
    return outputs;
}

constexpr std::array<TokenOutput, 2 * token_id_count> built_outputs = make_token_outputs();

constexpr bool outputs_fit() {
    for (std::size_t n = 0; n < 2 * std::size_t{unmapped_id}; ++n)
        if (built_outputs[n].length == 0 || built_outputs[n].length > sizeof built_outputs[n].text)
            return false;
    return true;
}
static_assert(outputs_fit(), "an edge and the longest value fit one store");

constexpr bool syllables_carry_group_end() {
    for (std::size_t n = 0; n < 2 * std::size_t{syllable_count}; ++n)
        if (built_outputs[n].length >= sizeof built_outputs[n].text ||
            built_outputs[n].text[built_outputs[n].length] != '}')
            return false;
    return true;
}
static_assert(syllables_carry_group_end(), "a syllable's text and the group's end fit one store");

} // namespace

const std::array<TokenId, 65536> ks_token_ids = pair_ids.ids;
const std::array<TokenId, syllable_count> syllable_ids = syllable_order.id_of;
const std::array<std::uint16_t, 65536> bmp_entries = built_bmp_entries;
const std::array<std::uint16_t, 65536> bmp_ks_codes = make_bmp_ks_codes();
const std::array<TokenOutput, 2 * token_id_count> token_outputs = built_outputs;

} // namespace hanfold::tables
