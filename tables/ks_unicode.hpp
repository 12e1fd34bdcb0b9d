// SPDX-License-Identifier: MIT
// The characters of KS C 5601 as the system's EUC-KR decoder reads them:
// {Unicode scalar, KS code} for the 8,227 codes it decodes, by scalar
// (ks_unicode.inc, written by make_ks_unicode). make_token_table.cpp proves its
// invariants.
#pragma once

#include <cstdint>

namespace hanfold::tables {

struct KsUnicodePair {
    std::uint32_t scalar;
    std::uint16_t ks;
};

inline constexpr KsUnicodePair ks_unicode_pairs[] = {
#include "ks_unicode.inc"
};

} // namespace hanfold::tables
