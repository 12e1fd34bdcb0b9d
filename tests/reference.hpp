// The conversion written for clarity, not speed: one byte at a time, with the
// linear walks over the null-terminated table lists. The oracle of the tests.
#pragma once

#include <string>
#include <string_view>

#include "convert.hpp"

namespace hanfold::testing {

const char* linear_find_syllable(const char* key);
const char* linear_find_symbol(const char* key);

std::string reference_convert(std::string_view input, UnmappedPolicy policy);

} // namespace hanfold::testing
