// The code tables: the token ids of all byte pairs against the linear walks
// over the lists, the telling rows and edges, and a check against the
// system's iconv.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "convert_helpers.hpp"
#include "iconv_text.hpp"
#include "reference.hpp"
#include "token_table.hpp"
#include "token_text.hpp"

namespace hanfold::testing {
namespace {

std::string key_of(unsigned code) {
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// What the token table holds for a code: the text of its syllable or symbol
// row, or null for an unmapped code.
struct Found {
    std::optional<std::string> syllable;
    std::optional<std::string> symbol;
};

Found find_in_token_table(unsigned code) {
    const tables::TokenId id = tables::ks_token_ids[tables::pair_slot(code >> 8, code & 0xFF)];
    if (id == tables::unmapped_id)
        return {};
    const std::string text(token_text(id));
    return tables::is_syllable_id(id) ? Found{text, std::nullopt} : Found{std::nullopt, text};
}

std::optional<std::string> text_or_null(const char* text) {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// Every code whose first byte is 0x80 or more must find the very value that
// the walk over the null-terminated lists finds, or none where it finds none;
// every ASCII first byte is its own token, whatever follows it.
TEST(Tables, TokenIdsAnswerLikeTheLinearWalk) {
    std::size_t syllables = 0;
    std::size_t symbols = 0;
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        if (code >> 8 < 0x80) {
            const tables::TokenId id =
                tables::ks_token_ids[tables::pair_slot(code >> 8, code & 0xFF)];
            ASSERT_EQ(id, tables::ascii_id(code >> 8)) << std::hex << code;
            ASSERT_EQ(token_text(id), key_of(code).substr(0, 1)) << std::hex << code;
            continue;
        }
        const std::string key = key_of(code);
        const Found found = find_in_token_table(code);
        ASSERT_EQ(found.syllable, text_or_null(linear_find_syllable(key.c_str())))
            << std::hex << code;
        ASSERT_EQ(found.symbol, text_or_null(linear_find_symbol(key.c_str()))) << std::hex << code;
        syllables += found.syllable ? 1 : 0;
        symbols += found.symbol ? 1 : 0;
    }
    EXPECT_EQ(syllables, 2350U);
    EXPECT_EQ(symbols, 489U);
}

// The lists themselves, as the rules count them.
TEST(Tables, ReferenceListsHoldTheirRows) {
    const auto& lists = reference_tables();
    EXPECT_EQ(lists.syllable_keys.size(), 2351U);
    EXPECT_EQ(lists.syllable_keys.back(), nullptr);
    const std::size_t expected_sizes[] = {226, 169, 94};
    ASSERT_EQ(lists.symbol_key_groups.size(), 4U);
    EXPECT_EQ(lists.symbol_key_groups[3], nullptr);
    for (std::size_t g = 0; g < 3; ++g) {
        std::size_t rows = 0;
        while (lists.symbol_key_groups[g][rows] != nullptr) {
            ASSERT_NE(lists.symbol_value_groups[g][rows], nullptr);
            ++rows;
        }
        EXPECT_EQ(lists.symbol_value_groups[g][rows], nullptr);
        EXPECT_EQ(rows, expected_sizes[g]) << "group " << g;
    }
}

struct Row {
    unsigned code;
    std::optional<std::string> syllable;
};

class SyllableRow : public ::testing::TestWithParam<Row> {};

TEST_P(SyllableRow, HasItsCode) {
    const std::string key = key_of(GetParam().code);
    const Found found = find_in_token_table(GetParam().code);
    EXPECT_EQ(found.syllable, GetParam().syllable);
    if (GetParam().syllable) {
        EXPECT_EQ(convert_whole(key, Unmapped::marker), "\\hg{" + *GetParam().syllable + "}");
    }
}

std::string code_name(unsigned code) {
    char name[8];
    std::snprintf(name, sizeof name, "%04X", code);
    return name;
}

const Row telling_rows[] = {
    Row{0xB0A1, "ga"}, Row{0xB0AA, "gabs"}, Row{0xB0C2, "giai"}, Row{0xB1AA, "goaiq"},
    Row{0xB1DB, "gyr"}, Row{0xB1EE, "Ga"}, Row{0xB2E7, "Guei"}, Row{0xB3CC, "negs"},
    Row{0xB6D5, "Durh"}, Row{0xB8FE, "moi"}, Row{0xB9DB, "baG"}, Row{0xBDD6, "Saq"},
    Row{0xBEC6, "'a"}, Row{0xBECA, "'anh"}, Row{0xBFB2, "'iebs"}, Row{0xBFD6, "'oai"},
    Row{0xC0A6, "'ueiq"}, Row{0xC0A7, "'ui"}, Row{0xC0A8, "'uig"}, Row{0xC0A9, "'uin"},
    Row{0xC0BC, "'yrp"}, Row{0xC0C0, "'yq"}, Row{0xC0C7, "'yi"}, Row{0xC0D6, "'iS"},
    Row{0xC2D1, "Joc"}, Row{0xC7D1, "han"}, Row{0xC8FE, "hiq"},
    // next to the block
    Row{0xB0A0, std::nullopt}, Row{0xB0FF, std::nullopt}, Row{0xAFFE, std::nullopt},
    Row{0xC9A1, std::nullopt}};

INSTANTIATE_TEST_SUITE_P(TellingRows, SyllableRow, ::testing::ValuesIn(telling_rows),
                         [](const auto& info) { return code_name(info.param.code); });

struct SymbolCase {
    unsigned code;
    std::optional<std::string> value;
};

class SymbolRow : public ::testing::TestWithParam<SymbolCase> {};

// Through the converter, under option x, so that a code that is no key
// writes nothing and one that is a key writes exactly its value.
TEST_P(SymbolRow, HasItsValue) {
    const std::string key = key_of(GetParam().code);
    EXPECT_EQ(find_in_token_table(GetParam().code).symbol, GetParam().value);
    EXPECT_EQ(convert_whole(key, Unmapped::hidden), GetParam().value.value_or(""));
}

const SymbolCase symbol_edges[] = {
    SymbolCase{0xA1A1, "\x81\x40"}, SymbolCase{0xA6C0, "\x84\xBE"},
    SymbolCase{0xA6C1, std::nullopt}, SymbolCase{0xA1A2, std::nullopt},
    SymbolCase{0xA1A3, "\x81\x4B"}, SymbolCase{0xA3AE, "\x81\x42"}, SymbolCase{0xA1BF, "\x81\x7E"},
    SymbolCase{0xA1C0, "\x81\x80"}, SymbolCase{0xA1C2, "\x81\x85"}, SymbolCase{0xA1EB, "\x81\xAC"},
    SymbolCase{0xA1EA, std::nullopt}, SymbolCase{0xA3A2, std::nullopt},
    SymbolCase{0xA3DC, std::nullopt}, SymbolCase{0xA2A5, std::nullopt},
    SymbolCase{0xA2A4, "\x81\xCE"}, SymbolCase{0xA2B6, "\x81\xF1"}, SymbolCase{0xA2DC, "\x81\xF4"},
    SymbolCase{0xA2D2, "\x81\xF7"}, SymbolCase{0xA3B0, "\x82\x4F"}, SymbolCase{0xA3FA, "\x82\x9A"},
    SymbolCase{0xAAA1, "\x82\x9F"}, SymbolCase{0xAAF3, "\x82\xF1"},
    SymbolCase{0xAAF4, std::nullopt}, SymbolCase{0xABA1, "\x83\x40"},
    SymbolCase{0xABDF, "\x83\x7E"}, SymbolCase{0xABE0, "\x83\x80"}, SymbolCase{0xABF6, "\x83\x96"},
    SymbolCase{0xABF7, std::nullopt}, SymbolCase{0xABBD, "\x83\\"}, SymbolCase{0xABDC, "\x83{"},
    SymbolCase{0xABDE, "\x83}"}, SymbolCase{0xA4A1, "[k]"}, SymbolCase{0xA4BE, "[h]"},
    SymbolCase{0xA4BF, "<a>"}, SymbolCase{0xA4D2, "<eui>"}, SymbolCase{0xA4D4, "<  >"},
    SymbolCase{0xA4FE, "<[a-rae]-a-i>"}, SymbolCase{0xA4FD, "<[a-rae]-a>"},
    SymbolCase{0xA4FA, "<yuyeo>"}, SymbolCase{0xA4FB, "<yuye>"}, SymbolCase{0xA4B0, "[rh]"},
    SymbolCase{0xA4DD, "<rh>"},
    // Greek, Cyrillic, Hanja and the rows between
    SymbolCase{0xA5C1, std::nullopt}, SymbolCase{0xACA1, std::nullopt},
    SymbolCase{0xCAA1, std::nullopt}, SymbolCase{0xA7A1, std::nullopt}};

INSTANTIATE_TEST_SUITE_P(Edges, SymbolRow, ::testing::ValuesIn(symbol_edges),
                         [](const auto& info) { return code_name(info.param.code); });

// ---- The independent check against the system's iconv -------------------------

// The one character that some bytes encode, or 0.
class Decoder {
public:
    explicit Decoder(const char* from) : iconv_("UTF-32LE", from) {}
    bool ok() const { return iconv_.ok(); }

    char32_t decode(const std::string& bytes) {
        const auto utf32 = iconv_(bytes);
        if (!utf32 || utf32->size() != 4)
            return 0;
        char32_t scalar = 0;
        for (std::size_t n = 4; n-- > 0;)
            scalar = scalar << 8 | static_cast<unsigned char>((*utf32)[n]);
        return scalar;
    }

private:
    Iconv iconv_;
};

TEST(IconvCheck, SyllableCodesFollowTheDecomposition) {
    Decoder ks("EUC-KR");
    if (!ks.ok())
        GTEST_SKIP() << "this iconv has no EUC-KR converter";
    const auto& lists = reference_tables();
    for (std::size_t n = 0; lists.syllable_keys[n] != nullptr; ++n) {
        const char32_t syllable = ks.decode(lists.syllable_keys[n]);
        ASSERT_GE(syllable, 0xAC00U) << n;
        ASSERT_LE(syllable, 0xD7A3U) << n;
        const char32_t s = syllable - 0xAC00;
        EXPECT_EQ(lists.syllable_codes[n], syllable_spelling(s)) << "row " << n;
    }
}

TEST(IconvCheck, JamoKeysAreTheCompatibilityJamo) {
    Decoder ks("EUC-KR");
    if (!ks.ok())
        GTEST_SKIP() << "this iconv has no EUC-KR converter";
    const char* const* keys = reference_tables().symbol_key_groups[2];
    for (std::size_t n = 0; keys[n] != nullptr; ++n)
        EXPECT_EQ(ks.decode(keys[n]), 0x3131 + n) << n;
}

// Where the character written is not the key's own, and why.
const std::map<unsigned, const char*> allowed_differences = {
    // Rows that write another character on purpose.
    {0xA3AC, "fullwidth comma written as the ideographic comma"},
    {0xA3AE, "fullwidth full stop written as the ideographic full stop"},
    {0xA1B1, "right double quotation mark written as the voiced sound mark"},
    {0xA1A3, "ideographic full stop written as the semi-voiced sound mark"},
    {0xA3A7, "fullwidth apostrophe written as the acute accent"},
    {0xA1DB, "white circle written as the ideographic number zero"},
    {0xA1AA, "horizontal bar written as the prolonged sound mark"},
    // The nearest form that JIS X 0208 has.
    {0xA1A4, "middle dot U+00B7 as the katakana middle dot U+30FB"},
    {0xA1A9, "soft hyphen U+00AD as the hyphen U+2010"},
    {0xA1AD, "tilde operator U+223C as the wave dash U+301C"},
    {0xA1C2, "less-than or equal U+2264 as U+2266 (over equal)"},
    {0xA1C3, "greater-than or equal U+2265 as U+2267 (over equal)"},
    // One character that the two converters give different code points:
    // glibc's SHIFT_JIS follows the JIS tables, its EUC-KR the KS ones.
    {0xA1AB, "parallel: EUC-KR U+2225, SHIFT_JIS U+2016"},
    {0xA3AD, "minus: EUC-KR U+FF0D, SHIFT_JIS U+2212"},
    {0xA1CB, "cent sign: EUC-KR U+FFE0, SHIFT_JIS U+00A2"},
    {0xA1CC, "pound sign: EUC-KR U+FFE1, SHIFT_JIS U+00A3"},
    {0xA1FE, "not sign: EUC-KR U+FFE2, SHIFT_JIS U+00AC"},
};

TEST(IconvCheck, SymbolsAndKanaWriteTheKeysCharacter) {
    Decoder ks("EUC-KR");
    Decoder sjis("SHIFT_JIS");
    if (!ks.ok() || !sjis.ok())
        GTEST_SKIP() << "this iconv lacks an EUC-KR or a SHIFT_JIS converter";
    const auto& lists = reference_tables();
    std::size_t differences = 0;
    for (std::size_t g = 0; g < 2; ++g) {
        for (std::size_t n = 0; lists.symbol_key_groups[g][n] != nullptr; ++n) {
            const std::string key = lists.symbol_key_groups[g][n];
            const char32_t written = sjis.decode(lists.symbol_value_groups[g][n]);
            const char32_t read = ks.decode(key);
            ASSERT_NE(read, 0U) << "key not decoded";
            ASSERT_NE(written, 0U) << "value not decoded";
            const unsigned code =
                static_cast<unsigned char>(key[0]) << 8 | static_cast<unsigned char>(key[1]);
            if (read == written)
                continue;
            ++differences;
            EXPECT_TRUE(allowed_differences.count(code))
                << std::hex << "KS " << code << " U+" << static_cast<unsigned>(read)
                << " is written as U+" << static_cast<unsigned>(written);
        }
    }
    // Every allowed difference is a real one: the list holds no stale entry.
    EXPECT_EQ(differences, allowed_differences.size());
}

} // namespace
} // namespace hanfold::testing
