// The program as a user runs it: arguments, standard streams, exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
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

INSTANTIATE_TEST_SUITE_P(
    Arguments, Command,
    ::testing::Values(CommandCase{{"-?"}, usage, 0}, CommandCase{{"-i?"}, usage, 0},
                      CommandCase{{"-?q"}, usage, 0}, CommandCase{{"-\x1f"}, usage, 0},
                      CommandCase{{"-x", "-?", "name"}, usage, 0},
                      CommandCase{{"-q?"}, "unknown option \"q\"\n", 1},
                      CommandCase{{"-Q"}, "unknown option \"Q\"\n", 1},
                      CommandCase{{"-xiz", "-y"}, "unknown option \"z\"\n", 1},
                      CommandCase{{"--"}, "unknown option \"-\"\n", 1},
                      CommandCase{{"name"}, argument_error, 1},
                      CommandCase{{""}, argument_error, 1},
                      CommandCase{{"-x", "name"}, argument_error, 1},
                      CommandCase{{"name", "-?"}, argument_error, 1},
                      CommandCase{{"name", "-q"}, argument_error, 1},
                      CommandCase{{"-q", "name"}, "unknown option \"q\"\n", 1}));

struct OptionCase {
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

INSTANTIATE_TEST_SUITE_P(Letters, Options,
                         ::testing::Values(OptionCase{{}, marked}, OptionCase{{"-"}, marked},
                                           OptionCase{{"-i"}, geta}, OptionCase{{"-I"}, geta},
                                           OptionCase{{"-ii"}, geta}, OptionCase{{"-x"}, hidden},
                                           OptionCase{{"-X"}, hidden}, OptionCase{{"-xi"}, hidden},
                                           OptionCase{{"-ix"}, hidden},
                                           OptionCase{{"-i", "-x"}, hidden},
                                           OptionCase{{"-I", "-", "-X"}, hidden}));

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

TEST(Process, WriteFailureIsReported) {
    const auto outcome = run_hanfold({}, {.input = sample, .stdout_path = "/dev/full"});
    EXPECT_EQ(outcome.err, "write error: No space left on device\n");
    EXPECT_EQ(outcome.exit_status, 1);
}

TEST(Process, ReadFailureIsReported) {
    const auto outcome = run_hanfold({}, {.stdin_path = "/"});
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "read error: Is a directory\n");
    EXPECT_EQ(outcome.exit_status, 1);
}

// A read that fails after some input: what was read is converted, the open
// Hangul group is closed, and then the error is reported.
TEST(Process, ReadFailureAfterInputKeepsWhatWasRead) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(::write(fds[1], "ab\xC7\xD1\xB1", 5), 5);
    // With the writer still open, the next read finds the pipe empty and fails.
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    const auto outcome = run_hanfold({}, {.stdin_fd = fds[0]});
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(outcome.out, "ab\\hg{han}[0xb1ff]");
    EXPECT_EQ(outcome.err, "read error: Resource temporarily unavailable\n");
    EXPECT_EQ(outcome.exit_status, 1);
}

} // namespace
} // namespace hanfold::testing
