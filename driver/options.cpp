// SPDX-License-Identifier: MIT
#include "options.hpp"

#include <cstdio>
#include <cstdlib>

#include "kernels/kernel.hpp"

namespace hanfold {

void print_usage(const char* const* lines) {
    for (; *lines != nullptr; ++lines)
        std::fputs(*lines, stderr);
}

void fatal(int status, const char* message) {
    // No newline is added, so the message must bring its own.
    std::fputs(message, stderr);
    std::exit(status);
}

void fail_unknown_option(char letter) {
    std::fprintf(stderr, "unknown option \"%c\"\n", static_cast<unsigned char>(letter));
    std::exit(1);
}

Unmapped parse_arguments(int argc, char** argv, const char* const* usage_lines) {
    bool geta = false;
    bool hidden = false;
    read_option_letters(argc, argv, usage_lines, [&geta, &hidden](char letter) {
        // The flags gather over all letters and arguments, so "-ix" and "-x -i" end alike.
        // Returning false for any other letter makes read_option_letters end the process.
        geta |= letter == 'i';
        hidden |= letter == 'x';
        return letter == 'i' || letter == 'x';
    });
    // x wins over i, in either order.
    if (hidden)
        return Unmapped::hidden;
    return geta ? Unmapped::geta : Unmapped::marker;
}

void require_kernel() {
    if (chosen_kernel() != nullptr)
        return;
    // The value itself is not echoed: it is outside input for the terminal.
    std::fputs(kernel_variable, stderr);
    std::fputs(" names no kernel that runs here; these do:", stderr);
    // Only kernels that run on this machine are listed, so each name printed is one the user can
    // choose. The name is printed by its length and needs no NUL at its end.
    for (const Kernel* kernel : built_kernels())
        if (kernel->runs_here())
            std::fprintf(stderr, " %.*s", static_cast<int>(kernel->name.size()),
                         kernel->name.data());
    std::fputs("\n", stderr);
    std::exit(1);
}

} // namespace hanfold
