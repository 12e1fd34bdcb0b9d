// SPDX-License-Identifier: MIT
// The command line: option letters, the usage text and the error paths.
#pragma once

#include <cstdlib>

#include "tarnel_writer.hpp"

namespace hanfold {

// Writes each line of a null-terminated list to standard error, unchanged.
void print_usage(const char* const* lines);

// Writes `message` to standard error, as it is, and ends the process with
// `status`.
[[noreturn]] void fatal(int status, const char* message);

// Reports an option letter that no program takes, and ends the process with
// status 1.
[[noreturn]] void fail_unknown_option(char letter);

// Examines every argument after the program's name: each must begin with
// "-", and each of its letters, folded to lower case, goes to `take_letter`,
// which says whether the program has it. "?" prints `usage_lines` and ends the
// process with status 0; a bad argument or letter ends it with status 1.
template <typename TakeLetter>
void read_option_letters(int argc, char** argv, const char* const* usage_lines,
                         TakeLetter take_letter) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            fatal(1, "no arg allowed\n");
        for (const char* letter = argv[i] + 1; *letter != '\0'; ++letter) {
            // Bit 0x20 folds X and I to x and i (and 0x1F to "?").
            const auto folded = static_cast<char>(static_cast<unsigned char>(*letter) | 0x20U);
            if (folded == '?') {
                print_usage(usage_lines);
                std::exit(0);
            }
            if (!take_letter(folded))
                fail_unknown_option(*letter);
        }
    }
}

// What hanfold's and uhanfold's letters x and i ask for unmapped input.
Unmapped parse_arguments(int argc, char** argv, const char* const* usage_lines);

// Ends the process with status 1 and one line on standard error when
// HANFOLD_KERNEL names no kernel that runs on this machine.
void require_kernel();

} // namespace hanfold
