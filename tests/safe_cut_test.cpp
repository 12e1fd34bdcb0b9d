// SPDX-License-Identifier: MIT
// The safe cuts of each reader: a text cut at any of them, each part
// converted by a fresh converter to its own end, gives exactly the output of
// the whole, under every option set and kernel; the counts of hanunfold's
// problems add up, the first at its offset in the whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "every_kernel.hpp"
#include "random.hpp"
#include "safe_cuts.hpp"
#include "tarnel_reader.hpp"

namespace hanfold::testing {
namespace {

struct Converted {
    std::string out;
    std::uint64_t problems = 0;
    std::uint64_t first_problem = 0;
};

// One fresh converter over all of `text`, in one block, and its end.
template <typename Converter>
Converted convert_whole(Converter converter, std::string_view text,
                        std::size_t (*room)(std::size_t)) {
    std::string out(room(text.size()), '\0');
    char* end = converter.convert(text.data(), text.size(), out.data());
    end = converter.finish(end);
    Converted result;
    result.out.assign(out.data(), end);
    if constexpr (requires { converter.problems(); }) {
        result.problems = converter.problems();
        result.first_problem = converter.first_problem_offset();
    }
    return result;
}

std::size_t converter_room(std::size_t size) {
    return max_output(size) + max_finish_output;
}
std::size_t tarnel_room(std::size_t size) {
    return TarnelReader::max_output(size) + TarnelReader::max_finish_output;
}

std::vector<std::size_t> every_safe_cut(const CutRule& rule, std::string_view text) {
    std::vector<std::size_t> cuts;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = first_safe_cut(rule, bytes, text.size(), 0); at != no_cut;
         at = first_safe_cut(rule, bytes, text.size(), at + 1))
        cuts.push_back(at);
    return cuts;
}

// Each cut alone, and all of them at once, against the whole.
template <typename Convert>
void expect_cuts_keep_the_output(const CutRule& rule, std::string_view text, Convert convert) {
    const Converted whole = convert(text);
    const std::vector<std::size_t> cuts = every_safe_cut(rule, text);
    std::vector<std::size_t> all_pieces = cuts;
    all_pieces.push_back(text.size());
    Converted joined;
    std::size_t from = 0;
    for (const std::size_t to : all_pieces) {
        const Converted piece = convert(text.substr(from, to - from));
        joined.out += piece.out;
        if (piece.problems != 0 && joined.problems == 0)
            joined.first_problem = from + piece.first_problem;
        joined.problems += piece.problems;
        from = to;
    }
    ASSERT_EQ(joined.out, whole.out) << "cut at all " << cuts.size() << " safe places";
    EXPECT_EQ(joined.problems, whole.problems);
    if (whole.problems != 0) {
        EXPECT_EQ(joined.first_problem, whole.first_problem);
    }
    for (const std::size_t cut : cuts) {
        const Converted before = convert(text.substr(0, cut));
        const Converted after = convert(text.substr(cut));
        ASSERT_EQ(before.out + after.out, whole.out) << "cut at " << cut;
    }
}

// Texts of pieces drawn from a list, with the edges each reader cares for.
std::string draw_text(Random& random, const std::vector<std::string_view>& pieces,
                      std::size_t count) {
    std::string text;
    for (std::size_t n = 0; n < count; ++n)
        text += pieces[random.below(pieces.size())];
    return text;
}

const std::vector<std::string_view> ks_pieces = {
    " ",        " ",        ".",        "\n",       "a",
    "\\",       "\xC7\xD1", "\xB1\xDB", "\xB0\xA1", // syllables
    "\xA4\xA1", "\xA4\xBF",                         // jamo
    "\xCA\xA1", "\xA1\xA1", "\xA3\xC1",             // Hanja, symbols, full-width letters
    "\xC7",     "\xC7\x41", "\x80",     "\xFF\x20", // a lone lead, a lead before ASCII
};

const std::vector<std::string_view> utf8_pieces = {
    " ",
    " ",
    ".",
    "\n",
    "a",
    "\xED\x95\x9C",
    "\xEA\xB8\x80", // syllables
    "\xE1\x84\x92",
    "\xE1\x85\xA1",
    "\xE1\x86\xAB", // initial, medial, final jamo
    "\xEF\xBB\xBF", // a byte order mark
    "\xE4\xBC\xBD",
    "\xC3\xA9",
    "\xF0\x9F\x98\x80", // Hanja, Latin, four bytes
    "\xED",
    "\xE1\x84",
    "\x80",
    "\xC0\xAF", // cut short, stray, overlong
};

const std::vector<std::string_view> tarnel_pieces = {
    " ",      "\n",  "\n",       "\n\n",      ".",         ".\n",      ":\n",  "\\",       "\\\\",
    "\\item", "\\.", "\\hg{",    "\\hg{han}", "\\hg{gyr}", "han",      "}",    "]",        "[",
    "[k]",    "<a>", "[0xcaa1]", "[U+AC00]",  "[0xc7",     "\x88\x9f", "\x88", "\x81\xAC", "\xC7",
    "{",      "\t",  "\r",       "<",         "<b",        "[k",
};

class SafeCuts : public KernelSuite {};

TEST_P(SafeCuts, KsTextCutAtEverySafePlace) {
    Random random(3201);
    for (int round = 0; round < rounds_run_here(40); ++round) {
        const std::string text = draw_text(random, ks_pieces, 300);
        for (const Unmapped policy : all_policies) {
            SCOPED_TRACE("round " + std::to_string(round) + ", policy " + policy_name(policy));
            expect_cuts_keep_the_output(ks_cuts, text, [&](std::string_view part) {
                return convert_whole(KsConverter(policy, kernel()), part, converter_room);
            });
        }
    }
}

TEST_P(SafeCuts, Utf8TextCutAtEverySafePlace) {
    Random random(3202);
    for (int round = 0; round < rounds_run_here(40); ++round) {
        // A byte order mark first now and then.
        const std::string text =
            (round % 4 == 0 ? "\xEF\xBB\xBF" : "") + draw_text(random, utf8_pieces, 300);
        for (const Unmapped policy : all_policies) {
            SCOPED_TRACE("round " + std::to_string(round) + ", policy " + policy_name(policy));
            expect_cuts_keep_the_output(utf8_cuts, text, [&](std::string_view part) {
                return convert_whole(Utf8Converter(policy, kernel()), part, converter_room);
            });
        }
    }
}

TEST_P(SafeCuts, TarnelTextCutAtEverySafePlace) {
    Random random(3203);
    const UnfoldOptions option_sets[] = {{}, {.keep_jamo = true}, {.keep_markers = true}};
    for (int round = 0; round < rounds_run_here(40); ++round) {
        const std::string text = draw_text(random, tarnel_pieces, 300);
        for (const UnfoldOptions& options : option_sets) {
            SCOPED_TRACE("round " + std::to_string(round));
            expect_cuts_keep_the_output(tarnel_cuts, text, [&](std::string_view part) {
                // Static: the reader is too large for the stack to take lightly.
                static std::optional<TarnelReader> reader;
                reader.emplace(options, kernel());
                std::string out(tarnel_room(part.size()), '\0');
                char* end = reader->convert(part.data(), part.size(), out.data());
                end = reader->finish(end);
                return Converted{std::string(out.data(), end), reader->problems(),
                                 reader->first_problem_offset()};
            });
        }
    }
}

HANFOLD_ON_EVERY_KERNEL(SafeCuts);

// The rules themselves, at the edges that make a cut unsafe.
struct CutCase {
    const char* name;
    const CutRule* rule;
    std::string_view before; // the text before the cut
    char after;              // the byte after it
    bool safe;
};

const CutCase cut_cases[] = {
    {"KsBetweenTwoAscii", &ks_cuts, "a", 'b', true},
    {"KsAfterAPairEndingInAscii", &ks_cuts,
     "\xC7"
     "a",
     'b', true},
    {"KsAfterALead", &ks_cuts, "a\xC7", 'a', false},
    {"KsBeforeALead", &ks_cuts, "a", '\xC7', false},
    {"Utf8BetweenTwoAscii", &utf8_cuts, "a", '.', true},
    {"Utf8BeforeAByteOrderMark", &utf8_cuts, "a", '\xEF', false},
    {"Utf8AfterACutSequence", &utf8_cuts, "\xE1\x84", 'a', false},
    {"TarnelAfterAnEmptyLine", &tarnel_cuts, "}\n\n", '[', true},
    {"TarnelAfterALoneLeadAndAnEmptyLine", &tarnel_cuts, "\x88\n\n", '[', true},
    {"TarnelAfterAFullStop", &tarnel_cuts, "}.\n", '[', true},
    {"TarnelAfterAColon", &tarnel_cuts, "a:\n", '[', true},
    {"TarnelBackslashTakesTheLineFeed", &tarnel_cuts, "\\\n\n", '[', false},
    {"TarnelAfterAControlSymbol", &tarnel_cuts, "\\.\n", '[', false},
    {"TarnelAfterOneLineFeed", &tarnel_cuts, "ab\n", '[', false},
    {"TarnelAfterABracket", &tarnel_cuts, "a]\n", '[', false},
    {"TarnelBeforeTheSecondLineFeed", &tarnel_cuts, "a.\n", '\n', true},
};

class CutRules : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutRules, SayWhetherACutIsSafe) {
    const CutCase& c = GetParam();
    const std::string text = std::string(c.before) + c.after;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data()) + c.before.size();
    EXPECT_EQ(c.rule->safe_before(at), c.safe);
}

INSTANTIATE_TEST_SUITE_P(Edges, CutRules, ::testing::ValuesIn(cut_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace hanfold::testing
