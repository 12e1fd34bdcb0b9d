// SPDX-License-Identifier: MIT
// A test setting given as a whole number above 0 in the environment.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace hanfold::testing {

// The value of `variable`, or 0 where it is unset or empty; a value that is
// not a whole number above 0 stops the run rather than being half taken.
inline long positive_setting(const char* variable) {
    const char* given = std::getenv(variable);
    if (given == nullptr || *given == '\0')
        return 0;
    char* end = nullptr;
    const long value = std::strtol(given, &end, 10);
    if (*end != '\0' || value <= 0)
        throw std::invalid_argument(std::string(variable) + " is not a whole number above 0");
    return value;
}

} // namespace hanfold::testing
