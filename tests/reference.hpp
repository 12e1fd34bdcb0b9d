// SPDX-License-Identifier: MIT
// The conversion written for clarity, not speed: the code tables as the
// null-terminated lists of strings that the filter's rules describe, built
// afresh from the hand-written sources, their linear walks, and a converter
// that reads one byte at a time. The oracle of the tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "syllable_spelling.hpp"
#include "tarnel_writer.hpp"

namespace hanfold::testing {

struct ReferenceTables {
    // Parallel lists of keys (lead byte, second byte, NUL) and values, each
    // ended by a null pointer.
    std::vector<const char*> syllable_keys;
    std::vector<const char*> syllable_codes;
    // The symbols, kana and jamo groups in search order; each directory is
    // ended by a null pointer, and so is each list it points to.
    std::vector<const char* const*> symbol_key_groups;
    std::vector<const char* const*> symbol_value_groups;
};

const ReferenceTables& reference_tables();

const char* linear_find_syllable(const char* key);
const char* linear_find_symbol(const char* key);

// What the linear walks find for a KS code, remembered once walked.
struct KsAnswer {
    const char* syllable = nullptr;
    const char* symbol = nullptr;
};
KsAnswer reference_look_up(unsigned lead, unsigned second);

std::string reference_convert(std::string_view input, Unmapped policy);

// The same for UTF-8 input: decoded by the definition of well-formed UTF-8,
// composed as Unicode's Hangul composition does, each character that KS
// C 5601 has (by ks_unicode.inc) taken as its KS code.
std::string reference_convert_utf8(std::string_view input, Unmapped policy);

} // namespace hanfold::testing
