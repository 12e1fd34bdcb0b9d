// SPDX-License-Identifier: MIT
// hanunfold's converter in process: cases by hand, every cut of a block,
// the byte-at-a-time reference, and the round trips through hanfold and
// uhanfold.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert_helpers.hpp"
#include "differential.hpp"
#include "every_kernel.hpp"
#include "group_runs.hpp"
#include "iconv_text.hpp"
#include "kernel_sizes.hpp"
#include "ks_unicode.hpp"
#include "letters.hpp"
#include "random.hpp"
#include "random_texts.hpp"
#include "reference_unfold.hpp"
#include "unfold_tables.hpp"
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

const std::string han = utf8(0xD55C), gyr = utf8(0xAE00), giyeok = utf8(0x3131);
// A "<word>" stays as typed where its "</word>" ends within the reach past
// it on its line, and is a jamo where it ends one byte further.
TEST(UnfoldClosingTag, IsLookedForWithinTheReach) {
    const std::size_t reach = TarnelReader::closing_tag_reach;
    const std::string near = "<i>" + std::string(reach - 4, 'x') + "</i>";
    const std::string far = "<i>" + std::string(reach - 3, 'x') + "</i>";
    EXPECT_EQ(unfold_whole(near), (Unfolded{near}));
    EXPECT_EQ(unfold_whole(far), (Unfolded{utf8(0x3163) + far.substr(3)}));
    for (const std::string& input : {near, far}) {
        EXPECT_EQ(reference_unfold(input, {}), unfold_whole(input));
        expect_same_at_every_cut(input, {});
    }
}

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

// A syllable code of any length past the longest is none, whatever its
// length (one of 64 letters once read as a code with no tail).
TEST(UnfoldLongCodes, AreTyped) {
    for (std::size_t consonants = 3; consonants < 200; ++consonants) {
        const std::string input = "x\\hg{han}\\hg{do" + std::string(consonants, 'm') + "Gh}";
        const Unfolded expected{"x" + han + input.substr(9), 1, 9};
        EXPECT_EQ(unfold_whole(input), expected) << consonants;
        EXPECT_EQ(reference_unfold(input, {}), expected) << consonants;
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
            text += one_of(random, kinds);
    }
    return text;
}

// hanunfold's reader under one set of options and a group limit.
struct UnfoldRun {
    UnfoldOptions options;
    std::size_t group_limit;
};

// Every set of options, at the default group limit in three runs of four and
// at each short limit from 1 to 12 in the fourth.
std::vector<UnfoldRun> unfold_runs() {
    constexpr std::size_t short_limits = 12;
    std::vector<UnfoldRun> runs;
    for (const auto options : all_unfold_options) {
        for (std::size_t n = 0; n < 3 * short_limits; ++n)
            runs.push_back({options, TarnelReader::default_group_limit});
        for (std::size_t limit = 1; limit <= short_limits; ++limit)
            runs.push_back({options, limit});
    }
    return runs;
}

// Every set of options at the default group limit.
const std::vector<UnfoldRun> default_limit_runs = [] {
    std::vector<UnfoldRun> runs;
    for (const auto options : all_unfold_options)
        runs.push_back({options, TarnelReader::default_group_limit});
    return runs;
}();

std::string unfold_run_name(UnfoldRun run) {
    return "keep_jamo " + std::to_string(run.options.keep_jamo) + ", keep_markers " +
           std::to_string(run.options.keep_markers) + ", group limit " +
           std::to_string(run.group_limit);
}

// The TarnelReader of `kernel` against the reference unfold, text, count of
// problems and offset of the first alike.
ReaderUnderTest<UnfoldRun, Unfolded> tarnel_reader_of(const Kernel& kernel,
                                                      std::span<const UnfoldRun> runs) {
    return {
        [&kernel](std::string_view input, UnfoldRun run, const std::vector<std::size_t>& blocks) {
            return unfold_in_blocks(input, run.options, blocks, run.group_limit, kernel);
        },
        [](std::string_view input, UnfoldRun run) {
            return reference_unfold(input, run.options, run.group_limit);
        },
        runs, unfold_run_name};
}

class UnfoldRandomTexts : public KernelSuite {};

TEST_P(UnfoldRandomTexts, InRandomBlocks) {
    const std::vector<UnfoldRun> runs = unfold_runs();
    expect_rounds_agree(
        tarnel_reader_of(kernel(), runs),
        {.seed = 21,
         .count = 1600,
         .input = [](Random& random, int) { return random_tarnel(random, 1 + random.below(120)); },
         .blocks =
             [](Random& random) {
                 return BlockSizes{1 + random.below(7), 1 + random.below(40),
                                   1 + random.below(300)};
             }});
}

HANFOLD_ON_EVERY_KERNEL(UnfoldRandomTexts);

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
            while (letters.size() < length) {
                if (n % 2 == 0)
                    letters += syllable_code(random);
                else
                    letters += one_of(random, alphabet);
            }
            input += "\\hg{" + letters + (n % 3 == 2 ? " " : "}") + (n % 4 == 0 ? "" : " x");
        }
    const auto reader = tarnel_reader_of(default_kernel(), default_limit_runs);
    EXPECT_TRUE(agrees_under_every_option(reader, input, {whole_input, {17, 61}, {1000, 3}}));

    std::string markers;
    for (unsigned code = 0; code <= 0xFFFF; ++code)
        markers += ks_code_marker(code);
    EXPECT_TRUE(agrees_under_every_option(reader, markers));
}

// Runs of groups read a window at a time, under each kernel's paths: the
// AVX-512 ones, the baseline's and the plain C++ masks.
class UnfoldGroupRuns : public KernelSuite {
protected:
    static auto reader() { return tarnel_reader_of(kernel(), default_limit_runs); }

    // Texts made by `make_text`, against the reference under every set of
    // options, whole and in blocks that cut the windows.
    static Rounds runs_of(std::uint64_t seed, int count,
                          std::function<std::string(Random&)> make_text) {
        return {.seed = seed,
                .count = count,
                .input = [make_text](Random& random, int) { return make_text(random); },
                .blocks = [](Random& random) { return BlockSizes{1 + random.below(300)}; },
                .every_option = true,
                .fixed_feeds = {whole_input,
                                {chunk_size, 1},
                                {2 * chunk_size - 1, 2 * chunk_size + 1, 200}}};
    }
};

// Chains begun at every place of a window, plain text between groups up to
// one past a copy, groups of more syllables than a window reads at once, and
// pieces that end a run.
TEST_P(UnfoldGroupRuns, ChainsAtEveryPlaceOfAWindow) {
    expect_rounds_agree(
        reader(), runs_of(6464, 8, [](Random& random) { return group_runs_text(random, 60); }));
}

// Runs of markers, which the vector reader takes eight at a time.
TEST_P(UnfoldGroupRuns, MarkerRunsAtEveryPlaceOfAWindow) {
    expect_rounds_agree(
        reader(), runs_of(8227, 6, [](Random& random) { return marker_runs_text(random, 50); }));
}

// Each cut of a chain of groups: the window ends where the block does.
TEST_P(UnfoldGroupRuns, EveryCutOfAChain) {
    Random random(128);
    std::string chain = "\\hg{" + syllable_codes(random, 3) + "} ";
    for (int group = 0; group < 14; ++group)
        chain += "\\hg{" + syllable_codes(random, 1 + random.below(5)) + "}" +
                 (group % 3 == 0 ? ", " : " ");
    chain += "\\hg{" + syllable_codes(random, 20) + "}\\hg{an} \\hg{ga}.";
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
            ASSERT_TRUE(agrees_under_every_option(reader(), input)) << input;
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
        "[k]",        "\\\"[k]",    "\\\\\"[k]",  "\\foo.[k]",  "}[k]",
        "] [k]",      "}\n[k]",     ".\r\n\t[k]", "\\item [a]", "\\\\[2pt]",
        "[0xb0a1]",   "[U+10FFFF]", "<ae>",       "\\hg{ga}",   "\\\\hg{ga}",
        "{\\hg{ga}}", "\x88\x9f",   "\\\x88\x9f", "\\%[k]",     "\\hg{gaa}",
        "\\\"[k] ",   "\\%[k] ",    "}[k] ",      "] [k] ",     "}\n[k] "};
    const std::string words = "\"\n\nmsgid \"%s: %d (%s) of 1.5\\n\"\nmsgstr \"%s,%d\" -- \"x\"; "
                              "a=b/c, 12:30 (%%d)! #4 ~ 'x' \"y\" $5 & *z*?\n";
    const std::string fillers[] = {std::string(150, '.'), words + words};
    for (const std::string& filler : fillers)
        for (const std::string& piece : pieces)
            for (std::size_t before = 0; before < 140; ++before) {
                const std::string input = "\\hg{han}" + filler.substr(0, before) + piece +
                                          "\\hg{gyr}, \\hg{hangyr}." + filler + "\\hg{han}.";
                ASSERT_TRUE(agrees_under_every_option(reader(), input)) << input;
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
        EXPECT_TRUE(agrees_under_every_option(reader(), input)) << bad;
    }
}

HANFOLD_ON_EVERY_KERNEL(UnfoldGroupRuns);

// A byte of 0x80 or more that makes no pair with the byte after it is U+FFFD
// alone, and the rest reads as if it were not there: no ASCII byte, "\",
// line feed or lead after it is lost, after groups that the runs take.
class UnfoldBadLeads : public KernelSuite {};

TEST_P(UnfoldBadLeads, TheByteAfterABadLeadIsReadAfresh) {
    std::string groups;
    for (int n = 0; n < 8; ++n)
        groups += "\\hg{han}, ";
    const std::string tail = "hg{gyr}[k]\n";
    const Unfolded before = unfold_whole(groups, {}, kernel());
    int bad_pairs = 0;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead)
        for (unsigned next = 0; next <= 0xFF; ++next) {
            if ((tables::sjis_pair_texts[tables::sjis_pair_slot(lead, next)].length &
                 tables::not_a_character) == 0)
                continue;
            ++bad_pairs;
            const std::string rest = static_cast<char>(next) + tail;
            const Unfolded after = unfold_whole(rest, {}, kernel());
            const Unfolded expected{before.text + utf8(0xFFFD) + after.text, 1 + after.problems,
                                    groups.size()};
            const std::string input = groups + static_cast<char>(lead) + rest;
            ASSERT_EQ(unfold_whole(input, {}, kernel()), expected) << lead << " " << next;
            ASSERT_EQ(reference_unfold(input, {}), expected) << lead << " " << next;
        }
    EXPECT_GT(bad_pairs, 20000); // every lead that begins no row, and the others' bad bytes
}

// Each bad lead writes three bytes for one: a long run of them fills the
// room that the reader asks for, and no more (the sanitizers see the end).
TEST_P(UnfoldBadLeads, ARunOfBadLeadsStaysInItsRoom) {
    for (const char lead : {'\xFF', '\xA0', '\x85'}) {
        const std::string input(5000, lead);
        std::string expected;
        for (std::size_t n = 0; n < input.size(); ++n)
            expected += utf8(0xFFFD);
        const Unfolded whole{expected, input.size(), 0};
        for (const std::vector<std::size_t>& blocks :
             std::vector<std::vector<std::size_t>>{{input.size()}, {7, 333}, {1}})
            ASSERT_EQ(
                unfold_in_blocks(input, {}, blocks, TarnelReader::default_group_limit, kernel()),
                whole);
    }
}

HANFOLD_ON_EVERY_KERNEL(UnfoldBadLeads);

// ---- Round trips --------------------------------------------------------------------

bool is_ascii_letter_or_digit(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What the round trip gives back for `c` after `before`: `c` itself, but a
// jamo right after an ASCII letter or digit, which stays as typed.
std::string read_back(char32_t before, char32_t c) {
    if (c >= 0x3131 && c <= 0x318E && is_ascii_letter_or_digit(before))
        return std::string(tables::jamo_values[c - 0x3131]);
    return utf8(c);
}

// hanfold, then hanunfold: what iconv reads the KS text as, or `expected`.
void expect_ks_round_trip(const std::string& ks, Unmapped policy = Unmapped::marker,
                          std::optional<std::string> expected = std::nullopt) {
    if (!expected)
        expected = iconv_text(ks, "EUC-KR", "UTF-8");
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
        expect_ks_round_trip("ab" + code + "cd", Unmapped::marker,
                             "ab" + read_back('b', pair.scalar) + "cd");
        expect_ks_round_trip(code + code + "\n" + code);
    }
    // The geta mark of option i is the KS geta mark's character.
    const auto geta = iconv_text("\xA1\xEB", "EUC-KR", "UTF-8");
    EXPECT_EQ(unfold_whole(convert_whole("\xCA\xA1", Unmapped::geta)).text, geta.value_or(""));
}

// ASCII that looks like none of the things read back and holds no markup.
constexpr std::string_view plain_ascii =
    "etaoinshrdlu ETAOIN0123456789 .,:;=-_()\"/#*'!?@$%^&|~`{>\n\t";

// The round trips of random text, whole and in random blocks (each of the two
// programs' readers fed in the same blocks).
Rounds round_trip_rounds(std::uint64_t seed, int count,
                         std::function<std::string(Random&, int)> input) {
    return {.seed = seed,
            .count = count,
            .input = std::move(input),
            .blocks = BlockMix{4, 3, 7, 1, 300},
            .fixed_feeds = {whole_input}};
}

constexpr std::array round_trip_policy = {Unmapped::marker};

// A program of `Conversion`, then hanunfold, against the characters of its
// input (as `characters_of` reads them) each read back after the one before.
template <typename Conversion>
ReaderUnderTest<Unmapped, Unfolded>
round_trip(std::function<std::u32string(std::string_view input)> characters_of) {
    return {[](std::string_view input, Unmapped policy, const BlockSizes& blocks) {
                return unfold_in_blocks(convert_in_blocks<Conversion>(input, policy, blocks), {},
                                        blocks);
            },
            [characters_of](std::string_view input, Unmapped) {
                Unfolded back;
                char32_t before = 0;
                for (const char32_t c : characters_of(input)) {
                    back.text += read_back(before, c);
                    before = c;
                }
                return back;
            },
            round_trip_policy, policy_name};
}

// The characters of KS text of ASCII and KS characters.
std::u32string ks_characters(std::string_view ks) {
    static const auto scalars = [] {
        std::vector<char32_t> of(0x10000);
        for (const auto& pair : tables::ks_unicode_pairs)
            of[pair.ks] = pair.scalar;
        return of;
    }();
    std::u32string characters;
    for (std::size_t at = 0; at < ks.size(); ++at) {
        const auto lead = static_cast<unsigned char>(ks[at]);
        char32_t c = lead;
        if (lead >= 0x80) {
            c = at + 1 < ks.size() ? scalars[lead << 8 | static_cast<unsigned char>(ks[at + 1])]
                                   : 0;
            if (c == 0)
                ADD_FAILURE() << "no KS character at byte " << at;
            ++at;
        }
        characters += c;
    }
    return characters;
}

// Random KS text of every character, and of ASCII.
TEST(UnfoldRoundTrip, RandomKsTexts) {
    const Piece mix[] = {{3,
                          [](std::string& text, Random& random) {
                              text += one_of(random, plain_ascii);
                          }},
                         {7, [](std::string& text, Random& random) {
                              text += ks_code_text(ks_character(random).ks);
                          }}};
    expect_rounds_agree(round_trip<KsConverter>(ks_characters),
                        round_trip_rounds(8227, 200, [&mix](Random& random, int) {
                            return text_of_pieces(random, random.below(700), mix);
                        }));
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

// The characters of well-formed UTF-8 as uhanfold reads them: less a byte
// order mark at the start, an initial and a medial jamo composed, and a final
// jamo after them or after a syllable with none.
std::u32string composed_characters(std::string_view text) {
    std::u32string scalars;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && at + k < text.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3FU);
        scalars += c;
        at += length;
    }
    const auto in = [&](std::size_t at, char32_t first, std::size_t count) {
        return at < scalars.size() && scalars[at] >= first && scalars[at] < first + count;
    };
    std::u32string characters;
    for (std::size_t at = scalars.empty() || scalars[0] != 0xFEFF ? 0 : 1; at < scalars.size();
         ++at) {
        char32_t c = scalars[at];
        if (in(at, tables::first_initial_jamo, std::size(tables::initial_letters)) &&
            in(at + 1, tables::first_medial_jamo, std::size(tables::medial_letters))) {
            c = tables::first_syllable +
                static_cast<char32_t>(tables::syllable_of(
                    c - tables::first_initial_jamo, scalars[at + 1] - tables::first_medial_jamo));
            ++at;
        }
        if (c >= tables::first_syllable && c < tables::first_syllable + tables::syllable_count &&
            tables::syllable_parts(c - tables::first_syllable).final == 0 &&
            in(at + 1, tables::final_jamo_base + 1, std::size(tables::final_letters) - 1)) {
            c += scalars[at + 1] - tables::final_jamo_base;
            ++at;
        }
        characters += c;
    }
    return characters;
}

// Random UTF-8 of syllables, composed jamo, KS characters and others of every
// length, with a byte order mark at the start in one round of three.
TEST(UnfoldRoundTrip, RandomUtf8Texts) {
    // Conjoining jamo come from their own piece alone: drawn elsewhere, a
    // final would join the syllable before it, and an initial compose with
    // a medial after it. Such a draw puts a letter instead.
    const auto put = [](std::string& text, char32_t c) {
        text += c >= 0x1100 && c <= 0x11FF ? "y" : utf8(c);
    };
    const auto scalars = [put](char32_t first, std::size_t count) {
        return [put, first, count](std::string& text, Random& random) {
            put(text, first + static_cast<char32_t>(random.below(count)));
        };
    };
    const Piece mix[] = {
        {2,
         [put](std::string& text, Random& random) {
             put(text, one_of(random, plain_ascii));
         }},
        {3, scalars(tables::first_syllable, tables::syllable_count)},
        {1,
         [](std::string& text, Random& random) { // conjoining jamo, composed on the way
             text +=
                 utf8_of(random, tables::first_initial_jamo, std::size(tables::initial_letters));
             text += utf8_of(random, tables::first_medial_jamo, std::size(tables::medial_letters));
             const std::size_t final = random.below(std::size(tables::final_letters));
             if (final != 0)
                 text += utf8(tables::final_jamo_base + static_cast<char32_t>(final));
         }},
        {2,
         [put](std::string& text, Random& random) {
             put(text, ks_character(random).scalar);
         }},
        {2, scalars(0x80, 0xD800 - 0x80)},
        {1, scalars(0xE000, 0x10000 - 0xE000)},
        {1, scalars(0x10000, 0x100000)}};
    expect_rounds_agree(round_trip<Utf8Converter>(composed_characters),
                        round_trip_rounds(11172, 300, [&mix](Random& random, int round) {
                            return (round % 3 == 0 ? utf8(0xFEFF) : "") +
                                   text_of_pieces(random, random.below(800), mix);
                        }));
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
