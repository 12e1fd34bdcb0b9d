// SPDX-License-Identifier: MIT
// The three programs on many threads, as a user runs them: the output, the
// messages and the exit status of one thread, for every thread count and
// kernel, from a file and from a pipe; a slow writer's lines as soon as one
// thread shows them; the faults; HANFOLD_THREADS itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "convert_helpers.hpp"
#include "random.hpp"
#include "run_process.hpp"
#include "threads.hpp"

namespace hanfold::testing {
namespace {

// Sets or clears HANFOLD_THREADS for one scope, and puts back what was there.
class ThreadsVariable {
public:
    explicit ThreadsVariable(const char* value) {
        if (const char* old = std::getenv(threads_variable))
            saved_ = old;
        if (value != nullptr)
            setenv(threads_variable, value, 1);
        else
            unsetenv(threads_variable);
    }
    ~ThreadsVariable() {
        if (saved_)
            setenv(threads_variable, saved_->c_str(), 1);
        else
            unsetenv(threads_variable);
    }
    ThreadsVariable(const ThreadsVariable&) = delete;
    ThreadsVariable& operator=(const ThreadsVariable&) = delete;

private:
    std::optional<std::string> saved_;
};

// Larger than two of the loop's pieces, so that the file is shared out.
constexpr std::size_t text_size = std::size_t{2560} * 1024;

std::string draw(Random& random, const std::vector<std::string>& pieces, std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += pieces[random.below(pieces.size())];
    return text;
}

// Prose with safe cuts, then a stretch longer than a piece with none (the
// loop goes on one thread there), prose again, and a code cut short at the
// end.
std::string ks_text() {
    Random random(3210);
    const std::vector<std::string> prose = {"\xC7\xD1\xB1\xDB ", "\xB0\xA1 ", ". ",   ".\n",
                                            "\xCA\xA1",          "\xA4\xA1",  "abc ", "\xC7\x41"};
    const std::vector<std::string> no_cut = {"\xC7\xD1 ", "\xB1\xDB", "\xCA\xA1 ", "\xA4\xA1"};
    return draw(random, prose, text_size / 2) + draw(random, no_cut, 400 * 1024) +
           draw(random, prose, text_size / 2) + "\xC7";
}

std::string utf8_text() {
    Random random(3211);
    const std::vector<std::string> prose = {"\xED\x95\x9C\xEA\xB8\x80 ",
                                            "\xEB\x98\xA0 ",
                                            ". ",
                                            ".\n",
                                            "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB",
                                            "\xEF\xBB\xBF",
                                            "\xE4\xBC\xBD",
                                            "\x80",
                                            "ab "};
    const std::vector<std::string> no_cut = {"\xED\x95\x9C ", "\xE1\x84\x92", "\xE1\x85\xA1 "};
    return "\xEF\xBB\xBF" + draw(random, prose, text_size / 2) + draw(random, no_cut, 400 * 1024) +
           draw(random, prose, text_size / 2) + "\xE1\x84";
}

// Bad pairs and groups all through, so that the count and the first
// offset are those of the whole.
std::string tarnel_text() {
    Random random(3212);
    const std::vector<std::string> prose = {
        "\\hg{hangyr} ", "\\hg{han}.\n", ":\n",         "\n\n",     "[k]",
        "<a>",           "\\item[k]",    "\\\\\n\n[k]", "[0xcaa1]", "\\hg{ha\nn}",
        "\xA0\xA0",      "\\hg{xyz}",    "\x88\x9f",    " ",        "a<b.\n",
        "[k.\n",         "\\hg{ha.\n"};
    const std::vector<std::string> no_cut = {"\\hg{han} ", "[k]", "\n", "\\hg{gyr}"};
    return draw(random, prose, text_size / 2) + draw(random, no_cut, 400 * 1024) +
           draw(random, prose, text_size / 2) + "\x88";
}

struct Program {
    const char* name;
    const char* binary;
    std::string (*text)();
    std::vector<std::string> args;
};

const Program programs[] = {
    {"hanfold", HANFOLD_BINARY, ks_text, {}},
    {"hanfold_x", HANFOLD_BINARY, ks_text, {"-x"}},
    {"uhanfold", UHANFOLD_BINARY, utf8_text, {}},
    {"uhanfold_i", UHANFOLD_BINARY, utf8_text, {"-i"}},
    {"hanunfold", HANUNFOLD_BINARY, tarnel_text, {}},
    {"hanunfold_j", HANUNFOLD_BINARY, tarnel_text, {"-j"}},
    // Text of another program, and its hint, from the input's first bytes.
    {"uhanfold_given_ks", UHANFOLD_BINARY, ks_text, {}},
    {"hanunfold_given_utf8", HANUNFOLD_BINARY, utf8_text, {}},
};

enum class PipeSize { large, as_made };

// Runs with standard input a pipe that a thread fills as fast as it can.
// A large pipe is filled before the program starts, so that its first reads
// come back full and several pieces are in flight at once; a pipe as made
// is left for the program to widen. Its output goes to `stdout_path` if
// given.
Outcome run_from_pipe(const Program& program, const std::string& input,
                      std::optional<std::string> stdout_path = std::nullopt,
                      PipeSize size = PipeSize::large) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    const int capacity = size == PipeSize::large ? ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20) : 0;
    const std::size_t ahead =
        capacity > 0 ? std::min(input.size(), static_cast<std::size_t>(capacity)) : 0;
    if (ahead > 0 && ::write(fds[1], input.data(), ahead) != static_cast<ssize_t>(ahead))
        throw std::runtime_error("cannot fill the pipe");
    std::thread writer([fd = fds[1], &input, ahead] {
        // A program that stops reading early leaves this write EPIPE, not
        // this process a SIGPIPE.
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        std::size_t done = ahead;
        while (done < input.size()) {
            const ssize_t wrote = ::write(fd, input.data() + done, input.size() - done);
            if (wrote <= 0)
                break;
            done += static_cast<std::size_t>(wrote);
        }
        ::close(fd);
    });
    Outcome outcome = run_program(program.binary, program.args,
                                  {.stdin_fd = fds[0], .stdout_path = std::move(stdout_path)});
    ::close(fds[0]); // a writer still writing gets EPIPE
    writer.join();
    return outcome;
}

class OnThreads : public ::testing::TestWithParam<Program> {};

TEST_P(OnThreads, WritesWhatOneThreadWrites) {
    const Program& program = GetParam();
    const std::string input = program.text();
    const TempFile file(input);
    Outcome one;
    {
        const ThreadsVariable threads("1");
        one = run_program(program.binary, program.args, {.stdin_path = file.path()});
    }
    ASSERT_EQ(one.exit_status, 0) << one.err;
    if (std::string_view(program.name).find("given") != std::string_view::npos) {
        EXPECT_NE(one.err.find("hint:"), std::string::npos) << one.err;
    }
    // Every kernel, as rounds: where fewer rounds run (the sanitizers, whose
    // point here is the threads), the fastest ones, the default among them.
    const std::vector<const Kernel*> kernels = kernels_that_run_here();
    const auto tried = static_cast<std::size_t>(rounds_run_here(static_cast<int>(kernels.size())));
    for (std::size_t n = kernels.size() - tried; n < kernels.size(); ++n) {
        const Kernel* kernel = kernels[n];
        const KernelVariable chosen(std::string(kernel->name).c_str());
        for (const char* count : {"1", "2", "3", "8"}) {
            SCOPED_TRACE(std::string(kernel->name) + ", " + count + " threads");
            const ThreadsVariable threads(count);
            const Outcome from_file =
                run_program(program.binary, program.args, {.stdin_path = file.path()});
            EXPECT_EQ(from_file.exit_status, 0);
            EXPECT_EQ(from_file.err, one.err);
            EXPECT_TRUE(from_file.out == one.out) << "from a file";
        }
        // From a pipe, the loop takes the same turns at other places.
        const ThreadsVariable threads("3");
        const Outcome from_pipe = run_from_pipe(program, input);
        EXPECT_EQ(from_pipe.exit_status, 0);
        EXPECT_EQ(from_pipe.err, one.err);
        EXPECT_TRUE(from_pipe.out == one.out) << kernel->name << ", from a pipe";
    }
    // A pipe as made, which the loop widens before it reads, or else reads
    // on one thread.
    {
        const ThreadsVariable threads("8");
        const Outcome from_pipe = run_from_pipe(program, input, std::nullopt, PipeSize::as_made);
        EXPECT_EQ(from_pipe.exit_status, 0);
        EXPECT_EQ(from_pipe.err, one.err);
        EXPECT_TRUE(from_pipe.out == one.out) << "from a pipe as made";
    }
    // The most threads that may be asked for, each with its slots.
    const ThreadsVariable most(std::to_string(max_threads).c_str());
    const Outcome most_threads =
        run_program(program.binary, program.args, {.stdin_path = file.path()});
    EXPECT_EQ(most_threads.exit_status, 0);
    EXPECT_EQ(most_threads.err, one.err);
    EXPECT_TRUE(most_threads.out == one.out) << max_threads << " threads";
}

INSTANTIATE_TEST_SUITE_P(Programs, OnThreads, ::testing::ValuesIn(programs),
                         [](const auto& info) { return std::string(info.param.name); });

// A large text with safe cuts everywhere and lines ending in ASCII.
std::string ks_lines(std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += "\xC7\xD1\xB1\xDB abc. \xB0\xA1\n";
    return text;
}

// A writer that is ahead and then slow: the line it writes last comes out
// while it still holds the pipe open.
TEST(Threads, SlowWriterSeesEachLineAtOnce) {
    const std::string fast = ks_lines(std::size_t{2} << 20);
    const std::string last = "\xC7\xD1 end\n";
    std::string expected;
    {
        const ThreadsVariable threads("1");
        expected = run_hanfold({}, {.input = fast + last}).out;
    }
    const ThreadsVariable threads("4");
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the pipes");
    const int pid = spawn_hanfold(in[0], out[1], 2);
    ::close(in[0]);
    ::close(out[1]);
    std::atomic<bool> seen{false};
    const std::chrono::seconds longest_wait = patience(std::chrono::seconds(60));
    std::thread writer([fd = in[1], &fast, &last, &seen, longest_wait] {
        for (const std::string* part : {&fast, &last}) {
            std::size_t done = 0;
            while (done < part->size()) {
                const ssize_t wrote = ::write(fd, part->data() + done, part->size() - done);
                if (wrote <= 0)
                    break;
                done += static_cast<std::size_t>(wrote);
            }
        }
        // Held open until the reader has seen it all, or it gives up.
        const auto given_up = std::chrono::steady_clock::now() + longest_wait;
        while (!seen && std::chrono::steady_clock::now() < given_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::close(fd);
    });
    std::string got;
    char buffer[65536];
    const auto deadline = std::chrono::steady_clock::now() + longest_wait;
    while (got.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{out[0], POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        const ssize_t read = ::read(out[0], buffer, sizeof buffer);
        if (read <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(read));
    }
    const bool before_close = got.size() == expected.size();
    seen = true;
    writer.join();
    for (ssize_t read = 0; (read = ::read(out[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(read));
    ::close(out[0]);
    const Exit exit = wait_for(pid);
    EXPECT_TRUE(before_close) << got.size() << " of " << expected.size()
                              << " bytes before the writer closed";
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(exit.exit_status, 0);
}

// The faults of one thread, with the same messages, from a file shared out.
TEST(Threads, FullDiskIsAWriteError) {
    const TempFile file(ks_lines(text_size));
    for (const char* count : {"2", "8"}) {
        const ThreadsVariable threads(count);
        const Outcome outcome =
            run_hanfold({}, {.stdin_path = file.path(), .stdout_path = "/dev/full"});
        EXPECT_EQ(outcome.err, "write error: No space left on device\n");
        EXPECT_EQ(outcome.exit_status, 1);
    }
}

// The same from a stream.
TEST(Threads, FullDiskFromAPipeIsAWriteError) {
    const std::string input = ks_lines(text_size);
    for (const char* count : {"2", "8"}) {
        const ThreadsVariable threads(count);
        const Outcome outcome = run_from_pipe(programs[0], input, "/dev/full");
        EXPECT_EQ(outcome.err, "write error: No space left on device\n");
        EXPECT_EQ(outcome.exit_status, 1);
    }
}

TEST(Threads, ClosedOutputIsAWriteError) {
    const TempFile file(ks_lines(text_size));
    const ThreadsVariable threads("4");
    const Outcome outcome = run_hanfold({}, {.stdin_path = file.path(), .close_stdout = true});
    EXPECT_EQ(outcome.err, "write error: Bad file descriptor\n");
    EXPECT_EQ(outcome.exit_status, 1);
}

TEST(Threads, DirectoryIsAReadError) {
    const ThreadsVariable threads("4");
    const Outcome outcome = run_hanfold({}, {.stdin_path = "/"});
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "read error: Is a directory\n");
    EXPECT_EQ(outcome.exit_status, 1);
}

TEST(Threads, ReaderExitingEarlyEndsTheRunBySigpipe) {
    const ThreadsVariable threads("4");
    const EarlyReaderExit result = run_with_early_reader(ks_lines(std::size_t{8} << 20), false);
    EXPECT_EQ(result.exit.signal, SIGPIPE);
    EXPECT_EQ(result.err, "");
}

TEST(Threads, ReaderExitingEarlyWithSigpipeIgnoredIsAWriteError) {
    const ThreadsVariable threads("4");
    const EarlyReaderExit result = run_with_early_reader(ks_lines(std::size_t{8} << 20), true);
    EXPECT_EQ(result.exit.exit_status, 1);
    EXPECT_EQ(result.err, "write error: Broken pipe\n");
}

// Waits up to a minute for `pid` to end; a program that is still running
// then has a thread left behind: it is killed.
std::optional<Exit> wait_at_most_a_minute(int pid) {
    for (int waited = 0; waited < 6000; ++waited) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            Exit exit;
            if (WIFEXITED(status))
                exit.exit_status = WEXITSTATUS(status);
            if (WIFSIGNALED(status))
                exit.signal = WTERMSIG(status);
            return exit;
        }
        if (ended < 0)
            throw std::runtime_error("waitpid failed");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    (void)wait_for(pid);
    return std::nullopt;
}

struct ClosedMidStream {
    std::optional<Exit> exit; // none when it did not end
    std::string err;
    std::string out; // what the reader took before it closed
};

// hanfold reads a pipe that a thread fills as fast as hanfold reads it, with
// `text` again and again up to `size` bytes, and then holds open; the reader
// of its output takes `taken` bytes, pieces in flight by then, and closes.
ClosedMidStream close_output_mid_stream(const char* threads, bool ignore_sigpipe,
                                        const std::string& text, std::size_t size,
                                        std::size_t taken) {
    const ThreadsVariable count(threads);
    const TempFile errors;
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the pipes");
    ::fcntl(in[1], F_SETPIPE_SZ, 1 << 20);
    const int err_fd = ::open(errors.path().c_str(), O_WRONLY | O_CLOEXEC);
    if (err_fd < 0)
        throw std::runtime_error("cannot open the error file");
    const int pid = spawn_hanfold(in[0], out[1], err_fd, ignore_sigpipe);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err_fd);
    std::atomic<bool> ended{false};
    std::thread writer([fd = in[1], &text, size, &ended] {
        // EPIPE, once hanfold has gone, ends the writing, not this process.
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        bool open = true;
        for (std::size_t sent = 0; open && sent < size; sent += text.size()) {
            for (std::size_t done = 0; open && done < text.size();) {
                const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
                open = wrote > 0;
                done += open ? static_cast<std::size_t>(wrote) : 0;
            }
        }
        // A thread that waits for more input waits as long as this does.
        while (open && !ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::close(fd);
    });
    ClosedMidStream result;
    char buffer[65536];
    while (result.out.size() < taken) {
        const ssize_t read = ::read(out[0], buffer, sizeof buffer);
        if (read <= 0)
            break;
        result.out.append(buffer, static_cast<std::size_t>(read));
    }
    ::close(out[0]);
    result.exit = wait_at_most_a_minute(pid);
    ended = true;
    writer.join();
    result.err = errors.read();
    return result;
}

// Many threads widen a narrow input pipe before they read it, so that a
// writer that is ahead can stay ahead; one thread leaves the pipe as made.
TEST(Threads, ANarrowPipeIsWidenedOnlyForManyThreads) {
    const auto capacity_after = [](const char* count) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe");
        const int made = ::fcntl(fds[0], F_GETPIPE_SZ);
        const std::string line = "\xC7\xD1 ab\n";
        if (::write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            throw std::runtime_error("cannot fill the pipe");
        ::close(fds[1]);
        const ThreadsVariable threads(count);
        const Outcome outcome = run_program(HANFOLD_BINARY, {}, {.stdin_fd = fds[0]});
        EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "\\hg{han} ab\n");
        const int after = ::fcntl(fds[0], F_GETPIPE_SZ);
        ::close(fds[0]);
        return std::pair{made, after};
    };
    {
        int probe[2];
        ASSERT_EQ(::pipe2(probe, O_CLOEXEC), 0);
        const bool allowed = ::fcntl(probe[0], F_SETPIPE_SZ, 1 << 20) >= (1 << 20);
        ::close(probe[0]);
        ::close(probe[1]);
        if (!allowed)
            GTEST_SKIP() << "this system refuses pipes of 1 MiB";
    }
    const auto [made_for_one, after_one] = capacity_after("1");
    ASSERT_LT(made_for_one, 1 << 20) << "pipes are made wide here: nothing to widen";
    EXPECT_EQ(after_one, made_for_one);
    const auto [made_for_many, after_many] = capacity_after("8");
    EXPECT_EQ(made_for_many, made_for_one);
    EXPECT_GE(after_many, 1 << 20);
}

// A closed output once pieces are claimed from a stream ends the run as it
// ends one thread's: by SIGPIPE, or with SIGPIPE ignored by one message and
// status 1; what came out before is the text's own beginning, in order;
// and the program ends, no thread waiting on the input held open.
TEST(Threads, OutputClosedWhilePiecesAreClaimedFromAStream) {
    const std::string text = ks_lines(std::size_t{1} << 20);
    const std::size_t taken = std::size_t{4} << 20;
    std::string whole;
    {
        const ThreadsVariable one("1");
        std::string input;
        while (input.size() < 2 * taken)
            input += text;
        whole = run_hanfold({}, {.input = input}).out;
    }
    ASSERT_GT(whole.size(), taken);
    for (const bool ignore_sigpipe : {false, true}) {
        for (const char* threads : {"1", "2", "8"}) {
            SCOPED_TRACE(std::string(threads) + " threads, SIGPIPE " +
                         (ignore_sigpipe ? "ignored" : "by default"));
            const ClosedMidStream run =
                close_output_mid_stream(threads, ignore_sigpipe, text, 4 * taken, taken);
            ASSERT_TRUE(run.exit.has_value()) << "still running a minute after the reader closed";
            if (ignore_sigpipe) {
                EXPECT_EQ(run.exit->exit_status, 1);
                EXPECT_EQ(run.err, "write error: Broken pipe\n");
            } else {
                EXPECT_EQ(run.exit->signal, SIGPIPE);
                EXPECT_EQ(run.err, "");
            }
            EXPECT_GE(run.out.size(), taken);
            EXPECT_TRUE(whole.compare(0, run.out.size(), run.out) == 0)
                << "the output before the failure is not the text's beginning";
        }
    }
}

// A write that fails part way, at a limit on the output file's size with
// SIGXFSZ ignored, where every byte written before it stays to be read: the
// file holds exactly the output's first bytes up to the limit, however many
// threads, from a file or a stream, and the run ends as one thread's does,
// with one message and status 1. The limit falls inside a piece while
// others are in flight, and inside the last write, after which a write that
// stopped short would have nothing left to fail.
TEST(Threads, WriteFailingPartWayKeepsWhatCameBefore) {
    if (std::string_view(HANFOLD_EMULATOR) != "")
        GTEST_SKIP() << "under an emulator the shell would be emulated too";
    if (::access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/prlimit";
    const std::string input = ks_lines(std::size_t{8} << 20);
    const TempFile file(input);
    std::string whole;
    {
        const ThreadsVariable one("1");
        whole = run_hanfold({}, {.stdin_path = file.path()}).out;
    }
    ASSERT_GT(whole.size(), input.size());
    for (const std::size_t limit : {whole.size() / 2 + 12345, whole.size() - 100}) {
        const Program limited{
            "hanfold_limited",
            "/bin/sh",
            ks_text,
            {"-c",
             "trap '' XFSZ; exec /usr/bin/prlimit --fsize=" + std::to_string(limit) + R"( "$0")",
             HANFOLD_BINARY}};
        for (const char* count : {"1", "2", "8"}) {
            const ThreadsVariable threads(count);
            for (const bool from_pipe : {false, true}) {
                SCOPED_TRACE(std::string(count) + " threads, limit " + std::to_string(limit) +
                             (from_pipe ? ", from a pipe" : ", from a file"));
                const TempFile output;
                const Outcome outcome =
                    from_pipe
                        ? run_from_pipe(limited, input, output.path())
                        : run_program(limited.binary, limited.args,
                                      {.stdin_path = file.path(), .stdout_path = output.path()});
                EXPECT_EQ(outcome.err, "write error: File too large\n");
                EXPECT_EQ(outcome.exit_status, 1);
                const std::string written = output.read();
                EXPECT_EQ(written.size(), limit);
                EXPECT_TRUE(whole.compare(0, limit, written) == 0)
                    << "what was written before the failure is not the output's beginning";
            }
        }
    }
}

// Under a limit of its address space the loop takes fewer slots, or fewer
// threads, or converts alone: from the tightest limit to a loose one, the
// output is one thread's.
TEST(Threads, ShortOfMemoryWritesWhatOneThreadWrites) {
    if (sanitized)
        GTEST_SKIP() << "a sanitizer reserves more address space than any limit here";
    if (std::string_view(HANFOLD_EMULATOR) != "")
        GTEST_SKIP() << "under an emulator the address space is the emulator's";
    const TempFile input(ks_text());
    std::string one;
    {
        const ThreadsVariable threads("1");
        const Outcome outcome = run_hanfold({}, {.stdin_path = input.path()});
        ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
        one = outcome.out;
    }
    for (const char* limit_kib : {"10000", "16000", "30000", "60000", "100000"}) {
        for (const char* count : {"8", "256"}) {
            SCOPED_TRACE(std::string(limit_kib) + " KiB, " + count + " threads");
            const ThreadsVariable threads(count);
            const Outcome outcome = run_program(
                "/bin/sh",
                {"-c", std::string("ulimit -v ") + limit_kib + R"( && exec "$0")", HANFOLD_BINARY},
                {.stdin_path = input.path()});
            EXPECT_EQ(outcome.exit_status, 0);
            EXPECT_EQ(outcome.err, "");
            EXPECT_TRUE(outcome.out == one);
        }
    }
}

// The file's offset ends past what was read, as one thread leaves it, for a
// command that reads on after hanfold.
TEST(Threads, FileOffsetEndsAtTheEnd) {
    const std::string text = ks_lines(text_size);
    const TempFile input(text);
    const ThreadsVariable threads("4");
    const int in_fd = ::open(input.path().c_str(), O_RDONLY | O_CLOEXEC);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(in_fd, 0);
    ASSERT_GE(null_fd, 0);
    ASSERT_EQ(::lseek(in_fd, 100, SEEK_SET), 100);
    const Exit exit = wait_for(spawn_hanfold(in_fd, null_fd, 2));
    EXPECT_EQ(exit.exit_status, 0);
    EXPECT_EQ(::lseek(in_fd, 0, SEEK_CUR), static_cast<off_t>(text.size()));
    ::close(in_fd);
    ::close(null_fd);
}

// Memory does not grow with the input on many threads either: it stays
// within 4 MiB and 4 MiB a thread whatever the input's size (a freed slot is
// taken again before an untouched one, and a file under 16 MiB is cut into
// finer pieces, so a short input may take less; the smaller input here is
// as large as that).
// Measured by time(1): a child started by vfork would count the memory of
// this process as its own.
TEST(Threads, MemoryStaysFlatWhateverTheInputSize) {
    if (std::string_view(HANFOLD_EMULATOR) != "")
        GTEST_SKIP() << "under an emulator the peak memory is the emulator's";
    if (::access("/usr/bin/time", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/time";
    const ThreadsVariable threads("4");
    const auto peak_kib = [](std::size_t size) {
        const TempFile input;
        const std::string block = ks_lines(std::size_t{1} << 20);
        if (std::FILE* file = std::fopen(input.path().c_str(), "wb")) {
            for (std::size_t done = 0; done < size; done += block.size())
                std::fwrite(block.data(), 1, block.size(), file);
            std::fclose(file);
        }
        const Outcome outcome =
            run_program("/usr/bin/time", {"-f", "%M", HANFOLD_BINARY},
                        {.stdin_path = input.path(), .stdout_path = "/dev/null"});
        EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
        return std::atol(outcome.err.c_str());
    };
    const long small = peak_kib(std::size_t{16} << 20);
    const long large = peak_kib(std::size_t{128} << 20);
    EXPECT_GT(small, 0);
    const std::string sizes =
        "16 MiB: " + std::to_string(small) + " KiB, 128 MiB: " + std::to_string(large) + " KiB";
    if (sanitized) {
        // A sanitizer's shadow and quarantine add to every figure: here the
        // eight times longer input may add no more than the slots can hold,
        // far less than a share of the input kept for every piece would.
        EXPECT_LE(large, small + 16 * 1024) << sizes;
    } else {
        EXPECT_LE(small, (4 + 4 * 4) * 1024) << sizes;
        EXPECT_LE(large, (4 + 4 * 4) * 1024) << sizes;
    }
}

// A bad value stops each program before it reads, in one line.
struct ValueCase {
    const char* value;
    bool good;
};

class ThreadsValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ThreadsValue, IsTakenOrRefused) {
    const ThreadsVariable threads(GetParam().value);
    for (const char* binary : {HANFOLD_BINARY, UHANFOLD_BINARY, HANUNFOLD_BINARY}) {
        const Outcome outcome = run_program(binary, {}, {.input = "ab\n"});
        if (GetParam().good) {
            EXPECT_EQ(outcome.exit_status, 0) << binary;
            EXPECT_EQ(outcome.out, "ab\n") << binary;
            EXPECT_EQ(outcome.err, "") << binary;
        } else {
            EXPECT_EQ(outcome.exit_status, 1) << binary;
            EXPECT_EQ(outcome.out, "") << binary;
            EXPECT_EQ(outcome.err, "HANFOLD_THREADS names no number of threads from 1 to 256\n")
                << binary;
        }
    }
}

const ValueCase value_cases[] = {
    {"", true},
    {"1", true},
    {"256", true},
    {"007", true},
    {"0", false},
    {"257", false},
    {"-1", false},
    {"+2", false},
    {" 2", false},
    {"2 ", false},
    {"x", false},
    {"1.5", false},
    {"99999999999999999999", false},
};

INSTANTIATE_TEST_SUITE_P(Values, ThreadsValue, ::testing::ValuesIn(value_cases));

TEST(Threads, NamedByWholeNumbers) {
    EXPECT_EQ(threads_named("12"), 12U);
    EXPECT_EQ(threads_named("256"), max_threads);
    EXPECT_EQ(threads_named("0"), 0U);
    EXPECT_EQ(threads_named("4294967297"), 0U); // no wrap past 2^32
}

} // namespace
} // namespace hanfold::testing
