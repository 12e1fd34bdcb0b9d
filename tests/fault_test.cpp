// SPDX-License-Identifier: MIT
// Faults of the standard streams: closed descriptors, a reader that goes
// away, and a long input through a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <string_view>
#include <thread>

#include "run_process.hpp"

namespace hanfold::testing {
namespace {

const std::string sample = "\xC7\xD1\xB1\xDB abc\n";

TEST(Faults, ClosedStandardOutputIsAWriteError) {
    const auto outcome = run_hanfold({}, {.input = sample, .close_stdout = true});
    EXPECT_EQ(outcome.err, "write error: Bad file descriptor\n");
    EXPECT_EQ(outcome.exit_status, 1);
}

TEST(Faults, ClosedStandardInputIsAReadError) {
    const auto outcome = run_hanfold({}, {.close_stdin = true});
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "read error: Bad file descriptor\n");
    EXPECT_EQ(outcome.exit_status, 1);
}

std::string many_lines(std::size_t count) {
    std::string text;
    for (std::size_t n = 0; n < count; ++n)
        text += sample;
    return text;
}

TEST(Faults, ReaderExitingEarlyEndsTheRunBySigpipe) {
    const auto result = run_with_early_reader(many_lines(1 << 20), false);
    EXPECT_EQ(result.exit.signal, SIGPIPE);
    EXPECT_EQ(result.err, "");
}

TEST(Faults, ReaderExitingEarlyWithSigpipeIgnoredIsAWriteError) {
    const auto result = run_with_early_reader(many_lines(1 << 20), true);
    EXPECT_EQ(result.exit.exit_status, 1);
    EXPECT_EQ(result.err, "write error: Broken pipe\n");
}

// Streams `size` bytes of text through a pipe into hanfold, output to
// /dev/null, and returns its peak memory in KiB, or 0 when it failed. The
// peak is time(1)'s report on its own child: the rusage of a child that this
// process starts by vfork, as posix_spawn does, holds this process's memory.
long peak_memory_streaming(std::size_t size, const char* threads) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot set up the streams");
    std::thread writer([fd = pipe_fds[1], size] {
        const std::string block = many_lines(4096);
        for (std::size_t done = 0; done < size; done += block.size())
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                break;
        ::close(fd);
    });
    const Outcome outcome =
        run_program("/usr/bin/time",
                    {"-f", "%M", "env", std::string("HANFOLD_THREADS=") + threads, HANFOLD_BINARY},
                    {.stdin_fd = pipe_fds[0], .stdout_path = "/dev/null"});
    ::close(pipe_fds[0]); // a writer still writing gets EPIPE
    writer.join();
    EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
    return outcome.exit_status == 0 ? std::atol(outcome.err.c_str()) : 0;
}

std::string expected_lines(std::size_t count) {
    std::string text;
    for (std::size_t n = 0; n < count; ++n)
        text += "\\hg{hangyr} abc\n";
    return text;
}

// A caller may leave a descriptor non-blocking (an inherited O_NONBLOCK): the
// filter waits for input that has not come yet and for room in a full pipe,
// and loses nothing.
TEST(Faults, NonBlockingInputIsWaitedFor) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK), 0);
    const TempFile output;
    const TempFile errors;
    const int out_fd = ::open(output.path().c_str(), O_WRONLY | O_CLOEXEC);
    const int err_fd = ::open(errors.path().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(out_fd, 0);
    ASSERT_GE(err_fd, 0);
    const int pid = spawn_hanfold(pipe_fds[0], out_fd, err_fd);
    ::close(pipe_fds[0]);
    ::close(out_fd);
    ::close(err_fd);
    // Pieces apart in time, so that reads find the pipe empty; the second
    // piece ends inside a syllable, which the third completes.
    const std::string pieces[] = {many_lines(10), many_lines(5) + "\xC7", "\xD1"};
    for (const auto& piece : pieces) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(::write(pipe_fds[1], piece.data(), piece.size()),
                  static_cast<ssize_t>(piece.size()));
    }
    ::close(pipe_fds[1]);
    const Exit exit = wait_for(pid);
    EXPECT_EQ(exit.exit_status, 0);
    EXPECT_EQ(errors.read(), "");
    EXPECT_EQ(output.read(), expected_lines(15) + "\\hg{han}");
}

// Input that stays open: what has come is converted and written while the
// writer still holds the pipe, not only once it closes.
TEST(Faults, NonBlockingInputIsConvertedAsItComes) {
    int in_pipe[2];
    int out_pipe[2];
    ASSERT_EQ(::pipe2(in_pipe, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out_pipe, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(in_pipe[0], F_SETFL, O_NONBLOCK), 0);
    const int pid = spawn_hanfold(in_pipe[0], out_pipe[1], 2);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    // After a pause, so that the first read finds the pipe empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::write(in_pipe[1], sample.data(), sample.size()),
              static_cast<ssize_t>(sample.size()));
    const std::string first_line = expected_lines(1);
    std::string output;
    // A deadline far past any run's time: a filter that waits for the
    // writer to close would wait for ever.
    const auto deadline = std::chrono::steady_clock::now() + patience(std::chrono::seconds(30));
    while (output.size() < first_line.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{out_pipe[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            break;
        char block[256];
        const ssize_t got = ::read(out_pipe[0], block, sizeof block);
        if (got <= 0)
            break;
        output.append(block, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(output, first_line) << "while the input stays open";
    ASSERT_EQ(::write(in_pipe[1], sample.data(), sample.size()),
              static_cast<ssize_t>(sample.size()));
    ::close(in_pipe[1]);
    char block[256];
    for (ssize_t got; (got = ::read(out_pipe[0], block, sizeof block)) > 0;)
        output.append(block, static_cast<std::size_t>(got));
    ::close(out_pipe[0]);
    EXPECT_EQ(wait_for(pid).exit_status, 0);
    EXPECT_EQ(output, expected_lines(2));
}

// Numbered lines, so that no stretch of the output repeats one before it: a
// write resumed from the wrong place after a short one shows.
TEST(Faults, NonBlockingOutputIsWaitedFor) {
    constexpr std::size_t lines = 1 << 16; // about 1.3 MB out, far more than a pipe holds
    std::string input_text;
    std::string expected;
    for (std::size_t n = 0; n < lines; ++n) {
        const std::string number = std::to_string(1000000 + n);
        input_text += number + " \xC7\xD1\xB1\xDB\n";
        expected += number + " \\hg{hangyr}\n";
    }
    const TempFile input(input_text);
    const TempFile errors;
    const int in_fd = ::open(input.path().c_str(), O_RDONLY | O_CLOEXEC);
    const int err_fd = ::open(errors.path().c_str(), O_WRONLY | O_CLOEXEC);
    int pipe_fds[2];
    ASSERT_GE(in_fd, 0);
    ASSERT_GE(err_fd, 0);
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK), 0);
    const int pid = spawn_hanfold(in_fd, pipe_fds[1], err_fd);
    ::close(pipe_fds[1]);
    ::close(in_fd);
    ::close(err_fd);
    // A slow reader: the pipe fills before anything is taken from it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string output;
    char block[4096];
    for (;;) {
        const ssize_t got = ::read(pipe_fds[0], block, sizeof block);
        if (got <= 0)
            break;
        output.append(block, static_cast<std::size_t>(got));
    }
    ::close(pipe_fds[0]);
    const Exit exit = wait_for(pid);
    EXPECT_EQ(exit.exit_status, 0);
    EXPECT_EQ(errors.read(), "");
    EXPECT_TRUE(output == expected) << "output of " << output.size() << " bytes";
}

// Nothing grows with the input: on one thread, 128 MiB take no more memory
// than 1 MiB; on four, within 4 MiB and 4 MiB a thread. (How many of their
// slots the pieces of a stream fill hangs on how far the writer is ahead, so
// the peak on many threads is bounded, not the same at every size.)
TEST(Faults, MemoryStaysFlatWhateverTheInputSize) {
    if (std::string_view(HANFOLD_EMULATOR) != "")
        GTEST_SKIP() << "under an emulator the peak memory is the emulator's, whose code cache "
                        "grows with the input";
    if (::access("/usr/bin/time", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/time";
    const long small = peak_memory_streaming(1 << 20, "1");
    const long large = peak_memory_streaming(128 << 20, "1");
    EXPECT_GT(small, 0);
    EXPECT_LE(large, small + 1024) << "1 MiB: " << small << " KiB, 128 MiB: " << large << " KiB";
    const long on_threads = peak_memory_streaming(128 << 20, "4");
    EXPECT_GT(on_threads, 0);
    if (!sanitized) {
        EXPECT_LE(on_threads, (4 + 4 * 4) * 1024) << "128 MiB on 4 threads";
    }
}

} // namespace
} // namespace hanfold::testing
