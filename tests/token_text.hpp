// A mapped token's own text, for the tests: a syllable code, a symbol table
// value or the ASCII byte, without any group edge.
#pragma once

#include <cstddef>
#include <string_view>

#include "token_table.hpp"

namespace hanfold::testing {

inline std::string_view token_text(tables::TokenId id) {
    const tables::TokenOutput& output =
        tables::token_outputs[2 * std::size_t{id} + (tables::is_syllable_id(id) ? 0 : 1)];
    return {output.text, output.length};
}

} // namespace hanfold::testing
