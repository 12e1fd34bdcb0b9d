// make_token_table: writes token_table.inc, the token tables that hanfold and
// uhanfold read, built from the letter tables, the Hangul block, the symbol
// stretches, the jamo list and ks_unicode.inc, once their invariants hold.
// The compiler checks the sources here and token_table.cpp checks what the
// kernels rely on; the tables themselves are built here at run time, which
// takes milliseconds where the compiler took seconds.
// Usage: make_token_table > tables/token_table.inc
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
#include <vector>

#include "generated_lines.hpp"
#include "ks_unicode.hpp"
#include "tarnel_syntax.hpp"
#include "token_table.hpp"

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

std::size_t ks_codes_of_length(std::size_t length) {
    std::size_t count = 0;
    for (std::size_t n = 0; n < ks_syllable_count; ++n)
        count += syllable_code(ks_syllable_scalar(n) - first_syllable).length == length ? 1 : 0;
    return count;
}

bool codes_use_only_their_alphabet() {
    constexpr std::string_view alphabet = "'BDGJSabcdeghijkmnopqrstuy";
    for (std::size_t n = 0; n < ks_syllable_count; ++n) {
        const CodeText code = syllable_code(ks_syllable_scalar(n) - first_syllable);
        for (std::size_t i = 0; i < code.length; ++i)
            if (alphabet.find(code.bytes[i]) == std::string_view::npos)
                return false;
    }
    return true;
}

// Syllable ids: the block's syllables first, in code order, then the others.
struct SyllableOrder {
    std::array<TokenId, syllable_count> id_of;      // by s = scalar - U+AC00
    std::array<std::uint16_t, syllable_count> s_of; // by id
};

SyllableOrder make_syllable_order() {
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

bool syllable_order_is_a_permutation(const SyllableOrder& order) {
    for (std::size_t s = 0; s < syllable_count; ++s)
        if (order.id_of[s] >= syllable_count || order.s_of[order.id_of[s]] != s)
            return false;
    return true;
}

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
std::size_t expand_stretches(const std::array<Stretch, N>& stretches, SymbolRow* rows) {
    std::size_t n = 0;
    for (const auto& stretch : stretches)
        for_each_stretch_pair(stretch, [&](std::uint16_t ks, std::uint16_t sjis) {
            rows[n] = {ks, {static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFFU)}, 2};
            ++n;
        });
    return n;
}

using SymbolRows = std::array<SymbolRow, symbol_row_count>;

// The rows in search order: symbols group, kana group, jamo group.
SymbolRows make_symbol_rows() {
    SymbolRows rows{};
    std::size_t n = expand_stretches(symbol_stretches, rows.data());
    n += expand_stretches(kana_stretches, rows.data() + n);
    for (std::size_t j = 0; j < jamo_values.size(); ++j, ++n) {
        rows[n].key = static_cast<std::uint16_t>(jamo_first_key + j);
        std::copy(jamo_values[j].begin(), jamo_values[j].end(), rows[n].value);
        rows[n].length = jamo_values[j].size();
    }
    return rows;
}

constexpr std::size_t kana_rows_first = symbols_group_rows;
constexpr std::size_t jamo_rows_first = symbols_group_rows + kana_group_rows;

// Keys' lead bytes by group, and second bytes in A1..FE.
bool keys_lie_in_their_rows(const SymbolRows& rows) {
    for (std::size_t n = 0; n < symbol_row_count; ++n) {
        const unsigned lead = rows[n].key >> 8;
        const unsigned second = rows[n].key & 0xFFU;
        const std::string_view leads = n < kana_rows_first   ? "\xA1\xA2\xA3\xA6"
                                       : n < jamo_rows_first ? "\xAA\xAB"
                                                             : "\xA4";
        if (leads.find(static_cast<char>(lead)) == std::string_view::npos ||
            second < ks_byte_first || second >= ks_byte_first + ks_byte_count)
            return false;
    }
    return true;
}

// Shift_JIS values: two bytes, first 81..84, second 40..FC but never 7F,
// strictly ascending in stored order within each group.
bool sjis_values_ascend(const SymbolRows& rows, std::size_t first, std::size_t last) {
    unsigned previous = 0;
    for (std::size_t n = first; n < last; ++n) {
        const SymbolRow& row = rows[n];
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

bool no_value_holds_percent(const SymbolRows& rows) {
    for (const auto& row : rows)
        if (std::string_view(row.value, row.length).find('%') != std::string_view::npos)
            return false;
    return true;
}

// ---- The token ids of byte pairs -------------------------------------------------

// By code, first byte << 8 | second byte, whatever the machine's byte order.
struct PairIds {
    std::array<TokenId, 65536> ids;
    std::size_t misplaced_keys; // keys outside A1..FE x A1..FE
    std::size_t repeated_keys;  // keys already taken by an earlier row
};

PairIds make_pair_ids(const SymbolRows& rows) {
    PairIds table{};
    for (unsigned code = 0; code < 65536; ++code)
        table.ids[code] = code >> 8 < 0x80 ? ascii_id(code >> 8) : unmapped_id;
    const auto place = [&table](unsigned key, std::size_t id) {
        const unsigned lead = key >> 8;
        const unsigned second = key & 0xFFU;
        TokenId& slot = table.ids[key];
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
        place(rows[n].key, first_symbol_id + n);
    return table;
}

bool every_row_has_its_pair(const PairIds& pairs) {
    std::size_t syllables = 0;
    std::size_t symbols = 0;
    for (unsigned code = 0x8000; code < 65536; ++code) {
        const TokenId id = pairs.ids[code];
        syllables += is_syllable_id(id) ? 1 : 0;
        symbols += id >= first_symbol_id && id < first_ascii_id ? 1 : 0;
    }
    return syllables == ks_syllable_count && symbols == symbol_row_count;
}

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

using BmpTable = std::array<std::uint16_t, 65536>;

BmpTable make_bmp_entries(const PairIds& pairs, const SyllableOrder& order) {
    BmpTable entries{};
    entries.fill(foreign_id);
    for (unsigned byte = 0; byte < 0x80; ++byte)
        entries[byte] = ascii_id(byte);
    for (const auto& pair : ks_unicode_pairs)
        entries[pair.scalar] = pairs.ids[pair.ks];
    for (std::size_t s = 0; s < syllable_count; ++s)
        entries[first_syllable + s] = static_cast<std::uint16_t>(
            order.id_of[s] | (s % final_letters.size() == 0 ? takes_final : 0));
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

BmpTable make_bmp_ks_codes() {
    BmpTable codes{};
    for (const auto& pair : ks_unicode_pairs)
        codes[pair.scalar] = pair.ks;
    return codes;
}

// The KS syllables read through the decoder are the very syllables the
// Hangul block says, and no other KS code decodes to a syllable or a jamo.
bool ks_characters_agree(const PairIds& pairs, const SyllableOrder& order) {
    std::size_t syllables = 0;
    for (const auto& pair : ks_unicode_pairs) {
        const TokenId id = pairs.ids[pair.ks];
        const bool is_syllable =
            pair.scalar >= first_syllable && pair.scalar < first_syllable + syllable_count;
        if (is_syllable != is_syllable_id(id) ||
            (is_syllable && order.id_of[pair.scalar - first_syllable] != id) ||
            (pair.scalar >= 0x1100 && pair.scalar <= 0x11FF) || pair.scalar == 0xFEFF)
            return false;
        syllables += is_syllable ? 1 : 0;
    }
    return syllables == ks_syllable_count;
}
static_assert(surrogate_id <= entry_id_mask && (token_id_count & takes_final) == 0);

// ---- The outputs of the tokens ---------------------------------------------------

using Outputs = std::array<TokenOutput, 2 * token_id_count>;

// Writes `edge` then `value` into one output.
TokenOutput make_output(std::string_view edge, const char* value, std::size_t length) {
    TokenOutput output{};
    std::size_t at = 0;
    for (std::size_t n = 0; n < edge.size(); ++n)
        output.text[at++] = edge[n];
    for (std::size_t n = 0; n < length; ++n)
        output.text[at++] = value[n];
    output.length = static_cast<std::uint8_t>(at);
    return output;
}

Outputs make_token_outputs(const SymbolRows& rows, const SyllableOrder& order) {
    constexpr std::string_view group_end{&tarnel::group_end, 1};
    Outputs outputs{};
    for (std::size_t id = 0; id < syllable_count; ++id) {
        const CodeText code = syllable_code(order.s_of[id]);
        outputs[2 * id] = make_output("", code.bytes, code.length);
        outputs[2 * id + 1] = make_output(tarnel::group_start, code.bytes, code.length);
        // The group's end just past the text, for a kernel that closes the
        // group after a syllable by counting one byte more.
        for (std::size_t form = 0; form < 2; ++form) {
            TokenOutput& output = outputs[2 * id + form];
            output.text[output.length] = tarnel::group_end;
        }
    }
    for (std::size_t n = 0; n < symbol_row_count; ++n) {
        const std::size_t id = first_symbol_id + n;
        outputs[2 * id] = make_output(group_end, rows[n].value, rows[n].length);
        outputs[2 * id + 1] = make_output("", rows[n].value, rows[n].length);
    }
    for (unsigned byte = 0; byte < 128; ++byte) {
        const std::size_t id = ascii_id(byte);
        const char ascii = static_cast<char>(byte);
        outputs[2 * id] = make_output(group_end, &ascii, 1);
        outputs[2 * id + 1] = make_output("", &ascii, 1);
    }
    return outputs;
}

// ---- Writing ----------------------------------------------------------------------

// A C++ string literal of `length` bytes: printable ASCII as itself, every
// other byte as three octal digits, which no next character can extend.
std::string literal(const char* bytes, std::size_t length) {
    std::string text = "\"";
    for (std::size_t n = 0; n < length; ++n) {
        const auto byte = static_cast<unsigned char>(bytes[n]);
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += static_cast<char>(byte);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            text += escape;
        }
    }
    return text + "\"";
}

void put_outputs(std::string& out, const Outputs& outputs) {
    std::string line;
    for (const auto& output : outputs) {
        // The bytes up to the last that is not zero: a syllable's "}" past
        // its length is part of the data.
        std::size_t used = sizeof output.text;
        while (used > 0 && output.text[used - 1] == '\0')
            --used;
        put_entry(out, line,
                  "{" + literal(output.text, used) + "," + std::to_string(output.length) + "},");
    }
    out += line + "\n";
}

int write_tables() {
    const auto order = std::make_unique<SyllableOrder>(make_syllable_order());
    const auto rows = std::make_unique<SymbolRows>(make_symbol_rows());
    const auto pairs = std::make_unique<PairIds>(make_pair_ids(*rows));
    const auto entries = std::make_unique<BmpTable>(make_bmp_entries(*pairs, *order));
    const auto ks_codes = std::make_unique<BmpTable>(make_bmp_ks_codes());
    const auto outputs = std::make_unique<Outputs>(make_token_outputs(*rows, *order));

    std::size_t failures = 0;
    const auto check = [&failures](bool holds, const char* what) {
        if (!holds) {
            std::fprintf(stderr, "make_token_table: not so: %s\n", what);
            ++failures;
        }
    };
    check(ks_codes_of_length(2) == 114 && ks_codes_of_length(3) == 1127 &&
              ks_codes_of_length(4) == 1008 && ks_codes_of_length(5) == 101,
          "the block's codes are 114 of two letters, 1,127 of three, 1,008 of four, 101 of five");
    check(codes_use_only_their_alphabet(), "the block's codes use 26 characters");
    check(syllable_order_is_a_permutation(*order), "each syllable has an id of its own");
    check(keys_lie_in_their_rows(*rows), "each group's keys lie in its rows");
    check(sjis_values_ascend(*rows, 0, kana_rows_first) &&
              sjis_values_ascend(*rows, kana_rows_first, jamo_rows_first),
          "the Shift_JIS values of each group ascend");
    check(no_value_holds_percent(*rows), "values are written as they are, never formatted");
    check(pairs->misplaced_keys == 0, "every key is two bytes in A1..FE");
    check(pairs->repeated_keys == 0, "no key stands in two rows of either table");
    check(every_row_has_its_pair(*pairs), "every row has its pair of bytes");
    check(ks_characters_agree(*pairs, *order),
          "the decoder's syllables are the Hangul block's, and it decodes no code to a jamo");
    if (failures != 0)
        return 1;

    std::vector<TokenId> little(65536);
    std::vector<TokenId> big(65536);
    for (unsigned code = 0; code < 65536; ++code) {
        little[(code & 0xFFU) << 8 | code >> 8] = pairs->ids[code];
        big[code] = pairs->ids[code];
    }
    std::string out = "// Generated by make_token_table from letters.hpp, hangul_block.inc,\n"
                      "// symbol_sources.hpp and ks_unicode.inc; do not edit.\n"
                      "// The token id of every pair of bytes, by pair_slot.\n"
                      "constexpr std::array<TokenId, 65536> built_ks_token_ids = {\n"
                      "#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__\n";
    put_numbers(out, little);
    out += "#else\n";
    put_numbers(out, big);
    out += "#endif\n};\n// The id of every modern syllable, by its scalar - U+AC00.\n"
           "constexpr std::array<TokenId, syllable_count> built_syllable_ids = {\n";
    put_numbers(out, order->id_of);
    out += "};\n// The entry of every BMP scalar.\n"
           "constexpr std::array<std::uint16_t, 65536> built_bmp_entries = {\n";
    put_numbers(out, *entries);
    out += "};\n// The KS code of every BMP scalar, or 0.\n"
           "constexpr std::array<std::uint16_t, 65536> built_bmp_ks_codes = {\n";
    put_numbers(out, *ks_codes);
    out += "};\n// The two outputs of every token id: {text, length}.\n"
           "constexpr std::array<TokenOutput, 2 * token_id_count> built_outputs = {{\n";
    put_outputs(out, *outputs);
    out += "}};\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace
} // namespace hanfold::tables

int main() {
    return hanfold::tables::write_tables();
}
