// The command line: option letters, the usage text and the one error path.
#pragma once

#include <array>

#include "convert.hpp"

namespace hanfold {

inline constexpr std::array<const char*, 4> usage_lines = {
    "syntax:    hanfold [opt]\n",
    "function:  translate KS from stdin, to Tarnel stdout\n",
    "options:   x,i\n",
    nullptr,
};

// Writes each line of a null-terminated list to standard error, unchanged.
void print_usage(const char* const* lines);

// Writes `format`, filled with `value` where it has a conversion, to standard
// error and ends the process with `status`.
[[noreturn]] void fatal(int status, const char* format, int value = 0);

// Applies the option letters of one argument that begins with "-"; prints the
// usage text or an error message and ends the process where a letter asks.
void parse_options(const char* arg, UnmappedPolicy& policy);

} // namespace hanfold
