#include "options.hpp"

#include <cstdio>
#include <cstdlib>

#include "kernels/kernel.hpp"

namespace hanfold {

void print_usage(const char* const* lines) {
    for (; *lines != nullptr; ++lines)
        std::fputs(*lines, stderr);
}

void fatal(int status, const char* message) {
    std::fputs(message, stderr);
    std::exit(status);
}

void fail_unknown_option(char letter) {
    std::fprintf(stderr, "unknown option \"%c\"\n", static_cast<unsigned char>(letter));
    std::exit(1);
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
            fail_unknown_option(*letter);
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

void require_kernel() {
    if (chosen_kernel() != nullptr)
        return;
    // The value itself is not echoed: it is outside input for the terminal.
    std::fputs(kernel_variable, stderr);
    std::fputs(" names no kernel that runs here; these do:", stderr);
    for (const Kernel& kernel : built_kernels())
        if (kernel.runs_here())
            std::fprintf(stderr, " %.*s", static_cast<int>(kernel.name.size()), kernel.name.data());
    std::fputs("\n", stderr);
    std::exit(1);
}

} // namespace hanfold
