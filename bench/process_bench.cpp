// SPDX-License-Identifier: MIT
// Whole-process throughput: runs hanfold, iconv and cat in turn on the same
// file, several rounds each, output to /dev/null, and prints the median
// throughput, the ratio to iconv and the peak resident memory of each.
//
// process_bench HANFOLD FILE [ROUNDS [OTHER...]]
// process_bench --utf8 UHANFOLD FILE [ROUNDS [OTHER...]]
//
// With --utf8, FILE is UTF-8 text and the converter to beat is
// iconv -f UTF-8 -t EUC-KR, the first half of the pipeline uhanfold replaces.
//
// OTHER programs, such as an earlier build of hanfold, run in the same rounds
// for a paired comparison.
//
// process_bench --tarnel HANUNFOLD TARNEL_FILE KS_FILE [ROUNDS [OTHER...]]
//
// With --tarnel, HANUNFOLD reads TARNEL_FILE, hanfold's output for KS_FILE,
// and iconv -f EUC-KR -t UTF-8 reads KS_FILE itself: both make the same text,
// and MB/s counts the megabytes of KS_FILE for each.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Sample {
    double seconds;
    long max_rss_kib;
};

// Runs argv with stdin from `input` and stdout on /dev/null; exits on failure.
Sample run_once(const std::vector<std::string>& args, const char* input) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        const int in = open(input, O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0)
            _exit(127);
        std::vector<char*> argv;
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        std::exit(1);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), usage.ru_maxrss};
}

} // namespace

int main(int argc, char** argv) {
    const bool utf8 = argc > 1 && std::string(argv[1]) == "--utf8";
    const bool tarnel = argc > 1 && std::string(argv[1]) == "--tarnel";
    if (utf8 || tarnel) {
        --argc;
        ++argv;
    }
    // The KS text that the Tarnel file stands for, which iconv reads instead.
    const char* ks_file = nullptr;
    if (tarnel) {
        if (argc < 4) {
            std::fputs(
                "usage: process_bench --tarnel HANUNFOLD TARNEL_FILE KS_FILE [ROUNDS [OTHER...]]\n",
                stderr);
            return 2;
        }
        ks_file = argv[3];
        for (int n = 3; n + 1 < argc; ++n)
            argv[n] = argv[n + 1];
        --argc;
    }
    if (argc < 3) {
        std::fputs("usage: process_bench [--utf8] PROGRAM FILE [ROUNDS [OTHER...]]\n", stderr);
        return 2;
    }
    const char* file = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    struct stat info {};
    const char* measured = ks_file != nullptr ? ks_file : file;
    if (stat(measured, &info) != 0) {
        std::perror(measured);
        return 1;
    }
    const double megabytes = static_cast<double>(info.st_size) / 1e6;

    // The converter to beat: the other way round for UTF-8 input.
    const std::string from = utf8 ? "UTF-8" : "EUC-KR";
    const std::string to = utf8 ? "EUC-KR" : "UTF-8";
    std::vector<std::pair<std::string, std::vector<std::string>>> tools = {
        {utf8     ? "uhanfold"
         : tarnel ? "hanunfold"
                  : "hanfold",
         {argv[1]}},
        {"iconv -f " + from + " -t " + to, {"iconv", "-f", from, "-t", to}},
        {"cat (copy floor)", {"cat"}},
    };
    for (int other = 4; other < argc; ++other)
        tools.push_back({argv[other], {argv[other]}});
    std::vector<std::vector<Sample>> samples(tools.size());
    for (int round = 0; round < rounds; ++round) // interleaved, so drift hits all alike
        for (std::size_t t = 0; t < tools.size(); ++t)
            samples[t].push_back(
                run_once(tools[t].second, t == 1 && ks_file != nullptr ? ks_file : file));

    std::vector<double> medians;
    for (auto& runs : samples) {
        std::sort(runs.begin(), runs.end(),
                  [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
        medians.push_back(runs[runs.size() / 2].seconds);
    }
    // An empty input measures start-up alone: time per run instead of MB/s.
    const bool startup = info.st_size == 0;
    std::printf("%s%s%s: %.0f MB, %d rounds, median of each\n", file,
                ks_file != nullptr ? " for " : "", ks_file != nullptr ? ks_file : "", megabytes,
                rounds);
    std::printf("%-26s %10s %10s %10s %12s\n", "tool", startup ? "ms/run" : "MB/s", "x iconv",
                "x cat", "peak RSS KiB");
    for (std::size_t t = 0; t < tools.size(); ++t) {
        long rss = 0;
        for (const auto& s : samples[t])
            rss = std::max(rss, s.max_rss_kib);
        std::printf("%-26s %10.*f %10.2f %10.2f %12ld\n", tools[t].first.c_str(), startup ? 3 : 0,
                    startup ? medians[t] * 1e3 : megabytes / medians[t], medians[1] / medians[t],
                    medians[2] / medians[t], rss);
    }
    return 0;
}
