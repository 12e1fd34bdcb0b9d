// SPDX-License-Identifier: MIT
// How many threads the input loop converts with.
#pragma once

namespace hanfold {

inline constexpr const char* threads_variable = "HANFOLD_THREADS";
inline constexpr unsigned max_threads = 256;

// The number that a value of HANFOLD_THREADS gives, or 0 for anything but a
// whole number from 1 to max_threads.
unsigned threads_named(const char* value);

// HANFOLD_THREADS, when set and not empty, else the CPUs that this process may run on. Ends the
// process with status 1 and one line on standard error for a bad value.
unsigned require_threads();

} // namespace hanfold
