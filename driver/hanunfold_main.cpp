// hanunfold: Tarnel TeX source on standard input, such as hanfold's or
// uhanfold's output, back to UTF-8 text on standard output.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "filter.hpp"
#include "options.hpp"
#include "tarnel_reader.hpp"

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

// The option letters of one argument that begins with "-", folded to lower
// case as the other two programs fold theirs.
void apply_letters(const char* arg, hanfold::UnfoldOptions& options) {
    for (const char* letter = arg + 1; *letter != '\0'; ++letter) {
        switch (static_cast<unsigned char>(*letter) | 0x20U) {
        case '?':
            hanfold::print_usage(usage_lines);
            std::exit(0);
        case 'j':
            options.keep_jamo = true;
            break;
        case 'm':
            options.keep_markers = true;
            break;
        default:
            hanfold::fail_unknown_option(*letter);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    hanfold::UnfoldOptions options;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            hanfold::fatal(1, "no arg allowed\n");
        apply_letters(argv[i], options);
    }
    static hanfold::TarnelReader reader(options);
    const int status = hanfold::run_filter(reader, STDIN_FILENO, STDOUT_FILENO);
    if (reader.problems() != 0)
        std::fprintf(stderr, "bad pairs or groups: %" PRIu64 ", the first at offset %" PRIu64 "\n",
                     reader.problems(), reader.first_problem_offset());
    return status;
}
