// SPDX-License-Identifier: MIT
// The system's iconv for the tests that hold the tables and the programs
// against it.
#pragma once

#include <optional>
#include <string>

#include "system_iconv.hpp"

namespace hanfold::testing {

using tables::Iconv;

// One text converted by a converter opened for it; nothing where iconv has
// no such converter or refuses the text.
inline std::optional<std::string> iconv_text(const std::string& text, const char* from,
                                             const char* to) {
    Iconv converter(to, from);
    if (!converter.ok())
        return std::nullopt;
    return converter(text);
}

} // namespace hanfold::testing
