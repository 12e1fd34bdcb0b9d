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

void parse_options(const char* arg, UnmappedPolicy& policy) {
    for (const char* letter = arg + 1; *letter != '\0'; ++letter) {
        // Bit 0x20 folds X and I to x and i (and 0x1F to "?").
        switch (static_cast<unsigned char>(*letter) | 0x20U) {
        case '?':
            print_usage(usage_lines.data());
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

} // namespace hanfold
