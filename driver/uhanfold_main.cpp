// SPDX-License-Identifier: MIT
// uhanfold: UTF-8 text on standard input to Tarnel TeX source on standard
// output, for every modern Hangul syllable.
#include <unistd.h>

#include "encoding_hint.hpp"
#include "options.hpp"
#include "parallel_filter.hpp"
#include "threads.hpp"
#include "utf8_reader.hpp"

namespace {

constexpr const char* usage_lines[] = {
    "syntax:    uhanfold [opt]\n",
    "function:  translate UTF-8 from stdin, to Tarnel stdout\n",
    "options:   x,i\n",
    nullptr,
};

} // namespace

int main(int argc, char** argv) {
    hanfold::require_kernel();
    const unsigned threads = hanfold::require_threads();
    const hanfold::Unmapped policy = hanfold::parse_arguments(argc, argv, usage_lines);
    static hanfold::InputSample sample;
    hanfold::Problems none;
    const int status = hanfold::run_filter_on_threads<hanfold::Utf8Converter>(
        policy, hanfold::utf8_cuts, threads, STDIN_FILENO, STDOUT_FILENO, none, &sample);
    hanfold::write_hint(hanfold::utf8_input_hint(hanfold::program_for_utf8_input(sample.tally())));
    return status;
}
