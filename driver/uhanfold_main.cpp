// uhanfold: UTF-8 text on standard input to Tarnel TeX source on standard
// output, for every modern Hangul syllable.
#include <unistd.h>

#include "filter.hpp"
#include "options.hpp"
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
    hanfold::Utf8Converter converter(hanfold::parse_arguments(argc, argv, usage_lines));
    return hanfold::run_filter(converter, STDIN_FILENO, STDOUT_FILENO);
}
