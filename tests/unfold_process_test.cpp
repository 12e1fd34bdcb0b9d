// SPDX-License-Identifier: MIT
// hanunfold as a user runs it: arguments, standard streams, exit status, the
// one line about bad input, and a pipe from hanfold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert_helpers.hpp"
#include "group_runs.hpp"
#include "random.hpp"
#include "reference_unfold.hpp"
#include "run_process.hpp"

namespace hanfold::testing {
namespace {

Outcome run_hanunfold(const std::vector<std::string>& args, const Streams& streams = {}) {
    return run_program(HANUNFOLD_BINARY, args, streams);
}

const std::string usage = "syntax:    hanunfold [opt]\n"
                          "function:  translate Tarnel from stdin, to UTF-8 stdout\n"
                          "options:   j,m\n";

struct UnfoldCommandCase {
    const char* name;
    std::vector<std::string> args;
    std::string expected_err;
    int expected_status;
};

class UnfoldCommand : public ::testing::TestWithParam<UnfoldCommandCase> {};

// Each ends before any input is read.
TEST_P(UnfoldCommand, EndsBeforeReading) {
    const auto outcome = run_hanunfold(GetParam().args, {.input = "\\hg{han}"});
    EXPECT_EQ(outcome.err, GetParam().expected_err);
    EXPECT_EQ(outcome.exit_status, GetParam().expected_status);
    EXPECT_EQ(outcome.out, "");
}

const UnfoldCommandCase unfold_command_cases[] = {
    {"Usage", {"-?"}, usage, 0},
    {"UsageAfterLetters", {"-jm?"}, usage, 0},
    {"Control1FFoldsToQuestionMark", {"-\x1f"}, usage, 0},
    {"SiblingsLettersAreUnknown", {"-x"}, "unknown option \"x\"\n", 1},
    {"UnknownLetterKeepsItsCase", {"-jQ"}, "unknown option \"Q\"\n", 1},
    {"FileName", {"in.tex"}, "no arg allowed\n", 1},
    {"EmptyArgument", {""}, "no arg allowed\n", 1},
};

INSTANTIATE_TEST_SUITE_P(Arguments, UnfoldCommand, ::testing::ValuesIn(unfold_command_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnfoldOptionCase {
    const char* name;
    std::vector<std::string> args;
    std::string expected_out;
};

class UnfoldLetters : public ::testing::TestWithParam<UnfoldOptionCase> {};

const std::string tarnel_sample = "\\hg{han}[k][0xcaa1]<a>\n";

TEST_P(UnfoldLetters, KeepWhatTheyName) {
    const auto outcome = run_hanunfold(GetParam().args, {.input = tarnel_sample});
    EXPECT_EQ(outcome.out, GetParam().expected_out);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_status, 0);
}

const UnfoldOptionCase unfold_option_cases[] = {
    {"NoOptions", {}, "\xED\x95\x9C\xE3\x84\xB1\xE4\xBC\xBD\xE3\x85\x8F\n"},
    {"BareDash", {"-"}, "\xED\x95\x9C\xE3\x84\xB1\xE4\xBC\xBD\xE3\x85\x8F\n"},
    {"Jamo", {"-j"}, "\xED\x95\x9C[k]\xE4\xBC\xBD<a>\n"},
    {"JamoUppercase", {"-J"}, "\xED\x95\x9C[k]\xE4\xBC\xBD<a>\n"},
    {"Markers", {"-m"}, "\xED\x95\x9C\xE3\x84\xB1[0xcaa1]\xE3\x85\x8F\n"},
    {"BothApart", {"-M", "-j"}, "\xED\x95\x9C[k][0xcaa1]<a>\n"},
};

INSTANTIATE_TEST_SUITE_P(Letters, UnfoldLetters, ::testing::ValuesIn(unfold_option_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bad input is written as U+FFFD or as typed, one line says how much and
// where it began, and the run still succeeds.
TEST(UnfoldProcess, BadInputIsCountedInOneLine) {
    const auto outcome = run_hanunfold({}, {.input = "ab\x85\x40 \\hg{xyz} \x88"});
    EXPECT_EQ(outcome.out, "ab\xEF\xBF\xBD@ \\hg{xyz} \xEF\xBF\xBD");
    EXPECT_EQ(outcome.err, "bad pairs or groups: 3, the first at offset 2\n");
    EXPECT_EQ(outcome.exit_status, 0);
}

// An unclosed group past the limit on a line of a megabyte, read in the
// loop's blocks: written as typed, and what follows converts.
TEST(UnfoldProcess, LongLinesAndAnUnclosedGroup) {
    std::string input = "\\hg{" + std::string(3 << 20, 'a') + " [k]\\hg{han}\n";
    const auto outcome = run_hanunfold({}, {.input = input});
    EXPECT_EQ(outcome.out, input.substr(0, input.size() - 13) + " \xE3\x84\xB1\xED\x95\x9C\n");
    EXPECT_EQ(outcome.err, "bad pairs or groups: 1, the first at offset 0\n");
    EXPECT_EQ(outcome.exit_status, 0);
}

TEST(UnfoldProcess, LargeInputMatchesTheConverter) {
    std::string input;
    for (int i = 0; i < 30000; ++i)
        input += "\\hg{hangyr} \x83\x5C[k]\\item[k] [0xcaa1]\n";
    const auto outcome = run_hanunfold({}, {.input = input});
    EXPECT_EQ(outcome.out, unfold_whole(input).text);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_status, 0);
}

// hanfold's output piped into hanunfold is the KS text in UTF-8.
TEST(UnfoldProcess, PipeFromHanfold) {
    const auto tarnel =
        run_program(HANFOLD_BINARY, {}, {.input = "\xC7\xD1\xB1\xDB \xA4\xA1\xCA\xA1 ab\n"});
    ASSERT_EQ(tarnel.exit_status, 0);
    const auto outcome = run_hanunfold({}, {.input = tarnel.out});
    EXPECT_EQ(outcome.out, "\xED\x95\x9C\xEA\xB8\x80 \xE3\x84\xB1\xE4\xBC\xBD ab\n");
    EXPECT_EQ(outcome.exit_status, 0);
}

// HANFOLD_KERNEL picks the paths as it picks hanfold's kernel: each kernel
// that runs here writes the reference's text, and one that does not run
// stops the program before it reads.
TEST(UnfoldProcess, TheVariableNamesTheKernel) {
    Random random(21);
    std::string input;
    for (int round = 0; round < 40; ++round)
        input += group_runs_text(random, 60) + marker_runs_text(random, 50);
    const Unfolded expected = reference_unfold(input, {});
    for (const Kernel* kernel : kernels_that_run_here()) {
        const std::string name(kernel->name);
        const KernelVariable named(name.c_str());
        const auto outcome = run_hanunfold({}, {.input = input});
        EXPECT_EQ(outcome.exit_status, 0) << name;
        EXPECT_TRUE(outcome.out == expected.text) << name;
    }
    const KernelVariable unknown("avx9000");
    const auto outcome = run_hanunfold({}, {.input = "\\hg{han}"});
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(
        outcome.err.rfind("HANFOLD_KERNEL names no kernel that runs here; these do: portable", 0),
        0U)
        << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
}

} // namespace
} // namespace hanfold::testing
