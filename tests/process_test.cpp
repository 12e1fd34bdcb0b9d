// SPDX-License-Identifier: MIT
// The programs as a user runs them: arguments, standard streams, exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <termios.h>
#include <vector>

#include "run_process.hpp"

namespace hanfold::testing {
namespace {

const std::string usage = "syntax:    hanfold [opt]\n"
                          "function:  translate KS from stdin, to Tarnel stdout\n"
                          "options:   x,i\n";
const std::string argument_error = "no arg allowed\n";

// Hangul, an unmapped Hanja between syllables, and a line feed.
const std::string sample = "\xC7\xD1\xCA\xA1\xB1\xDB\n";

struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    std::string expected_err;
    int expected_status;
};

class Command : public ::testing::TestWithParam<CommandCase> {};

// Each of these ends before any input is read: standard output stays empty,
// standard error holds exactly one message or the usage text.
TEST_P(Command, EndsBeforeReading) {
    const auto outcome = run_hanfold(GetParam().args, {.input = sample});
    EXPECT_EQ(outcome.err, GetParam().expected_err);
    EXPECT_EQ(outcome.exit_status, GetParam().expected_status);
    EXPECT_EQ(outcome.out, "");
}

const CommandCase command_cases[] = {
    {"Usage", {"-?"}, usage, 0},
    {"UsageAfterALetter", {"-i?"}, usage, 0},
    {"UsageBeforeAnUnknownLetter", {"-?q"}, usage, 0},
    {"Control1FFoldsToQuestionMark", {"-\x1f"}, usage, 0},
    {"UsageBeforeAName", {"-x", "-?", "name"}, usage, 0},
    {"UnknownLetterBeforeUsage", {"-q?"}, "unknown option \"q\"\n", 1},
    {"UnknownLetterKeepsItsCase", {"-Q"}, "unknown option \"Q\"\n", 1},
    {"OnlyTheFirstUnknownLetter", {"-xiz", "-y"}, "unknown option \"z\"\n", 1},
    {"DoubleDash", {"--"}, "unknown option \"-\"\n", 1},
    {"FileName", {"name"}, argument_error, 1},
    {"EmptyArgument", {""}, argument_error, 1},
    {"NameAfterAnOption", {"-x", "name"}, argument_error, 1},
    {"NameBeforeUsage", {"name", "-?"}, argument_error, 1},
    {"NameBeforeAnUnknownLetter", {"name", "-q"}, argument_error, 1},
    {"UnknownLetterBeforeAName", {"-q", "name"}, "unknown option \"q\"\n", 1},
};

INSTANTIATE_TEST_SUITE_P(Arguments, Command, ::testing::ValuesIn(command_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    std::string expected_out;
};

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, SetTheUnmappedPolicy) {
    const auto outcome = run_hanfold(GetParam().args, {.input = sample});
    EXPECT_EQ(outcome.out, GetParam().expected_out);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_status, 0);
}

const std::string marked = "\\hg{han}[0xcaa1]\\hg{gyr}\n";
const std::string geta = "\\hg{han}\x81\xAC\\hg{gyr}\n";
const std::string hidden = "\\hg{han}\\hg{gyr}\n";

const OptionCase option_cases[] = {
    {"NoOptions", {}, marked},
    {"BareDash", {"-"}, marked},
    {"Geta", {"-i"}, geta},
    {"GetaUppercase", {"-I"}, geta},
    {"GetaTwice", {"-ii"}, geta},
    {"Hidden", {"-x"}, hidden},
    {"HiddenUppercase", {"-X"}, hidden},
    {"HiddenWinsTogether", {"-xi"}, hidden},
    {"HiddenWinsInEitherOrder", {"-ix"}, hidden},
    {"HiddenWinsApart", {"-i", "-x"}, hidden},
    {"HiddenWinsAcrossABareDash", {"-I", "-", "-X"}, hidden},
};

INSTANTIATE_TEST_SUITE_P(Letters, Options, ::testing::ValuesIn(option_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Process, EmptyInputWritesNothing) {
    const auto outcome = run_hanfold({});
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_status, 0);
}

// Bytes that TeX would read as commands are written as they are: the ASCII
// input, and the second bytes of ソ, ボ and マ (backslash and braces).
TEST(Process, WritesTexSpecialsUnescaped) {
    const auto outcome = run_hanfold({}, {.input = "a[b]\\c{%}\n\xAB\xBD\xAB\xDC\xAB\xDE"});
    EXPECT_EQ(outcome.out, "a[b]\\c{%}\n\x83\\\x83{\x83}");
    EXPECT_EQ(outcome.exit_status, 0);
}

TEST(Process, LargeInputStreamsThroughUnchanged) {
    std::string input;
    for (int i = 0; i < 40000; ++i)
        input += "\xC7\xD1\xB1\xDB abc\n";
    std::string expected;
    for (int i = 0; i < 40000; ++i)
        expected += "\\hg{hangyr} abc\n";
    const auto outcome = run_hanfold({}, {.input = input});
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.exit_status, 0);
}

// A read that fails after some input: what was read is converted, the open
// Hangul group is closed, and then the error is reported. A terminal whose
// other side has gone gives its buffered bytes and then an input error.
TEST(Process, ReadFailureAfterInputKeepsWhatWasRead) {
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
        GTEST_SKIP() << "this system offers no pseudo-terminal";
    const int other_side = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other_side, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(other_side, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(other_side, TCSANOW, &raw), 0);
    ASSERT_EQ(::write(other_side, "ab\xC7\xD1\xB1", 5), 5);
    ::close(other_side);
    const auto outcome = run_hanfold({}, {.stdin_fd = terminal});
    ::close(terminal);
    EXPECT_EQ(outcome.out, "ab\\hg{han}[0xb1ff]");
    EXPECT_EQ(outcome.err, "read error: Input/output error\n");
    EXPECT_EQ(outcome.exit_status, 1);
}

// ---- uhanfold: the same command line over UTF-8 ------------------------------------

const std::string uhanfold_usage = "syntax:    uhanfold [opt]\n"
                                   "function:  translate UTF-8 from stdin, to Tarnel stdout\n"
                                   "options:   x,i\n";

// A byte order mark, 한, a Hanja, 똠 (outside KS), é, a stray byte and 글.
const std::string utf8_sample = "\xEF\xBB\xBF\xED\x95\x9C\xE4\xBC\xBD\xEB\x98\xA0\xC3\xA9\x80"
                                "\xEA\xB8\x80\n";

struct UhanfoldCase {
    const char* name;
    std::vector<std::string> args;
    std::string expected_out;
    std::string expected_err;
    int expected_status;
};

class Uhanfold : public ::testing::TestWithParam<UhanfoldCase> {};

TEST_P(Uhanfold, RunsLikeHanfold) {
    const auto outcome = run_uhanfold(GetParam().args, {.input = utf8_sample});
    EXPECT_EQ(outcome.out, GetParam().expected_out);
    EXPECT_EQ(outcome.err, GetParam().expected_err);
    EXPECT_EQ(outcome.exit_status, GetParam().expected_status);
}

const UhanfoldCase uhanfold_cases[] = {
    {"Markers", {}, "\\hg{han}[0xcaa1]\\hg{Dom}[U+00E9][0x80]\\hg{gyr}\n", "", 0},
    {"Geta", {"-I"}, "\\hg{han}\x81\xAC\\hg{Dom}\x81\xAC\x81\xAC\\hg{gyr}\n", "", 0},
    {"Hidden", {"-i", "-x"}, "\\hg{han}\\hg{Dom}\\hg{gyr}\n", "", 0},
    {"Usage", {"-x?"}, "", uhanfold_usage, 0},
    {"UnknownLetter", {"-q"}, "", "unknown option \"q\"\n", 1},
    {"FileName", {"in.txt"}, "", argument_error, 1},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, Uhanfold, ::testing::ValuesIn(uhanfold_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sequence cut short at the end of the input is written byte by byte.
TEST(UhanfoldProcess, CutShortAtTheEndOfInput) {
    const auto outcome = run_uhanfold({}, {.input = "a\xED\x95"});
    EXPECT_EQ(outcome.out, "a[0xed][0x95]");
    EXPECT_EQ(outcome.exit_status, 0);
}

// ---- Failures of a stream, alike in the three programs ------------------------------

struct Program {
    const char* name;
    const char* binary;
    std::string input; // some text that makes output
};

const Program programs[] = {
    {"hanfold", HANFOLD_BINARY, sample},
    {"uhanfold", UHANFOLD_BINARY, utf8_sample},
    {"hanunfold", HANUNFOLD_BINARY, "\\hg{hangyr} [0xcaa1]\n"},
};

class StreamFailure : public ::testing::TestWithParam<Program> {};

TEST_P(StreamFailure, WriteFailureIsReported) {
    const auto outcome =
        run_program(GetParam().binary, {}, {.input = GetParam().input, .stdout_path = "/dev/full"});
    EXPECT_EQ(outcome.err, "write error: No space left on device\n");
    EXPECT_EQ(outcome.exit_status, 1);
}

TEST_P(StreamFailure, ReadFailureIsReported) {
    const auto outcome = run_program(GetParam().binary, {}, {.stdin_path = "/"});
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "read error: Is a directory\n");
    EXPECT_EQ(outcome.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, StreamFailure, ::testing::ValuesIn(programs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace hanfold::testing
