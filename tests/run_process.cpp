// SPDX-License-Identifier: MIT
#include "run_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "environment_setting.hpp"

// Handed to the spawn calls, so that the child gets the environment of the test.
extern char** environ;

namespace hanfold::testing {

std::chrono::seconds patience(std::chrono::seconds usual) {
    const long seconds = positive_setting("HANFOLD_TEST_PATIENCE_SECONDS");
    if (seconds == 0)
        return usual;
    // The setting can shorten a wait but not lengthen it: with a usual 60 seconds, 5 gives 5 and
    // 100 gives 60.
    return std::min(usual, std::chrono::seconds(seconds));
}

TempFile::TempFile(const std::string& contents) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir != nullptr ? dir : "/tmp") + "/hanfold-test-XXXXXX";
    // mkstemp writes the name it chose over the X's in pattern, so the path is taken from there
    // afterwards.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    path_ = pattern;
    std::size_t done = 0;
    // write may take fewer bytes than it is given, so the rest is offered again until all is
    // stored.
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("writing a temporary file failed");
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

TempFile::~TempFile() {
    ::unlink(path_.c_str());
}

// In one read: a byte at a time through a stream buffer takes long in an
// unoptimised build, the more under a sanitizer, for outputs of megabytes.
std::string TempFile::read() const {
    // Opened at its end, so tellg gives the size at once; a failed open gives -1 and throws below.
    std::ifstream file(path_, std::ios::binary | std::ios::ate);
    const std::streamoff size = file.tellg();
    if (!file || size < 0)
        throw std::runtime_error("reading a temporary file failed");
    std::string contents(static_cast<std::size_t>(size), '\0');
    file.seekg(0);
    file.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    // A read that comes up short also sets the fail state, so a shortened result is never
    // returned.
    if (!file)
        throw std::runtime_error("reading a temporary file failed");
    return contents;
}

namespace {

// The emulator's words, then the program and its arguments.
std::vector<std::string> command_line(const std::string& program,
                                      const std::vector<std::string>& args) {
    std::vector<std::string> words;
    // Split at white space, so no single emulator word can contain a blank.
    std::istringstream emulator(HANFOLD_EMULATOR);
    for (std::string word; emulator >> word;)
        words.push_back(word);
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// The pointers lead into the strings of words, which must stay alive and unchanged until the spawn
// call returns. The null at the end is what marks the end of the arguments for exec.
std::vector<char*> argv_of(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

} // namespace

Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const Streams& streams) {
    // Files stand in for pipes, so the child can write any amount while this function merely
    // waits, with no pipe to fill up and block it.
    const TempFile input(streams.input);
    const TempFile output;
    const TempFile errors;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The first setting that applies wins: closing, then the descriptor, then the path, then the
    // text given as input.
    if (streams.close_stdin)
        posix_spawn_file_actions_addclose(&actions, 0);
    else if (streams.stdin_fd)
        posix_spawn_file_actions_adddup2(&actions, *streams.stdin_fd, 0);
    else
        posix_spawn_file_actions_addopen(
            &actions, 0, streams.stdin_path.value_or(input.path()).c_str(), O_RDONLY, 0);
    // No O_CREAT is given, so stdout_path must name something that exists. With that path or a
    // closed stdout the capture file stays empty, and so does Outcome::out.
    if (streams.close_stdout)
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1,
                                         streams.stdout_path.value_or(output.path()).c_str(),
                                         O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.path().c_str(), O_WRONLY | O_TRUNC, 0);

    std::vector<std::string> words = command_line(program, args);
    std::vector<char*> argv = argv_of(words);
    pid_t pid = 0;
    // argv[0] is the emulator's first word if there is one, else the program. The result is an
    // error number, not -1 with errno.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        throw std::runtime_error("waitpid failed");

    Outcome outcome;
    // One of the two applies; the other field keeps its default of -1 or 0.
    if (WIFEXITED(status))
        outcome.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    // Read after the wait, when the child has written all of its output.
    outcome.out = output.read();
    outcome.err = errors.read();
    return outcome;
}

Outcome run_hanfold(const std::vector<std::string>& args, const Streams& streams) {
    return run_program(HANFOLD_BINARY, args, streams);
}

Outcome run_uhanfold(const std::vector<std::string>& args, const Streams& streams) {
    return run_program(UHANFOLD_BINARY, args, streams);
}

// Returns without waiting. The caller has to pass the pid to wait_for, which collects the child.
int spawn_hanfold(int in_fd, int out_fd, int err_fd, bool ignore_sigpipe) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Signals in this set are put back to their default action in the child, even if the test
    // process ignores them.
    if (!ignore_sigpipe)
        sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // An ignored signal stays ignored across exec.
    struct sigaction previous {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // The child can inherit this only from its parent, so the whole test process ignores SIGPIPE
    // for the length of the spawn call.
    if (ignore_sigpipe)
        sigaction(SIGPIPE, &ignore, &previous);
    const std::string program = HANFOLD_BINARY;
    std::vector<std::string> words = command_line(program, {});
    std::vector<char*> argv = argv_of(words);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    // Put back before the result is checked, so that a failed start does not leave the signal
    // ignored.
    if (ignore_sigpipe)
        sigaction(SIGPIPE, &previous, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    return pid;
}

// wait4 reports the usage of this one child, where getrusage would mix in others waited for
// earlier. It also reaps the child, so each pid can be waited for once.
Exit wait_for(int pid) {
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        throw std::runtime_error("wait4 failed");
    Exit result;
    if (WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    result.max_rss_kib = usage.ru_maxrss;
    return result;
}

EarlyReaderExit run_with_early_reader(const std::string& input, bool ignore_sigpipe) {
    const TempFile input_file(input);
    const TempFile errors;
    const int in_fd = ::open(input_file.path().c_str(), O_RDONLY | O_CLOEXEC);
    const int err_fd = ::open(errors.path().c_str(), O_WRONLY | O_CLOEXEC);
    int pipe_fds[2];
    // With O_CLOEXEC the child keeps no stray copy of the pipe's read end, which would hold the
    // pipe open after the test closes its own.
    if (in_fd < 0 || err_fd < 0 || ::pipe2(pipe_fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot set up the streams");
    // The write end is closed here once the child has its copy; otherwise the read below would not
    // see an end if the child wrote nothing.
    const int pid = spawn_hanfold(in_fd, pipe_fds[1], err_fd, ignore_sigpipe);
    ::close(pipe_fds[1]);
    ::close(in_fd);
    ::close(err_fd);
    char some[100];
    // Takes at most 100 bytes before the read end is closed, so what hanfold writes after that
    // meets a broken pipe. The input should be large enough that output is still to come.
    const ssize_t got = ::read(pipe_fds[0], some, sizeof some);
    ::close(pipe_fds[0]);
    // Braced initialisers are evaluated in order, so the child has ended before its error file is
    // read.
    EarlyReaderExit result{wait_for(pid), errors.read()};
    // Added to the error text, so that a test comparing it also notices a run without output.
    if (got <= 0)
        result.err += "(nothing was read from the pipe)";
    return result;
}

} // namespace hanfold::testing
