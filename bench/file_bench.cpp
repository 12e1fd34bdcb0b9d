// SPDX-License-Identifier: MIT
// The KS conversion alone on a file's text, in memory: each 256 KiB block is
// copied into one input buffer and converted into one output buffer, as the
// program's input loop does, without the process, the reads or the writes.
// Prints the fastest and the median round. On a shared machine compare
// builds by running their file_bench in turn, several times, and taking the
// fastest of each: the others' load only ever slows a round down.
// HANFOLD_KERNEL picks the kernel, as for the programs.
//
// file_bench FILE [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ks_reader.hpp"

namespace {

constexpr std::size_t block_size = std::size_t{256} * 1024;
alignas(4096) char input[block_size];
alignas(4096) char output[hanfold::max_output(block_size)];

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: file_bench FILE [ROUNDS]\n");
        return 1;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::ostringstream read;
    read << file.rdbuf();
    if (!file.is_open() || file.bad()) {
        std::fprintf(stderr, "file_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text = read.str();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    std::vector<double> milliseconds;
    std::size_t written = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        hanfold::KsConverter converter(hanfold::Unmapped::marker);
        written = 0;
        for (std::size_t at = 0; at < text.size(); at += block_size) {
            const std::size_t size = std::min(block_size, text.size() - at);
            std::memcpy(input, text.data() + at, size);
            char* const end = converter.convert(input, size, output);
            written += static_cast<std::size_t>(end - output);
            // The output is read by nothing: keep the compiler from knowing.
            asm volatile("" : : "r"(output) : "memory");
        }
        written += static_cast<std::size_t>(converter.finish(output) - output);
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("%s: %zu bytes in, %zu out, %d rounds: fastest %.2f ms (%.0f MB/s), median %.2f "
                "ms\n",
                argv[1], text.size(), written, rounds, milliseconds.front(),
                static_cast<double>(text.size()) / milliseconds.front() / 1e3,
                milliseconds[milliseconds.size() / 2]);
}
