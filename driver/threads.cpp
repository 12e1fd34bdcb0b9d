// SPDX-License-Identifier: MIT
#include "threads.hpp"

#include <cstdio>
#include <cstdlib>
#include <sched.h>

namespace hanfold {

namespace {

// Takes the count from the affinity mask, so a process pinned to 2 of 16 CPUs gets 2; the result
// stays within 1 to max_threads.
unsigned cpus_of_this_process() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // Also fails where the kernel's mask is larger than cpu_set_t, which then means one thread.
    if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return 1;
    const int count = CPU_COUNT(&cpus);
    if (count < 1)
        return 1;
    return static_cast<unsigned>(count) < max_threads ? static_cast<unsigned>(count) : max_threads;
}

} // namespace

unsigned threads_named(const char* value) {
    unsigned count = 0;
    for (const char* digit = value; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9')
            return 0;
        count = count * 10 + static_cast<unsigned>(*digit - '0');
        // Tested after each digit, so count peaks at 2569 (256, then a 9) and a long value cannot
        // wrap round into range.
        if (count > max_threads)
            return 0;
    }
    // Leading zeros pass, "008" giving 8, while "0" and "" give the same 0 as a bad value.
    return count;
}

unsigned require_threads() {
    const char* value = std::getenv(threads_variable);
    // An empty value must be caught here, since threads_named would return 0 and end the process.
    if (value == nullptr || *value == '\0')
        return cpus_of_this_process();
    const unsigned count = threads_named(value);
    if (count != 0)
        return count;
    // The value itself is not echoed: it is outside input for the terminal.
    std::fprintf(stderr, "%s names no number of threads from 1 to %u\n", threads_variable,
                 max_threads);
    std::exit(1);
}

} // namespace hanfold
