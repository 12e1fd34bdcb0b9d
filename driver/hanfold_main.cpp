// hanfold: KS C 5601 (EUC) text on standard input to Tarnel TeX source on
// standard output.
#include <unistd.h>

#include "filter.hpp"
#include "ks_reader.hpp"
#include "options.hpp"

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
    hanfold::KsConverter converter(hanfold::parse_arguments(argc, argv, usage_lines));
    return hanfold::run_filter(converter, STDIN_FILENO, STDOUT_FILENO);
}
