// SPDX-License-Identifier: MIT
// What the table generators share: a generated table's entries written as C++
// initialisers in lines of at most 100 characters, so that the checked-in
// files read and diff as text.
#pragma once

#include <string>

namespace hanfold::tables {

inline void put_entry(std::string& out, std::string& line, const std::string& entry) {
    if (line.size() + entry.size() > 100) {
        out += line + "\n";
        line.clear();
    }
    line += entry;
}

template <typename Values>
void put_numbers(std::string& out, const Values& values) {
    std::string line;
    for (const auto value : values)
        put_entry(out, line, std::to_string(value) + ",");
    out += line + "\n";
}

} // namespace hanfold::tables
