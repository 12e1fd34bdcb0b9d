// The command line: option letters, the usage text and the error paths.
#pragma once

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

// Applies the option letters of one argument that begins with "-"; prints
// `usage_lines` or an error message and ends the process where a letter asks.
void parse_options(const char* arg, UnmappedPolicy& policy, const char* const* usage_lines);

// Examines every argument after the program's name: each must begin with "-".
UnmappedPolicy parse_arguments(int argc, char** argv, const char* const* usage_lines);

// Ends the process with status 1 and one line on standard error when
// HANFOLD_KERNEL names no kernel that runs on this machine.
void require_kernel();

} // namespace hanfold
