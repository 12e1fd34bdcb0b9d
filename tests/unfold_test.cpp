// SPDX-License-Identifier: MIT
// hanunfold's converter in process: cases by hand, every cut of a block,
// the byte-at-a-time reference, and the round trips through hanfold and
// uhanfold.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "convert_helpers.hpp"
#include "differential.hpp"
#include "every_kernel.hpp"
#include "group_runs.hpp"
#include "iconv_text.hpp"
#include "ks_unicode.hpp"
#include "letters.hpp"
#include "random.hpp"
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
            text += kinds[random.below(kinds.size())];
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
                 return std::vector<std::size_t>{1 + random.below(7), 1 + random.below(40),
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

std::string ks_code_text(unsigned code) {
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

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

// Random KS text of every kind of code, with ASCII that looks like none of
// the things read back and holds no markup.
TEST(UnfoldRoundTrip, RandomKsTexts) {
    if (!iconv_text("a", "EUC-KR", "UTF-8"))
        GTEST_SKIP() << "iconv has no EUC-KR";
    static constexpr std::string_view ascii =
        "etaoinshrdlu ETAOIN0123456789 .,:;=-_()\"/#*'!?@$%^&|~`{>\n\t";
    Random random(8227);
    for (int round = 0; round < rounds_run_here(200); ++round) {
        std::string ks;
        std::string expected;
        char32_t before = 0;
        for (std::size_t n = random.below(400); n > 0; --n) {
            const std::size_t pick = random.below(10);
            if (pick < 3) {
                before = static_cast<unsigned char>(ascii[random.below(ascii.size())]);
                ks += static_cast<char>(before);
                expected += static_cast<char>(before);
            } else {
                const auto& pair = tables::ks_unicode_pairs[random.below(8227)];
                ks += ks_code_text(pair.ks);
                expected += read_back(before, pair.scalar);
                before = pair.scalar;
            }
        }
        expect_ks_round_trip(ks, Unmapped::marker, expected);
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
    for (int round = 0; round < rounds_run_here(300); ++round) {
        std::string input;
        std::string expected;
        if (round % 3 == 0)
            input += utf8(0xFEFF); // dropped at the very start
        char32_t before = 0;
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
                before = 0xAC00 + static_cast<char32_t>(tables::syllable_of(l, v, t));
                expected += utf8(before);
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
            expected += read_back(before, c);
            before = c;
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
