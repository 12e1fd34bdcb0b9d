// hanfold: KS C 5601 (EUC) text on standard input to Tarnel TeX source on
// standard output.
#include <unistd.h>

#include "filter.hpp"
#include "options.hpp"

int main(int argc, char** argv) {
    hanfold::UnmappedPolicy policy;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            hanfold::fatal(1, "no arg allowed\n");
        hanfold::parse_options(argv[i], policy);
    }
    hanfold::Converter converter(policy);
    return hanfold::run_filter(converter, STDIN_FILENO, STDOUT_FILENO);
}
