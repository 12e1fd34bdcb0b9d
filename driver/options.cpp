#include "options.hpp"

#include <cstdio>
#include <cstdlib>

namespace hanfold {

void print_usage(const char* const* lines) {
    for (; *lines != nullptr; ++lines)
        std::fputs(*lines, stderr);
}

void fatal(int status, const char* format, int value) {
    std::fprintf(stderr, format, value);
    std::exit(status);
}

void parse_options(const char* arg, UnmappedPolicy& policy, const char* const* usage_lines) {
    for (const char* letter = arg + 1; *letter != '\0'; ++letter) {
        // Bit 0x20 folds X and I to x and i (and 0x1F to "?").
        switch (static_cast<unsigned char>(*letter) | 0x20U) {
        case '?':
            print_usage(usage_lines);
            std::exit(0);
        case 'i':
            policy.geta_for_unmapped = true;
            break;
        case 'x':
            policy.show_unmapped = false;
            break;
        default:
            fatal(1, "unknown option \"%c\"\n", static_cast<unsigned char>(*letter));
        }
    }
}

UnmappedPolicy parse_arguments(int argc, char** argv, const char* const* usage_lines) {
    UnmappedPolicy policy;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            fatal(1, "no arg allowed\n");
        parse_options(argv[i], policy, usage_lines);
    }
    return policy;
}

} // namespace hanfold
