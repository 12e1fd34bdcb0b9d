// SPDX-License-Identifier: MIT
// The code of a precomposed syllable as the letter tables spell it, for the
// references and the tests that check every syllable.
#pragma once

#include <cstddef>
#include <string>

#include "letters.hpp"

namespace hanfold::testing {

// Syllable s is scalar - U+AC00.
inline std::string syllable_spelling(std::size_t s) {
    const tables::SyllableParts parts = tables::syllable_parts(s);
    return std::string(tables::initial_letters[parts.initial]) +
           std::string(tables::medial_letters[parts.medial]) +
           std::string(tables::final_letters[parts.final]);
}

} // namespace hanfold::testing
