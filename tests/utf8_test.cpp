// SPDX-License-Identifier: MIT
// The UTF-8 reader: composition, malformed sequences and the byte order mark
// as tables of cases; every modern syllable; the converter against the UTF-8
// reference on random text in random blocks; and the pipeline through iconv.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_cases.hpp"
#include "convert_helpers.hpp"
#include "differential.hpp"
#include "every_kernel.hpp"
#include "iconv_text.hpp"
#include "kernel_sizes.hpp"
#include "ks_unicode.hpp"
#include "letters.hpp"
#include "random.hpp"
#include "random_texts.hpp"
#include "reference.hpp"
#include "utf8_encode.hpp"
#include "utf8_reader.hpp"

namespace hanfold::testing {
namespace {

using namespace std::string_literals;

// 한 U+D55C, 가 U+AC00, 각 U+AC01; jamo: ㅎ U+1112, ㅏ U+1161, ㄴ U+11AB,
// ㄱ U+1100, ㄱ final U+11A8.
const ConversionCase utf8_cases[] = {
    // Characters of every kind.
    {"AsciiPassesUnchanged", "a[b]\\c{%}\n\0\x7f"s, Unmapped::marker, "a[b]\\c{%}\n\0\x7f"s},
    {"SyllablesMakeOneGroup", utf8({0xD55C, 0xAE00}) + " ", Unmapped::marker, "\\hg{hangyr} "},
    {"SyllableOutsideKs", utf8({0xB620}), Unmapped::marker, "\\hg{Dom}"},
    {"KsSymbolIsShiftJis", utf8({0x3000}), Unmapped::marker, "\x81\x40"},
    {"KsJamoIsTransliterated", utf8({0xD55C, 0x3131, 0xAE00}), Unmapped::marker,
     "\\hg{han}[k]\\hg{gyr}"},
    {"KsHanjaIsTheKsMarker", utf8({0xD55C, 0x4F3D, 0xAE00}), Unmapped::marker,
     "\\hg{han}[0xcaa1]\\hg{gyr}"},
    {"KsHanjaGeta", utf8({0x4F3D}), Unmapped::geta, "\x81\xAC"},
    {"ForeignCharacterMarker", utf8({0xD55C, 0xE9}), Unmapped::marker, "\\hg{han}[U+00E9]"},
    {"ForeignCharacterFiveDigits", utf8({0x1F600}), Unmapped::marker, "[U+1F600]"},
    {"ForeignCharacterSixDigits", utf8({0x10FFFF}), Unmapped::marker, "[U+10FFFF]"},
    {"ForeignCharacterGeta", utf8({0xE9}), Unmapped::geta, "\x81\xAC"},
    {"ForeignCharacterHiddenClosesGroup", utf8({0xD55C, 0xE9, 0xD55C}), Unmapped::hidden,
     "\\hg{han}\\hg{han}"},
    {"KsGetaMarkIsNoUnmapped", utf8({0x3013}), Unmapped::hidden, "\x81\xAC"},
    // Composition.
    {"InitialAndMedialMakeASyllable", utf8({0x1112, 0x1161}), Unmapped::marker, "\\hg{ha}"},
    {"InitialMedialFinal", utf8({0x1112, 0x1161, 0x11AB}), Unmapped::marker, "\\hg{han}"},
    {"PrecomposedTakesAFinal", utf8({0xAC00, 0x11A8}), Unmapped::marker, "\\hg{gag}"},
    {"ComposedEqualsPrecomposed", utf8({0x1112, 0x1161, 0x11AB, 0xAE00}), Unmapped::marker,
     "\\hg{hangyr}"},
    {"SyllableWithAFinalTakesNoOther", utf8({0xAC01, 0x11A8}), Unmapped::marker,
     "\\hg{gag}[U+11A8]"},
    {"FinalAfterFinalStandsAlone", utf8({0x1100, 0x1161, 0x11A8, 0x11A8}), Unmapped::marker,
     "\\hg{gag}[U+11A8]"},
    {"InitialAloneIsUnmapped", utf8({0x1100}), Unmapped::marker, "[U+1100]"},
    {"InitialBeforeAsciiIsUnmapped", utf8({0x1100}) + "a", Unmapped::marker, "[U+1100]a"},
    {"InitialBeforeASyllable", utf8({0x1100, 0xAC00}), Unmapped::marker, "[U+1100]\\hg{ga}"},
    {"TwoInitialsThenAMedial", utf8({0x1100, 0x1112, 0x1161}), Unmapped::marker,
     "[U+1100]\\hg{ha}"},
    {"InitialThenMalformedByte", utf8({0x1100}) + "\x80" + utf8({0x1161}), Unmapped::marker,
     "[U+1100][0x80][U+1161]"},
    {"MedialAloneIsUnmapped", utf8({0x1161}), Unmapped::marker, "[U+1161]"},
    {"FinalAloneIsUnmapped", utf8({0x11A8}), Unmapped::marker, "[U+11A8]"},
    {"FinalAfterAsciiIsUnmapped", utf8({0xAC00}) + " " + utf8({0x11A8}), Unmapped::marker,
     "\\hg{ga} [U+11A8]"},
    {"ConjoiningJamoHiddenUnderX", utf8({0x1100, 0x11A8}), Unmapped::hidden, ""},
    {"InitialOutsideTheModernSet", utf8({0x1113, 0x1161}), Unmapped::marker, "[U+1113][U+1161]"},
    {"FinalOutsideTheModernSet", utf8({0xAC00, 0x11C3}), Unmapped::marker, "\\hg{ga}[U+11C3]"},
    // Malformed sequences: each byte alone.
    {"StrayContinuationByte", "\x80", Unmapped::marker, "[0x80]"},
    {"OverlongTwoBytes", "\xC0\x80", Unmapped::marker, "[0xc0][0x80]"},
    {"OverlongC1", "\xC1\xBF", Unmapped::marker, "[0xc1][0xbf]"},
    {"OverlongThreeBytes", "\xE0\x80\x80", Unmapped::marker, "[0xe0][0x80][0x80]"},
    {"OverlongFourBytes", "\xF0\x80\x80\x80", Unmapped::marker, "[0xf0][0x80][0x80][0x80]"},
    {"Surrogate", "\xED\xA0\x80", Unmapped::marker, "[0xed][0xa0][0x80]"},
    {"PastTheLastScalar", "\xF4\x90\x80\x80", Unmapped::marker, "[0xf4][0x90][0x80][0x80]"},
    {"LeadF5", "\xF5\x80", Unmapped::marker, "[0xf5][0x80]"},
    {"ByteFF", "\xFF", Unmapped::marker, "[0xff]"},
    {"CutShortBeforeAscii",
     "\xED\x95"
     "A",
     Unmapped::marker, "[0xed][0x95]A"},
    {"CutShortAtTheEnd", utf8({0xD55C}) + "\xED\x95", Unmapped::marker, "\\hg{han}[0xed][0x95]"},
    {"CutShortFourBytes", "\xF0\x9F\x98", Unmapped::marker, "[0xf0][0x9f][0x98]"},
    {"CutShortBeforeALead", "\xE4\xB8" + utf8({0xD55C}), Unmapped::marker, "[0xe4][0xb8]\\hg{han}"},
    {"MalformedGeta", "\x80\x80", Unmapped::geta, "\x81\xAC\x81\xAC"},
    {"MalformedHidden", utf8({0xD55C}) + "\x80" + utf8({0xD55C}), Unmapped::hidden,
     "\\hg{han}\\hg{han}"},
    {"LastScalarIsACharacter", "\xF4\x8F\xBF\xBF", Unmapped::marker, "[U+10FFFF]"},
    // The byte order mark.
    {"ByteOrderMarkAtTheStartIsDropped", utf8({0xFEFF, 0xD55C}), Unmapped::marker, "\\hg{han}"},
    {"ByteOrderMarkElsewhereIsACharacter", utf8({0xD55C, 0xFEFF}), Unmapped::marker,
     "\\hg{han}[U+FEFF]"},
    {"SecondByteOrderMarkIsACharacter", utf8({0xFEFF, 0xFEFF}), Unmapped::marker, "[U+FEFF]"},
    {"ByteOrderMarkAloneWritesNothing", utf8({0xFEFF}), Unmapped::marker, ""},
    {"ByteOrderMarkAfterAStrayByte", "\x80" + utf8({0xFEFF}), Unmapped::marker, "[0x80][U+FEFF]"},
};

class Utf8Case : public ConversionCases<Utf8Converter, reference_convert_utf8> {};

HANFOLD_CONVERSION_CASE_TESTS(Utf8Case, utf8_cases);

// Every modern syllable alone, precomposed (found by its scalar) and composed
// of its conjoining jamo (found by its letters), and all of them in one group:
// each has its own code, opening a group or within one.
class Utf8 : public KernelSuite {};

TEST_P(Utf8, EveryModernSyllable) {
    std::string all_input;
    std::string all_codes;
    for (std::size_t s = 0; s < tables::syllable_count; ++s) {
        const std::string code = syllable_spelling(s);
        const std::string precomposed = utf8(tables::first_syllable + static_cast<char32_t>(s));
        const tables::SyllableParts parts = tables::syllable_parts(s);
        std::string composed =
            utf8({tables::first_initial_jamo + static_cast<char32_t>(parts.initial),
                  tables::first_medial_jamo + static_cast<char32_t>(parts.medial)});
        if (parts.final != 0)
            composed += utf8(tables::final_jamo_base + static_cast<char32_t>(parts.final));
        ASSERT_EQ(convert_whole<Utf8Converter>(precomposed, Unmapped::marker, kernel()),
                  "\\hg{" + code + "}")
            << s;
        ASSERT_EQ(convert_whole<Utf8Converter>(composed, Unmapped::marker, kernel()),
                  "\\hg{" + code + "}")
            << s;
        all_input += precomposed + composed;
        all_codes += code + code;
    }
    EXPECT_EQ(convert_in_blocks<Utf8Converter>(all_input, Unmapped::marker, {4093}, kernel()),
              "\\hg{" + all_codes + "}");
}

HANFOLD_ON_EVERY_KERNEL(Utf8);

// Text built from every kind of piece, malformed ones among them.
std::string make_utf8_input(Random& random, std::size_t size) {
    static const std::string malformed[] = {
        "\x80", "\xBF", "\xC0\x80", "\xC1",         "\xE0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
        "\xF5", "\xFF", "\xE4\xB8", "\xF0\x9F\x98", "\xC2",     "\xEF\xBB"};
    const auto scalars = [](char32_t first, std::size_t count) {
        return [first, count](std::string& text, Random& random) {
            text += utf8_of(random, first, count);
        };
    };
    const Piece mix[] = {{20,
                          [](std::string& text, Random& random) {
                              text += byte_of(random, ascii_bytes);
                          }},
                         {35,
                          [](std::string& text, Random& random) {
                              text += utf8_syllable(random);
                          }},
                         {10, scalars(0x3000, 0x100)},    // symbols, kana, jamo
                         {5, scalars(0x4E00, 0x5200)},    // Hanja and others
                         {10, scalars(0x1100, 0xC8)},     // conjoining jamo
                         {5, scalars(0x80, 0x780)},       // two bytes
                         {3, scalars(0x10000, 0x100000)}, // four bytes
                         {2,
                          [](std::string& text, Random&) {
                              text += utf8(0xFEFF);
                          }},
                         {10, [](std::string& text, Random& random) {
                              text += one_of(random, malformed);
                          }}};
    return text_of_pieces(random, size, mix);
}

class Utf8Differential : public KernelSuite {};

TEST_P(Utf8Differential, RandomTextInRandomBlocks) {
    expect_rounds_agree(utf8_reader_of(kernel()),
                        {11172, 3000,
                         [](Random& random, int) {
                             const std::size_t size =
                                 random.below(8) == 0 ? random.below(3000) : random.below(150);
                             std::string input = make_utf8_input(random, size);
                             if (random.below(4) == 0) // raw bytes too
                                 for (std::size_t k = random.below(20); k > 0; --k)
                                     input.insert(random.below(input.size() + 1), 1,
                                                  static_cast<char>(random.next()));
                             return input;
                         },
                         BlockMix{5, 3, 4, 1, 300}});
}

// Mostly ASCII, in large blocks: the reader's walk from one high byte to the
// next, where an initial waiting for its medial, or a syllable that could
// take a final, meets an ASCII run of any length, even one byte.
TEST_P(Utf8Differential, AsciiRunsBetweenPiecesInLargeBlocks) {
    static const std::vector<std::string> pieces = {utf8(0xAC00),
                                                    utf8(0xD7A3),
                                                    utf8(0x1100),
                                                    utf8(0x1112),
                                                    utf8(0x1161),
                                                    utf8(0x11A8),
                                                    utf8(0x11C2),
                                                    utf8(0x1100) + utf8(0x1161),
                                                    utf8(0x3131),
                                                    utf8(0x4E00),
                                                    utf8(0xE9),
                                                    utf8(0x1F600),
                                                    "\xE0\x80",
                                                    "\xED\xA0\x80",
                                                    "\xF0\x9F\x98",
                                                    "\x80",
                                                    utf8(0xAC00) + utf8(0x11A8)};
    expect_rounds_agree(
        utf8_reader_of(kernel()),
        {64, 1500,
         [](Random& random, int) {
             const std::size_t longest_run = random.below(2) == 0 ? 3 : 70;
             std::string input;
             for (const std::size_t size = 200 + random.below(3000); input.size() < size;) {
                 put_bytes(input, random, random.below(longest_run + 1), printable_ascii);
                 input += one_of(random, pieces);
             }
             return input;
         },
         [](Random& random) {
             return BlockSizes{100 + random.below(4000), 100 + random.below(400)};
         }});
}

// Korean text as it mostly comes, ASCII and three-byte sequences whose chunks
// the reader walks without checking each sequence, dense and sparse, with a
// rare intruder that such a chunk must not take for its own: a lead of
// another length, an overlong or valid E0 sequence, a surrogate, a stray or
// missing continuation byte, a jamo that composes, a character KS lacks.
// Intruders fall at every place, chunk edges among them.
const std::vector<std::string> chunk_intruders = {
    utf8(0x1100) + utf8(0x1161), // composes
    utf8(0x1112),                // an initial that finds no medial
    utf8(0x11A8),                // a final, joining a syllable or not
    utf8(0x0800),
    utf8(0x0FFF), // valid, with the lead E0
    "\xE0\x80\x80",
    "\xE0\x9F\xBF", // overlong
    "\xED\xA0\x80",
    "\xED\xBF\xBF", // surrogates
    "\xEA\xB0",
    "\xEA", // cut short
    "\x80",
    "\xBF\xBF", // stray
    utf8(0xE9),
    utf8(0xB0), // two bytes
    utf8(0x1F600),
    utf8(0xFEFF),
    utf8(0x0E01), // four bytes; a BOM; Thai
};

// Each intruder at every place of a chunk of syllables, the last two bytes
// and the two after the chunk among them, in dense text and in sparse.
TEST_P(Utf8Differential, IntruderAtEveryPlaceOfAChunk) {
    for (const bool sparse : {false, true}) {
        const std::string piece = sparse ? utf8(0xD7A3) + "ab cd" : utf8(0xAC01);
        for (const auto& intruder : chunk_intruders)
            for (std::size_t lead = 0; lead < 3; ++lead)
                for (std::size_t before = 0; before < 30; ++before) {
                    std::string input(lead, 'a');
                    for (std::size_t k = 0; k < before; ++k)
                        input += piece;
                    input += intruder;
                    for (std::size_t k = 0; k < 30; ++k)
                        input += piece;
                    for (const auto policy : {Unmapped::marker, Unmapped::hidden})
                        ASSERT_TRUE(agrees(utf8_reader_of(kernel()), input, policy))
                            << "intruder " << ::testing::PrintToString(intruder) << " after "
                            << lead << " + " << before;
                }
    }
}

// Backgrounds whose chunks the reader walks one way or the other, each a
// unit that fills one chunk and what its last sequence takes past it, so that
// the walk, begun at a unit, begins a chunk at every unit. The reader takes a
// chunk as dense from dense_character_chunk_high_bytes high bytes on: whole
// syllables and one from byte 62 are exactly that many, and one from byte 63
// one fewer. Then chunks of syllables alone, and of one syllable after
// ASCII, which ends the chunk.
struct Background {
    const char* name;
    std::string unit;
};
constexpr std::size_t dense_edge_syllables = (dense_character_chunk_high_bytes - 2) / 3;
static_assert((dense_character_chunk_high_bytes - 2) % 3 == 0,
              "the dense edge is whole syllables and two bytes of one from byte 62");
std::string syllables_then(std::size_t count, std::size_t ascii, char32_t last) {
    std::string unit;
    for (std::size_t n = 0; n < count; ++n)
        unit += utf8(tables::first_syllable + static_cast<char32_t>(n * 97));
    return unit + std::string(ascii, ' ') + utf8(last);
}
const Background backgrounds[] = {
    {"dense from its first high byte on",
     syllables_then(dense_edge_syllables, chunk_size - 2 - 3 * dense_edge_syllables, 0xD7A3)},
    {"sparse by one high byte",
     syllables_then(dense_edge_syllables, chunk_size - 1 - 3 * dense_edge_syllables, 0xD7A3)},
    {"syllables alone", syllables_then(21, 0, 0xAC01)},
    {"one syllable among ASCII", syllables_then(0, chunk_size - 3, 0xD55C)},
};

// Each intruder at every place of the third chunk, byte by byte (inside a
// sequence too, which it cuts), in each background. The input is fed whole,
// and with a first read that ends at a chunk edge, or a byte or two either
// side, before or after the intruder's chunk, and large reads after it.
TEST_P(Utf8Differential, IntruderAtEveryPlaceInReadsCutAtChunkEdges) {
    std::size_t turn = 0;
    for (const Background& background : backgrounds)
        for (const auto& intruder : chunk_intruders)
            for (std::size_t place = 0; place <= background.unit.size(); ++place) {
                // One ASCII byte first: the reader's first character, which
                // may be a byte order mark, is its own step.
                std::string input = "a" + background.unit + background.unit;
                const std::size_t edge = input.size();
                input +=
                    background.unit.substr(0, place) + intruder + background.unit.substr(place);
                for (int n = 0; n < 3; ++n)
                    input += background.unit;
                std::vector<BlockSizes> feeds = {whole_input};
                for (const std::size_t cut :
                     {edge, edge + background.unit.size() + intruder.size()})
                    for (std::size_t first = cut - 2; first <= cut + 2; ++first)
                        feeds.push_back({first, 4096});
                const auto policy = all_policies[turn++ % all_policies.size()];
                ASSERT_TRUE(agrees(utf8_reader_of(kernel()), input, policy, feeds))
                    << background.name << ", intruder " << ::testing::PrintToString(intruder)
                    << " at " << place;
            }
}

TEST_P(Utf8Differential, WellFormedChunksAndRareIntruders) {
    const auto make_input = [](Random& random, int) {
        // Mostly Korean (dense chunks) or mostly ASCII (sparse ones).
        const std::size_t ascii_percent = random.below(2) == 0 ? 15 : 75;
        const std::size_t intruder_per_mille = random.below(3) == 0 ? 0 : 1 + random.below(15);
        std::string input;
        for (const std::size_t size = 100 + random.below(3000); input.size() < size;) {
            const std::size_t pick = random.below(1000);
            if (pick < intruder_per_mille)
                input += one_of(random, chunk_intruders);
            else if (pick % 100 < ascii_percent)
                put_bytes(input, random, 1 + random.below(random.below(4) == 0 ? 40 : 3),
                          printable_ascii);
            else if (pick % 10 < 8)
                input += utf8_syllable(random);
            else if (pick % 2 == 0)
                input += utf8_of(random, 0x3000, 0x100);
            else
                input += utf8_of(random, 0x4E00, 0x5200);
        }
        return input;
    };
    expect_rounds_agree(
        utf8_reader_of(kernel()),
        {6464, 1200, make_input, [](Random& random) {
             return BlockSizes{chunk_size + random.below(4000), 1 + random.below(400)};
         }});
}

// Every modern syllable in words of one to three syllables between single
// ASCII bytes, as message catalogs run: each syllable opens, continues or
// closes a group at every place of a chunk, and a group that a chunk leaves
// open meets a space, a syllable or a full stop after it.
TEST_P(Utf8Differential, EverySyllableInShortWordsBetweenSingleBytes) {
    for (const std::size_t lead_in : {0, 1, 2}) {
        std::string input(lead_in, 'a');
        for (std::size_t s = 0; s < tables::syllable_count; ++s) {
            input += utf8(tables::first_syllable + static_cast<char32_t>(s));
            if (s % (1 + (s / 7) % 3) == 0)
                input += " .,"[s % 3];
        }
        ASSERT_TRUE(agrees(utf8_reader_of(kernel()), input, Unmapped::marker, {{65536, 4093}}))
            << "after " << lead_in << " ASCII bytes";
    }
}

// A final jamo after each syllable of prose of syllables without a final,
// the chunk edges among them: it joins the syllable before it, wherever a
// chunk of the walk ended.
TEST_P(Utf8Differential, FinalJamoAfterEverySyllableOfProse) {
    std::string prose = "a";
    for (int word = 0; word < 24; ++word)
        prose += utf8({0xAC00, 0xB098, 0xB2E4, 0xB77C, 0xB9C8}) + " ";
    for (std::size_t at = 1; at < 3 * chunk_size; at += 3) {
        if (prose[at] == ' ')
            ++at;
        const std::string input = prose.substr(0, at + 3) + utf8(0x11A8) + prose.substr(at + 3);
        ASSERT_TRUE(agrees(utf8_reader_of(kernel()), input, Unmapped::marker))
            << "after the syllable at " << at;
    }
}

// The edges of the syllable path's test of a chunk, each piece at every
// place of two chunks of syllables without a final: the scalars just
// outside the syllables and the first and last syllables among them, and a
// final jamo after ASCII (after a syllable with a final too), which ends a
// chunk of syllables or begins the next, and stands alone.
TEST_P(Utf8Differential, EdgesOfChunksOfSyllables) {
    std::string syllables;
    for (char32_t n = 0; n < 45; ++n)
        syllables += utf8(0xAC00 + 28 * n);
    const std::string pieces[] = {utf8(0xABFF),
                                  utf8(0xAC00),
                                  utf8(0xD7A3),
                                  utf8(0xD7A4),
                                  "d" + utf8(0x11A8),
                                  "dd" + utf8(0x11A8),
                                  utf8(0xAC04) + "d" + utf8(0x11A8)};
    for (const std::string& piece : pieces)
        for (std::size_t lead_in = 1; lead_in <= 3; ++lead_in)
            for (std::size_t at = 0; at <= 45; ++at) {
                const std::string input = std::string(lead_in, 'a') + syllables.substr(0, 3 * at) +
                                          piece + syllables.substr(3 * at);
                for (const auto policy : {Unmapped::marker, Unmapped::hidden})
                    ASSERT_TRUE(agrees(utf8_reader_of(kernel()), input, policy))
                        << ::testing::PrintToString(piece) << " after " << lead_in << " + " << at;
            }
}

HANFOLD_ON_EVERY_KERNEL(Utf8Differential);

// ---- The pipeline: uhanfold writes what iconv -f UTF-8 -t EUC-KR | hanfold does --

// KS text that iconv decodes, as UTF-8, through uhanfold, against that UTF-8
// back through iconv and hanfold.
ReaderUnderTest<Unmapped> pipeline_of(Iconv& to_utf8, Iconv& to_ks) {
    const auto utf8_of_ks = [&to_utf8](std::string_view ks) {
        const auto utf8_text = to_utf8(std::string(ks));
        if (!utf8_text)
            ADD_FAILURE() << "iconv does not decode " << ::testing::PrintToString(ks);
        return utf8_text.value_or("");
    };
    return {[utf8_of_ks](std::string_view ks, Unmapped policy, const BlockSizes& blocks) {
                return convert_in_blocks<Utf8Converter>(utf8_of_ks(ks), policy, blocks);
            },
            [utf8_of_ks, &to_ks](std::string_view ks, Unmapped policy) {
                const auto through_iconv = to_ks(utf8_of_ks(ks));
                if (!through_iconv)
                    ADD_FAILURE() << "iconv does not encode " << ::testing::PrintToString(ks);
                return convert_whole(through_iconv.value_or(""), policy);
            },
            all_policies, policy_name};
}

TEST(Pipeline, EveryKsCharacter) {
    Iconv to_utf8("UTF-8", "EUC-KR");
    Iconv to_ks("EUC-KR", "UTF-8");
    if (!to_utf8.ok() || !to_ks.ok())
        GTEST_SKIP() << "this iconv has no EUC-KR converter";
    const auto pipeline = pipeline_of(to_utf8, to_ks);
    std::size_t characters = 0;
    for (unsigned lead = ks_bytes.low; lead <= ks_bytes.high; ++lead)
        for (unsigned second = ks_bytes.low; second <= ks_bytes.high; ++second) {
            const std::string code = ks_code_text(lead << 8 | second);
            if (!to_utf8(code))
                continue; // a code that KS C 5601 leaves empty
            ++characters;
            // Alone, and between syllables, where it may close a group.
            ASSERT_TRUE(agrees_under_every_option(pipeline, code));
            ASSERT_TRUE(
                agrees_under_every_option(pipeline, "\xC7\xD1" + code + "\xB1\xDB" + code + " "));
        }
    EXPECT_EQ(characters, std::size(tables::ks_unicode_pairs));
}

// Random KS text of ASCII and of codes that iconv decodes, under every
// policy, whole and in random blocks.
TEST(Pipeline, RandomKsText) {
    Iconv to_utf8("UTF-8", "EUC-KR");
    Iconv to_ks("EUC-KR", "UTF-8");
    if (!to_utf8.ok() || !to_ks.ok())
        GTEST_SKIP() << "this iconv has no EUC-KR converter";
    const Piece mix[] = {{1,
                          [](std::string& text, Random& random) {
                              text += random.byte_in(0x01, ascii_bytes.high);
                          }},
                         {4, [&to_utf8](std::string& text, Random& random) {
                              std::string code;
                              put_code(code, random, ks_bytes);
                              if (to_utf8(code)) // else none: KS C 5601 leaves it empty
                                  text += code;
                          }}};
    expect_rounds_agree(
        pipeline_of(to_utf8, to_ks),
        {.seed = 5601,
         .count = 300,
         .input = [&mix](Random& random,
                         int) { return text_of_pieces(random, random.below(400), mix); },
         .blocks = BlockMix{4, 3, 5, 1, 200},
         .every_option = true,
         .fixed_feeds = {whole_input}});
}

} // namespace
} // namespace hanfold::testing
