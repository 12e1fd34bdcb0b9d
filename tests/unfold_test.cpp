// hanunfold's converter in process: cases by hand, every cut of a block,
// the byte-at-a-time reference, and the round trips through hanfold and
// uhanfold.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "convert_helpers.hpp"
#include "every_kernel.hpp"
#include "group_runs.hpp"
#include "iconv_text.hpp"
#include "ks_unicode.hpp"
#include "letters.hpp"
#include "random.hpp"
#include "reference_unfold.hpp"
#include "utf8_encode.hpp"
#include "utf8_reader.hpp"

namespace hanfold::testing {
namespace {

constexpr UnfoldOptions keep_jamo{.keep_jamo = true};
constexpr UnfoldOptions keep_markers{.keep_markers = true};
constexpr UnfoldOptions all_unfold_options[] = {{}, keep_jamo, keep_markers, {true, true}};

// Every way to cut `input` into two blocks, and one byte at a time, gives what
// one block gives.
void expect_same_at_every_cut(const std::string& input, UnfoldOptions options,
                              std::size_t group_limit = TarnelReader::default_group_limit,
                              const Kernel& kernel = default_kernel()) {
    const Unfolded whole =
        unfold_in_blocks(input, options, {input.size() + 1}, group_limit, kernel);
    EXPECT_EQ(unfold_in_blocks(input, options, {1}, group_limit, kernel), whole)
        << "byte at a time";
    for (std::size_t cut = 1; cut < input.size(); ++cut)
        ASSERT_EQ(unfold_in_blocks(input, options, {cut, input.size()}, group_limit, kernel), whole)
            << "cut after byte " << cut;
}

struct UnfoldCase {
    const char* name;
    std::string input;
    std::string expected;
    std::uint64_t problems = 0;
    std::uint64_t first_problem = 0;
    UnfoldOptions options = {};
};

class Unfold : public ::testing::TestWithParam<UnfoldCase> {};

TEST_P(Unfold, WritesTheExpectedText) {
    const UnfoldCase& c = GetParam();
    const Unfolded expected{c.expected, c.problems, c.problems != 0 ? c.first_problem : 0};
    EXPECT_EQ(unfold_whole(c.input, c.options), expected);
    EXPECT_EQ(reference_unfold(c.input, c.options), expected);
    expect_same_at_every_cut(c.input, c.options);
}

const std::string han = utf8(0xD55C), gyr = utf8(0xAE00), giyeok = utf8(0x3131);
const std::string ascii_with_nul = std::string("a[b]\\c{%}<d>") + '\0' + "\x7F\n";

const UnfoldCase unfold_cases[] = {
    // Hangul groups
    {"Group", "\\hg{hangyr} x", han + gyr + " x"},
    {"GroupsAroundJamo", "\\hg{han}[k]\\hg{gyr}", han + giyeok + gyr},
    {"SyllablesOfEveryShape", "\\hg{ga'a'oai'yqgoaiq'iebsbaGGaDurh}",
     utf8({0xAC00, 0xC544, 0xC65C, 0xC751, 0xAD2D, 0xC5FE, 0xBC16, 0xAE4C, 0xB6AB})},
    {"ApostropheSplitsSyllables", "\\hg{'a'i}\\hg{'ai}", utf8({0xC544, 0xC774, 0xC560})},
    {"SyllableOutsideKs", "\\hg{Dom}", utf8(0xB620)},
    {"EmptyGroupAsTyped", "a\\hg{}b", "a\\hg{}b", 1, 1},
    {"GroupOfNoCodesAsTyped", "\\hg{hanx}[k]", "\\hg{hanx}[k]", 1, 0},
    {"GroupCutByABlankAsTyped", "\\hg{han gyr}", "\\hg{han gyr}", 1, 0},
    {"GroupBeforeAJamo", "\\hg{han[k]}", "\\hg{han" + giyeok + "}", 1, 0},
    {"UnclosedGroupAtTheEnd", "x\\hg{han", "x\\hg{han", 1, 1},
    {"GroupBrokenOverLines", "\\hg{han \n\t gyr}\\hg{\nhan\n}", han + gyr + han},
    {"GroupOverABlankLineAsTyped", "\\hg{han\n \ngyr}", "\\hg{han\n \ngyr}", 1, 0},
    {"GroupBrokenOverLinesOfNoCodesAsTyped", "\\hg{han\nx}\\hg{\n}", "\\hg{han\nx}\\hg{\n}", 2, 0},
    {"VowelFirstAsTyped", "\\hg{an}", "\\hg{an}", 1, 0},
    {"ThreeFinalLettersAsTyped", "\\hg{hangsa}", "\\hg{hangsa}", 1, 0},
    {"OtherControlWords", "\\hgx{han} \\hg {han} \\\\hg{han}", "\\hgx{han} \\hg {han} \\\\hg{han}"},
    // Shift_JIS pairs
    {"SymbolsAndKana", "\x81\x40\x81\x9A\x82\xA0\x83\x41", utf8({0x3000, 0x2605, 0x3042, 0x30A2})},
    {"OnPurposeRowsReadAsKs", "\x81\x41\x81\x42\x81\x4A\x81\x4B\x81\x4C\x81\x5A\x81\x5B",
     utf8({0xFF0C, 0xFF0E, 0x201D, 0x3002, 0xFF07, 0x25CB, 0x2015})},
    {"NearFormReadsAsKs", "\x81\x85", utf8(0x2264)},
    {"GetaMark", "\x81\xAC", utf8(0x3013)},
    {"PairSecondBytesAreNotMarkup", "\x83\x5Chg{han}\x83\x7B\x83\x7D",
     utf8(0x30BD) + "hg{han}" + utf8({0x30DC, 0x30DE})},
    {"Kanji", "\x93\xFA\x96\x7B\x8C\xEA \x88\x9F\xEA\xA4",
     utf8({0x65E5, 0x672C, 0x8A9E}) + " " + utf8({0x4E9C, 0x7199})},
    {"GreekAndCyrillic", "\x83\x9F\x84\x40", utf8({0x0391, 0x0410})},
    {"InvalidPairs", "a\x85\x40\xA0\x41\xFF\xFF\x81\x7F",
     "a" + utf8({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}), 4, 1},
    {"LeadByteLastOnItsLine", "\xEB\x0Ax\xEB", utf8(0xFFFD) + "\nx" + utf8(0xFFFD), 2, 0},
    {"PairCutByTheEnd", "ab\x88", "ab" + utf8(0xFFFD), 1, 2},
    {"BackslashBeforeAPair", "\\\x81\x40[k]", "\\" + utf8(0x3000) + giyeok},
    // Markers
    {"KsMarker", "[0xcaa1][0xa1a2]", utf8({0x4F3D, 0x3001})},
    {"MarkerThenItsLookalike", "[0xcaa1]n0xcaa1][0xcaa1]",
     utf8(0x4F3D) + "n0xcaa1]" + utf8(0x4F3D)},
    {"MarkersThatStay", "[0xc7ff][0x80c7][0xCAA1][0xca][0xcaa1 ]",
     "[0xc7ff][0x80c7][0xCAA1][0xca][0xcaa1 ]"},
    {"ScalarMarkers", "[U+00E9][U+1F600][U+10FFFF][U+0000]",
     utf8({0xE9, 0x1F600, 0x10FFFF}) + std::string(1, '\0')},
    {"ScalarMarkersThatStay", "[U+D800][U+110000][U+00e9][U+0E9][U+00000E9]",
     "[U+D800][U+110000][U+00e9][U+0E9][U+00000E9]"},
    {"ScalarMarkersAtTheEdgesOfLengths",
     "[U+007F][U+0080][U+07FF][U+0800][U+FFFF][U+10000][U+10FFFF][U+110000]",
     utf8({0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF}) + "[U+110000]"},
    {"MarkersKept", "[0xcaa1][U+00E9][k]", "[0xcaa1][U+00E9]" + giyeok, 0, 0, keep_markers},
    // Jamo
    {"Jamo", "[k][kk][rt'][h]<a><eui><  ><[a-rae]-a><[a-rae]-a-i>",
     utf8({0x3131, 0x3132, 0x313E, 0x314E, 0x314F, 0x3162, 0x3164, 0x318D, 0x318E})},
    {"JamoAfterJamoAndMarkers", "[k][k][0xcaa1][t]", utf8({0x3131, 0x3131, 0x4F3D, 0x3137})},
    {"JamoAfterAPairEndingInABracket", "\x81\x5D[k]\x83\x7D[k]",
     utf8({0xAD, 0x3131, 0x30DE, 0x3131})},
    {"JamoKept", "\\hg{han}[k]<a>", han + "[k]<a>", 0, 0, keep_jamo},
    {"NotJamo", "[q][K]<A>[kkk]<>[]", "[q][K]<A>[kkk]<>[]"},
    {"BracketsBeforeNoCode", "[0][-][k] <%s>[k] <\\hg{ga}>[k] [ k][k] [0x]<%>[k]",
     "[0][-][k] <%s>" + giyeok + " <" + utf8(0xAC00) + ">" + giyeok + " [ k][k] [0x]<%>" + giyeok},
    // Optional arguments of LaTeX
    {"FigurePlacement", "\\begin{figure}[h]\\begin{minipage}[t]{3cm}",
     "\\begin{figure}[h]\\begin{minipage}[t]{3cm}"},
    {"LineBreakWithSpace", "a\\\\[2pt]b\\\\[k]", "a\\\\[2pt]b\\\\[k]"},
    {"ItemLabel", "\\item[a] \\item[k] \\item [t]", "\\item[a] \\item[k] \\item [t]"},
    {"AfterBracketsAndBraces", "x[a][k] {y}[p]", "x[a][k] {y}[p]"},
    {"BlanksAndOneLineEnd", "\\\\ \t\r\n  [k]", "\\\\ \t\r\n  [k]"},
    {"EmptyLineEndsTheChance", "\\\\\n\n[k] \\\\\n \n[k]",
     "\\\\\n\n" + giyeok + " \\\\\n \n" + giyeok},
    {"ControlSymbols", "\\,[k]\\[[k]", "\\,[k]\\[[k]"},
    {"WordBetween", "\\item x[k]", "\\item x" + giyeok},
    {"AfterGroupKeptAsTyped", "\\hg{xy}[k]", "\\hg{xy}[k]", 1, 0},
    {"AfterAValidGroup", "\\hg{han} [k]", han + " " + giyeok},
    {"AfterAByteMarker", "[0x80][k]", "[0x80]" + giyeok},
    {"AngleJamoAfterMarkup", "\\item<a>", "\\item" + utf8(0x314F)},
    // Everything else
    {"AsciiUnchanged", ascii_with_nul, ascii_with_nul},
    {"ControlWordAtTheEnd", "x \\foo", "x \\foo"},
    {"BackslashAtTheEnd", "x\\", "x\\"},
    {"ControlWordHAtTheEnd", "x\\h", "x\\h"},
    {"ControlWordHgAtTheEnd", "x\\hg", "x\\hg"},
    {"GroupOpenedAtTheEnd", "x\\hg{", "x\\hg{", 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, Unfold, ::testing::ValuesIn(unfold_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A group past the limit is written as typed, however the blocks are cut.
TEST(UnfoldGroupLimit, LongGroupsAreTyped) {
    struct LimitCase {
        std::string input;
        std::size_t limit;
        Unfolded expected;
    };
    const LimitCase cases[] = {
        {"\\hg{hangyr}", 6, {han + gyr}},
        {"\\hg{hangyrx}", 6, {"\\hg{hangyrx}", 1, 0}},
        {"x\\hg{hangyrhan} ", 6, {"x\\hg{hangyrhan} ", 1, 1}},
        {"\\hg{hangyr", 6, {"\\hg{hangyr", 1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unfold_in_blocks(c.input, {}, {c.input.size()}, c.limit), c.expected) << c.input;
        EXPECT_EQ(reference_unfold(c.input, {}, c.limit), c.expected) << c.input;
        expect_same_at_every_cut(c.input, {}, c.limit);
    }
}

// At the default limit, through blocks as the input loop cuts them.
TEST(UnfoldGroupLimit, DefaultLimit) {
    std::string codes;
    while (codes.size() < TarnelReader::default_group_limit - 2)
        codes += "ga";
    const std::string at_limit = "\\hg{" + codes + "}";
    std::string syllables;
    for (std::size_t n = 0; n < codes.size() / 2; ++n)
        syllables += utf8(0xAC00);
    EXPECT_EQ(unfold_in_blocks(at_limit, {}, {4096, 777}), (Unfolded{syllables}));
    const std::string past_limit = "\\hg{" + codes + "gaga}";
    EXPECT_EQ(unfold_in_blocks(past_limit, {}, {4096, 777}), (Unfolded{past_limit, 1, 0}));
}

// ---- Against the reference ----------------------------------------------------------

// Texts made of the pieces that matter, in random order.
std::string random_tarnel(Random& random, std::size_t pieces) {
    static const std::vector<std::string> kinds = {
        "\\hg{",    "}",        "{",         "[",        "]",        "<",
        ">",        "\\",       "\\\\",      "\\item",   " ",        "\n",
        "\t",       "x",        "han",       "gyr",      "'a",       "G",
        "q",        "[k]",      "<a>",       "<  >",     "[rt']",    "<[a-rae]-a-i>",
        "[0xcaa1]", "[0xc7ff]", "[U+1F600]", "[U+D800]", "[0x",      "[U+",
        "a1",       "\x81\x40", "\x83\x5C",  "\x83\x7D", "\x81\x5D", "\x85\x40",
        "\x88\x9F", "\xA4\xA1",
    };
    std::string text;
    for (std::size_t n = 0; n < pieces; ++n) {
        if (random.below(10) == 0)
            text += static_cast<char>(random.next());
        else
            text += kinds[random.below(kinds.size())];
    }
    return text;
}

TEST(UnfoldDifferential, RandomTextsInRandomBlocks) {
    Random random(21);
    for (int round = 0; round < 400; ++round) {
        const std::string input = random_tarnel(random, 1 + random.below(120));
        const std::size_t limit =
            round % 4 == 0 ? 1 + random.below(12) : TarnelReader::default_group_limit;
        const std::vector<std::size_t> blocks = {1 + random.below(7), 1 + random.below(40),
                                                 1 + random.below(300)};
        for (const auto options : all_unfold_options)
            ASSERT_EQ(unfold_in_blocks(input, options, blocks, limit),
                      reference_unfold(input, options, limit))
                << "round " << round;
    }
}

// Groups of every length across the widths the group decoder reads at once,
// sound ones built from syllable codes and others of the codes' alphabet, each
// whole and cut inside; then every marker of a four-digit code.
TEST(UnfoldDifferential, GroupsOfEveryLengthAndEveryKsMarker) {
    Random random(3131);
    constexpr std::string_view alphabet = "'BDGJSabcdeghijkmnopqrstuy";
    std::string input;
    for (std::size_t length = 0; length <= 70; ++length)
        for (int n = 0; n < 12; ++n) {
            std::string letters;
            if (n % 2 == 0) {
                while (letters.size() < length)
                    letters += std::string(tables::initial_letters[random.below(19)]) +
                               std::string(tables::medial_letters[random.below(21)]) +
                               std::string(tables::final_letters[random.below(28)]);
            } else {
                while (letters.size() < length)
                    letters += alphabet[random.below(alphabet.size())];
            }
            input += "\\hg{" + letters + (n % 3 == 2 ? " " : "}") + (n % 4 == 0 ? "" : " x");
        }
    for (const auto options : all_unfold_options)
        for (const std::vector<std::size_t>& blocks :
             std::vector<std::vector<std::size_t>>{{input.size()}, {17, 61}, {1000, 3}})
            ASSERT_EQ(unfold_in_blocks(input, options, blocks), reference_unfold(input, options));

    static constexpr char hex[] = "0123456789abcdef";
    std::string markers;
    for (unsigned code = 0; code <= 0xFFFF; ++code)
        markers += std::string("[0x") + hex[code >> 12] + hex[(code >> 8) & 15] +
                   hex[(code >> 4) & 15] + hex[code & 15] + "]";
    for (const auto options : {UnfoldOptions{}, keep_markers})
        EXPECT_EQ(unfold_whole(markers, options), reference_unfold(markers, options));
}

// Runs of groups read a window at a time, under each kernel's paths: the
// AVX-512 ones, the baseline's and the plain C++ masks.
class UnfoldGroupRuns : public KernelSuite {
protected:
    // A text of `rounds` runs made by `make_text`, against the reference with
    // every option set, whole and in blocks that cut the windows.
    template <typename MakeText>
    static void expect_runs_as_reference(std::uint64_t seed, int rounds, MakeText make_text) {
        Random random(seed);
        for (int round = 0; round < rounds; ++round) {
            const std::string input = make_text(random);
            for (const auto options : all_unfold_options)
                for (const std::vector<std::size_t>& blocks : std::vector<std::vector<std::size_t>>{
                         {input.size()}, {64, 1}, {127, 129, 200}, {1 + random.below(300)}})
                    ASSERT_EQ(unfold_in_blocks(input, options, blocks,
                                               TarnelReader::default_group_limit, kernel()),
                              reference_unfold(input, options))
                        << "round " << round;
        }
    }
};

// Chains begun at every place of a window, plain text between groups up to
// one past a copy, groups of more syllables than a window reads at once, and
// pieces that end a run.
TEST_P(UnfoldGroupRuns, ChainsAtEveryPlaceOfAWindow) {
    expect_runs_as_reference(6464, 8, [](Random& random) { return group_runs_text(random, 60); });
}

// Runs of markers, which the vector reader takes eight at a time.
TEST_P(UnfoldGroupRuns, MarkerRunsAtEveryPlaceOfAWindow) {
    expect_runs_as_reference(8227, 6, [](Random& random) { return marker_runs_text(random, 50); });
}

// Each cut of a chain of groups: the window ends where the block does.
TEST_P(UnfoldGroupRuns, EveryCutOfAChain) {
    Random random(128);
    std::string chain = "\\hg{" + random_codes(random, 3) + "} ";
    for (int group = 0; group < 14; ++group)
        chain += "\\hg{" + random_codes(random, 1 + random.below(5)) + "}" +
                 (group % 3 == 0 ? ", " : " ");
    chain += "\\hg{" + random_codes(random, 20) + "}\\hg{an} \\hg{ga}.";
    const Unfolded expected = reference_unfold(chain, {});
    EXPECT_EQ(unfold_whole(chain, {}, kernel()), expected);
    expect_same_at_every_cut(chain, {}, TarnelReader::default_group_limit, kernel());
}

// Plain text inside a chain that begins something, or may seem to, at every
// place of a window and across its end.
TEST_P(UnfoldGroupRuns, PiecesInPlainTextAtEveryPlace) {
    const std::string pieces[] = {"[k]",        "<[a-rae]-a-i>", "[U+10FFFF]", "[0xb0a1]",
                                  "<ae>",       "[123456789]",   "[",          "<",
                                  "\\\\hg{ga}", "\\\\",          "\\foo",      "\\\x88\x9f",
                                  "}[k]",       "\\item[a]",     "\\\\[2pt]",  "\x88\x9f",
                                  "\\<ae>",     "\\[k]",         "x [k]",      ". \t[k]"};
    for (const std::string& piece : pieces)
        for (std::size_t before = 0; before < 140; ++before) {
            const std::string input = "\\hg{han} " + std::string(before, 'y') + piece +
                                      "\\hg{gyr}, \\hg{hangyr} " + std::string(70, 'z') +
                                      "\\hg{han}.";
            for (const auto options : all_unfold_options)
                ASSERT_EQ(unfold_whole(input, options, kernel()), reference_unfold(input, options))
                    << input;
        }
}

// A run that goes on through plain text with no group, as between the
// messages of a catalog: it may stop only where the reader would read on as
// at the start of a text, so each piece that depends on what comes before it
// (markup before a "[", a control symbol, a bracket closed past the window,
// a group or a pair across its end) at every place after a stretch of such
// text, of punctuation alone and of words.
TEST_P(UnfoldGroupRuns, PiecesAfterPlainTextWithNoGroup) {
    const std::string pieces[] = {
        "[k]",        "\\\"[k]",    "\\\\\"[k]", "\\foo.[k]",  "}[k]",       "] [k]",    "}\n[k]",
        ".\r\n\t[k]", "\\item [a]", "\\\\[2pt]", "[0xb0a1]",   "[U+10FFFF]", "<ae>",     "\\hg{ga}",
        "\\\\hg{ga}", "{\\hg{ga}}", "\x88\x9f",  "\\\x88\x9f", "\\%[k]",     "\\hg{gaa}"};
    const std::string words = "\"\n\nmsgid \"%s: %d (%s) of 1.5\\n\"\nmsgstr \"%s,%d\" -- \"x\"; "
                              "a=b/c, 12:30 (%%d)! #4 ~ 'x' \"y\" $5 & *z*?\n";
    const std::string fillers[] = {std::string(150, '.'), words + words};
    for (const std::string& filler : fillers)
        for (const std::string& piece : pieces)
            for (std::size_t before = 0; before < 140; ++before) {
                const std::string input = "\\hg{han}" + filler.substr(0, before) + piece +
                                          "\\hg{gyr}, \\hg{hangyr}." + filler + "\\hg{han}.";
                for (const auto options : all_unfold_options)
                    ASSERT_EQ(unfold_whole(input, options, kernel()),
                              reference_unfold(input, options))
                        << input;
            }
}

// A marker that is none among the eight that the vector reader takes at
// once, after seven that are: a byte next to the digits' ranges, a capital,
// in each place of the digits. It stays as typed.
TEST_P(UnfoldGroupRuns, MarkerOfNoCodeAmongEight) {
    const std::string good = "[0xb0a1]";
    const std::string bad_markers[] = {"[0xb0ag]", "[0xb0a`]", "[0xb0a:]", "[0xb0a/]",
                                       "[0xb0A1]", "[0xg0a1]", "[0xbga1]", "[0xb0g1]"};
    std::string good_text;
    for (int n = 0; n < 7; ++n)
        good_text += utf8(0xAC00);
    for (const std::string& bad : bad_markers) {
        std::string input = "x";
        for (int n = 0; n < 7; ++n)
            input += good;
        input += bad;
        for (int n = 0; n < 8; ++n)
            input += good;
        EXPECT_EQ(unfold_whole(input, {}, kernel()),
                  (Unfolded{"x" + good_text + bad + good_text + utf8(0xAC00)}))
            << bad;
        for (const auto options : all_unfold_options)
            EXPECT_EQ(unfold_whole(input, options, kernel()), reference_unfold(input, options))
                << bad;
    }
}

HANFOLD_ON_EVERY_KERNEL(UnfoldGroupRuns);

// ---- Round trips --------------------------------------------------------------------

std::string ks_code_text(unsigned code) {
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// hanfold, then hanunfold: what iconv reads the KS text as.
void expect_ks_round_trip(const std::string& ks, Unmapped policy = Unmapped::marker) {
    const auto expected = iconv_text(ks, "EUC-KR", "UTF-8");
    ASSERT_TRUE(expected.has_value());
    const std::string tarnel = convert_whole(ks, policy);
    const Unfolded back = unfold_whole(tarnel);
    ASSERT_EQ(back, (Unfolded{*expected})) << "via " << tarnel;
}

TEST(UnfoldRoundTrip, EveryKsCharacterAloneAndBetweenOthers) {
    if (!iconv_text("a", "EUC-KR", "UTF-8"))
        GTEST_SKIP() << "iconv has no EUC-KR";
    const std::string syllable = ks_code_text(0xC7D1);
    for (const auto& pair : tables::ks_unicode_pairs) {
        const std::string code = ks_code_text(pair.ks);
        expect_ks_round_trip(code);
        expect_ks_round_trip(syllable + code + syllable);
        expect_ks_round_trip("ab" + code + "cd");
        expect_ks_round_trip(code + code + "\n" + code);
    }
    // The geta mark of option i is the KS geta mark's character.
    const auto geta = iconv_text("\xA1\xEB", "EUC-KR", "UTF-8");
    EXPECT_EQ(unfold_whole(convert_whole("\xCA\xA1", Unmapped::geta)).text, geta.value_or(""));
}

// Random KS text of every kind of code, with ASCII that looks like none of
// the things read back and holds no markup.
TEST(UnfoldRoundTrip, RandomKsTexts) {
    if (!iconv_text("a", "EUC-KR", "UTF-8"))
        GTEST_SKIP() << "iconv has no EUC-KR";
    static constexpr std::string_view ascii =
        "etaoinshrdlu ETAOIN0123456789 .,:;=-_()\"/#*'!?@$%^&|~`{>\n\t";
    Random random(8227);
    for (int round = 0; round < 200; ++round) {
        std::string ks;
        for (std::size_t n = random.below(400); n > 0; --n) {
            const std::size_t pick = random.below(10);
            if (pick < 3)
                ks += ascii[random.below(ascii.size())];
            else
                ks += ks_code_text(tables::ks_unicode_pairs[random.below(8227)].ks);
        }
        expect_ks_round_trip(ks);
    }
}

// uhanfold, then hanunfold: the input itself, composed, without its leading
// byte order mark.
TEST(UnfoldRoundTrip, EverySyllableThroughUhanfold) {
    std::string text;
    for (char32_t s = 0xAC00; s <= 0xD7A3; ++s) {
        text += utf8(s);
        if (s % 7 == 0)
            text += ' ';
    }
    EXPECT_EQ(unfold_whole(convert_whole<Utf8Converter>(text, {})), (Unfolded{text}));
}

TEST(UnfoldRoundTrip, RandomUtf8Texts) {
    static constexpr std::string_view ascii = "etaoin ETAOIN0123 .,:;=-_()\"/#*'!?@$%^&|~`{>\n\t";
    Random random(11172);
    for (int round = 0; round < 300; ++round) {
        std::string input;
        std::string expected;
        if (round % 3 == 0)
            input += utf8(0xFEFF); // dropped at the very start
        for (std::size_t n = random.below(300); n > 0; --n) {
            const std::size_t pick = random.below(12);
            char32_t c = 0;
            if (pick < 2) {
                c = static_cast<unsigned char>(ascii[random.below(ascii.size())]);
            } else if (pick < 5) {
                c = static_cast<char32_t>(0xAC00 + random.below(11172));
            } else if (pick < 6) { // conjoining jamo, composed on the way
                const auto l = static_cast<char32_t>(random.below(19));
                const auto v = static_cast<char32_t>(random.below(21));
                const auto t = static_cast<char32_t>(random.below(28));
                input += utf8({0x1100 + l, 0x1161 + v});
                if (t != 0)
                    input += utf8(0x11A7 + t);
                expected += utf8(0xAC00 + static_cast<char32_t>(tables::syllable_of(l, v, t)));
                continue;
            } else if (pick < 8) {
                c = tables::ks_unicode_pairs[random.below(8227)].scalar;
            } else if (pick < 10) {
                c = static_cast<char32_t>(0x80 + random.below(0xD800 - 0x80));
            } else if (pick < 11) {
                c = static_cast<char32_t>(0xE000 + random.below(0x10000 - 0xE000));
            } else {
                c = static_cast<char32_t>(0x10000 + random.below(0x100000));
            }
            // A final after a syllable without one would join it.
            if (c >= 0x11A8 && c <= 0x11C2)
                c = 'x';
            // An initial before a medial would compose; keep the jamo apart.
            if (c >= 0x1100 && c <= 0x11FF)
                c = 'y';
            input += utf8(c);
            expected += utf8(c);
        }
        const Unfolded back = unfold_whole(convert_whole<Utf8Converter>(input, {}));
        ASSERT_EQ(back, (Unfolded{expected})) << "round " << round;
    }
}

// ---- Markup and documents -------------------------------------------------------------

TEST(UnfoldMarkup, LatexSurvives) {
    const std::string latex = "\\documentclass[a4paper]{article}\n"
                              "\\begin{document}\n"
                              "\\begin{figure}[h]\n\\centering\n\\end{figure}\n"
                              "\\begin{figure}[tbp] x \\end{figure}\n"
                              "line\\\\[2pt]\nline\\\\\n[1ex] line\\\\*[3mm]\n"
                              "\\begin{itemize}\\item[a] one \\item [k] two\\end{itemize}\n"
                              "\\begin{minipage}[t]{0.5\\textwidth}\\end{minipage}\n"
                              "\\begin{minipage}[b][3cm][s]{2cm}\\end{minipage}\n"
                              "\\end{document}\n";
    for (const auto options : all_unfold_options)
        EXPECT_EQ(unfold_whole(latex, options), (Unfolded{latex}));
}

// A LaTeX letter in KS through hanfold and back is what iconv reads.
TEST(UnfoldMarkup, ExampleLetterRoundTrips) {
    std::ifstream file(HANFOLD_SOURCE_DIR "/examples/letter.ks", std::ios::binary);
    const std::string ks{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(ks.empty());
    const auto expected = iconv_text(ks, "EUC-KR", "UTF-8");
    if (!expected)
        GTEST_SKIP() << "iconv has no EUC-KR";
    const std::string tarnel = convert_whole(ks, {});
    EXPECT_EQ(unfold_whole(tarnel), (Unfolded{*expected}));
    expect_same_at_every_cut(tarnel, {});
}

} // namespace
} // namespace hanfold::testing
