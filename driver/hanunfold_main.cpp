// SPDX-License-Identifier: MIT
// hanunfold: Tarnel TeX source on standard input, such as hanfold's or
// uhanfold's output, back to UTF-8 text on standard output.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "encoding_hint.hpp"
#include "options.hpp"
#include "parallel_filter.hpp"
#include "tarnel_reader.hpp"
#include "threads.hpp"

namespace {

constexpr const char* usage_lines[] = {
    "syntax:    hanunfold [opt]\n",
    "function:  translate Tarnel from stdin, to UTF-8 stdout\n",
    "options:   j,m\n",
    nullptr,
};

// The input loop's output buffer holds what one block may give.
static_assert(hanfold::TarnelReader::max_output(hanfold::filter_io::input_block) <=
              hanfold::max_output(hanfold::filter_io::input_block));

} // namespace

int main(int argc, char** argv) {
    hanfold::require_kernel();
    const unsigned threads = hanfold::require_threads();
    hanfold::UnfoldOptions options;
    hanfold::read_option_letters(argc, argv, usage_lines, [&options](char letter) {
        if (letter == 'j')
            options.keep_jamo = true;
        else if (letter == 'm')
            options.keep_markers = true;
        return letter == 'j' || letter == 'm';
    });
    static hanfold::InputSample sample;
    hanfold::Problems problems;
    const int status = hanfold::run_filter_on_threads<hanfold::TarnelReader>(
        options, hanfold::tarnel_cuts, threads, STDIN_FILENO, STDOUT_FILENO, problems, &sample);
    hanfold::write_hint(
        hanfold::tarnel_input_hint(hanfold::program_for_tarnel_input(sample.tally())));
    if (problems.count != 0)
        std::fprintf(stderr, "bad pairs or groups: %" PRIu64 ", the first at offset %" PRIu64 "\n",
                     problems.count, problems.first_offset);
    return status;
}
