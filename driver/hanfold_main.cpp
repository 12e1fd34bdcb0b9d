// SPDX-License-Identifier: MIT
// hanfold: KS C 5601 (EUC) text on standard input to Tarnel TeX source on
// standard output.
#include <unistd.h>

#include "ks_reader.hpp"
#include "options.hpp"
#include "parallel_filter.hpp"
#include "threads.hpp"

namespace {

constexpr const char* usage_lines[] = {
    "syntax:    hanfold [opt]\n",
    "function:  translate KS from stdin, to Tarnel stdout\n",
    "options:   x,i\n",
    nullptr,
};

} // namespace

int main(int argc, char** argv) {
    hanfold::require_kernel();
    const unsigned threads = hanfold::require_threads();
    const hanfold::Unmapped policy = hanfold::parse_arguments(argc, argv, usage_lines);
    hanfold::Problems none;
    return hanfold::run_filter_on_threads<hanfold::KsConverter>(policy, hanfold::ks_cuts, threads,
                                                                STDIN_FILENO, STDOUT_FILENO, none);
}
