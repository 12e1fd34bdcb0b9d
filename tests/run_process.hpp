// SPDX-License-Identifier: MIT
// Runs the built hanfold binary with given arguments and standard streams.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace hanfold::testing {

// Whether this build runs under a sanitizer, whose allocator makes the
// programs' peak memory larger and less steady.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool sanitized = false;
#endif

// How long a test waits for output that a sound program writes at once:
// `usual`, far past any run's time, unless HANFOLD_TEST_PATIENCE_SECONDS
// says less (the mutation check, where a planted fault makes the wait run
// out).
std::chrono::seconds patience(std::chrono::seconds usual);

struct Streams {
    std::string input;                      // written to a file that becomes stdin
    std::optional<std::string> stdin_path;  // read this path instead of `input`
    std::optional<int> stdin_fd;            // or this open descriptor
    std::optional<std::string> stdout_path; // write here instead of capturing
    bool close_stdin = false;
    bool close_stdout = false;
};

struct Outcome {
    int exit_status = -1; // the exit status, or -1 when a signal ended it
    int signal = 0;       // the signal that ended it, or 0
    std::string out;      // captured standard output
    std::string err;      // captured standard error
};

// A file of its own under the test temp folder, removed on destruction.
class TempFile {
public:
    explicit TempFile(const std::string& contents = {});
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    std::string read() const;

private:
    std::string path_;
};

Outcome run_hanfold(const std::vector<std::string>& args, const Streams& streams = {});
Outcome run_uhanfold(const std::vector<std::string>& args, const Streams& streams = {});

// Starts hanfold on the given descriptors, which the caller owns; SIGPIPE
// keeps its default action in the child unless `ignore_sigpipe` is set.
int spawn_hanfold(int in_fd, int out_fd, int err_fd, bool ignore_sigpipe = false);

struct Exit {
    int exit_status = -1; // or -1 when a signal ended it
    int signal = 0;
    long max_rss_kib = 0;
};
Exit wait_for(int pid);

// hanfold given `input`, whose reader takes a little of the output and closes
// its end of the pipe: how hanfold ended and what it said.
struct EarlyReaderExit {
    Exit exit;
    std::string err;
};
EarlyReaderExit run_with_early_reader(const std::string& input, bool ignore_sigpipe);
Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const Streams& streams = {});

} // namespace hanfold::testing
